/*
 * Turns JSON text into Json values by recursive descent: a Parser walks one byte pointer through
 * the text, and parseValue picks the routine for each value by its first byte. Members and
 * elements of unfinished containers wait on two stacks that all nesting levels of a Parser share,
 * and move into the container once its closing bracket is read. A list near the top of a large
 * text is instead cut into stretches that separate Parsers read on several threads, then joined in
 * text order from a start known to be right. Malformed text leaves by exception, with its byte
 * offset.
 */
#include "core/util/FastJson.h"
#include "core/util/FastJsonWork.h"
#include "core/util/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pemu {

namespace {

using namespace fastjson;

// Appends the one to four bytes of `codepoint`: the first byte's high bits tell the length, each
// later byte carries six bits under 0x80. For example 0x20AC gives E2 82 AC. Surrogates are not
// checked here; parseString has paired or refused them before it calls.
void appendUtf8(std::string& out, std::uint32_t codepoint)
{
    if (codepoint < 0x80) {
        out += char(codepoint);
    } else if (codepoint < 0x800) {
        out += char(0xC0 | (codepoint >> 6));
        out += char(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        out += char(0xE0 | (codepoint >> 12));
        out += char(0x80 | ((codepoint >> 6) & 0x3F));
        out += char(0x80 | (codepoint & 0x3F));
    } else {
        out += char(0xF0 | (codepoint >> 18));
        out += char(0x80 | ((codepoint >> 12) & 0x3F));
        out += char(0x80 | ((codepoint >> 6) & 0x3F));
        out += char(0x80 | (codepoint & 0x3F));
    }
}

using Members = std::vector<std::pair<std::string, Json>>;

// The index of an object's members holds positions in the member stack, hashed and compared by
// their keys: the stack may move its strings when it grows, positions stay.
struct KeyHash {
    // Points at the vector object, not at its elements, so it stays valid when the vector
    // reallocates. A position must already be in the stack when it is hashed, which is why
    // addMember appends before it inserts.
    const Members* members;
    std::size_t operator()(std::size_t i) const { return std::hash<std::string>()((*members)[i].first); }
};
struct KeyEqual {
    const Members* members;
    bool operator()(std::size_t a, std::size_t b) const { return (*members)[a].first == (*members)[b].first; }
};
using KeyIndex = std::unordered_set<std::size_t, KeyHash, KeyEqual>;

// Objects with fewer keys (every record of a catalog) are searched member by member: cheaper
// than an index, which costs an allocation per key.
constexpr std::size_t kSearchedKeys = 64;

// What a list that may be large is first read of on one thread: a short list ends within it and
// is never cut. Small, since the threads wait for it.
constexpr std::size_t kHeadBytes = std::size_t(128) << 10;

// Reads one value, or a run of list elements, from a fixed stretch of bytes it does not own. An
// instance is not meant to be used again after an exception: the pointer and the stacks stay as
// they were at the failure. Work on other threads uses instances of its own, so the stacks need no
// lock.
class Parser {
public:
    // Reading starts at `begin`, while `origin` is the start of the whole text and serves only to
    // compute the offsets in error messages. The two differ for the readers that start in the
    // middle of a list.
    Parser(const char* begin, const char* end, const char* origin, NumberOverflow overflow)
        : m_p(reinterpret_cast<const unsigned char*>(begin))
        , m_end(reinterpret_cast<const unsigned char*>(end))
        , m_origin(reinterpret_cast<const unsigned char*>(origin))
        , m_overflow(overflow)
    {
    }

    // Reads a whole text: optional byte order mark, one value, blanks, then the end. The final
    // check also catches what the value routines leave unread, such as the "1" of "01" or the "x"
    // of "truex".
    Json document()
    {
        if (m_end - m_p >= 3 && m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF)
            m_p += 3;
        skipBlanks();
        Json value;
        parseValue(value, 0);
        skipBlanks();
        if (m_p != m_end)
            fail("text after the value");
        return value;
    }

private:
    // Has its own exception type so that callers can tell deep nesting from bad syntax; as a
    // subclass it is still caught as JsonSyntaxError.
    [[noreturn]] void failTooDeep() const
    {
        throw JsonTooDeepError(std::string("Invalid JSON at byte ") + std::to_string(m_p - m_origin) + ": nesting too deep");
    }

    // Reports the offset of m_p, which is where reading stopped; that can be just past the
    // offending byte, as in hexDigits.
    [[noreturn]] void fail(const char* what) const
    {
        throw JsonSyntaxError(std::string("Invalid JSON at byte ") + std::to_string(m_p - m_origin) + ": " + what);
    }

    void skipBlanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    void expect(char c)
    {
        if (m_p >= m_end || *m_p != static_cast<unsigned char>(c))
            fail("unexpected character");
        ++m_p;
    }

    // Reads the value that starts exactly at m_p and leaves m_p just past it. Callers skip blanks
    // first, since a blank would end up in parseNumber and be refused. `depth` counts the
    // containers around the value, so in "[[1]]" the outer list gets depth 1, the inner one 2, and
    // the number is read with 2.
    void parseValue(Json& out, int depth)
    {
        if (m_p >= m_end)
            fail("unexpected end");
        switch (*m_p) {
        case '{':
            parseObject(out, depth + 1);
            return;
        case '[':
            parseArray(out, depth + 1);
            return;
        case '"':
            out = parseString();
            return;
        case 't':
            literal("true", 4);
            out = true;
            return;
        case 'f':
            literal("false", 5);
            out = false;
            return;
        case 'n':
            literal("null", 4);
            out = nullptr;
            return;
        // Takes every other first byte, including a misplaced "]": "[1,]" fails here with
        // "expected a value", which is how a trailing comma in a list is refused.
        default:
            parseNumber(out);
            return;
        }
    }

    // Compares the length before the bytes, so a text cut off in the middle of a word is refused
    // without reading past the end. What follows the word is left to the caller to check.
    void literal(const char* word, std::size_t length)
    {
        if (std::size_t(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0)
            fail("unknown literal");
        m_p += length;
    }

    void parseObject(Json& out, int depth)
    {
        // Tested before going any deeper, which bounds the recursion and so the thread's stack:
        // 512 nested containers pass, the 513th is refused.
        if (depth > kMaxJsonDepth)
            failTooDeep();
        ++m_p;
        skipBlanks();
        // This object's members are those from `base` up. An object nested in a value pushes above
        // them and cuts the stack back before it returns, so they are contiguous again whenever
        // addMember runs.
        const std::size_t base = m_members.size();
        KeyIndex keyIndex(0, KeyHash{&m_members}, KeyEqual{&m_members});
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            out = Json::object();
            return;
        }
        for (;;) {
            // After a comma this check runs again, so "{\"a\":1,}" is refused.
            if (m_p >= m_end || *m_p != '"')
                fail("expected a key");
            std::string key = parseString();
            skipBlanks();
            expect(':');
            skipBlanks();
            // Read into a local and pushed afterwards: nested objects may grow m_members
            // meanwhile, which would break a reference into it.
            Json value;
            parseValue(value, depth);
            addMember(base, keyIndex, std::move(key), std::move(value));
            skipBlanks();
            if (m_p < m_end && *m_p == ',') {
                ++m_p;
                skipBlanks();
                continue;
            }
            expect('}');
            break;
        }
        out = Json::object();
        auto& object = out.get_ref<Json::object_t&>();
        // The number of members is known by now, so the object gets its room at once. addMember
        // has already merged repeated keys, so the members can simply be appended in order.
        object.reserve(m_members.size() - base);
        for (std::size_t i = base; i < m_members.size(); ++i)
            object.emplace_back(std::move(m_members[i].first), std::move(m_members[i].second));
        // Drops the moved-out members but keeps the stack's capacity for the next object; the
        // enclosing object relies on finding its own members on top again.
        m_members.resize(base);
    }

    // Adds a member above `base` in m_members. A repeated key keeps its first place and takes
    // the new value, as Json::parse does. Small objects are searched; once an object has many
    // keys they are found through `keyIndex`, so each key costs the same however many came before.
    void addMember(std::size_t base, KeyIndex& keyIndex, std::string key, Json value)
    {
        const std::size_t count = m_members.size() - base;
        // Counts distinct keys, since a repeated one adds no member. Once the count reaches 64 it
        // cannot fall below it again, so an object never returns to searching after its index is
        // built.
        if (count < kSearchedKeys) {
            for (std::size_t i = base; i < m_members.size(); ++i) {
                if (m_members[i].first == key) {
                    m_members[i].second = std::move(value);
                    return;
                }
            }
            m_members.emplace_back(std::move(key), std::move(value));
            // The 64th distinct key builds the index over all the members so far, exactly once.
            // From the next key on the branch below relies on it being complete.
            if (count + 1 == kSearchedKeys) {
                keyIndex.reserve(4 * kSearchedKeys);
                for (std::size_t i = base; i < m_members.size(); ++i)
                    keyIndex.insert(i);
            }
            return;
        }
        // The new member goes on the stack first because the index can only hash a key it finds
        // there. If the key is already indexed, the insert changes nothing, the value moves to the
        // earlier position and the extra member is popped, so the index never holds a position
        // that is gone.
        m_members.emplace_back(std::move(key), std::move(value));
        const auto [existing, added] = keyIndex.insert(m_members.size() - 1);
        if (!added) {
            m_members[*existing].second = std::move(m_members.back().second);
            m_members.pop_back();
        }
    }

    void parseArray(Json& out, int depth)
    {
        if (depth > kMaxJsonDepth)
            failTooDeep();
        ++m_p;
        // Only a list at the top or directly inside the outermost container is considered for
        // several threads. The size compared is what remains of the text, not the list's own
        // length, which is unknown here; a short list in a large text is sorted out by the head
        // read in parseLargeArray.
        if (depth <= 2 && std::size_t(m_end - m_p) >= kParallelBytes && parseLargeArray(out, depth))
            return;
        skipBlanks();
        const std::size_t base = m_elements.size();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            out = Json::array();
            return;
        }
        for (;;) {
            // A local for the same reason as in parseObject: nested lists push onto m_elements and
            // may reallocate it.
            Json value;
            parseValue(value, depth);
            m_elements.push_back(std::move(value));
            skipBlanks();
            if (m_p < m_end && *m_p == ',') {
                ++m_p;
                skipBlanks();
                continue;
            }
            expect(']');
            break;
        }
        out = Json::array();
        auto& array = out.get_ref<Json::array_t&>();
        array.reserve(m_elements.size() - base);
        for (std::size_t i = base; i < m_elements.size(); ++i)
            array.push_back(std::move(m_elements[i]));
        m_elements.resize(base);
    }

    // A large list (m_p just past "[") read on several threads. Its first kHeadBytes are read here;
    // the rest is cut into parts of about equal bytes, and each part guesses where an element
    // starts after its cut and reads on from there. A guess counts only once the elements read
    // from a known start end exactly on it, so a wrong guess (say, inside a nested list) costs
    // time, never a wrong value: the stretch it should have covered is then read here. False,
    // with m_p untouched, leaves the list to the plain way.
    bool parseLargeArray(Json& out, int depth)
    {
        // Below two workers there is nothing to share out. An empty list also goes the plain way,
        // because runFrom expects at least one element.
        const unsigned parts = workerCount();
        const unsigned char* first = m_p;
        while (first < m_end && isBlank(*first))
            ++first;
        if (parts < 2 || first >= m_end || *first == ']')
            return false;

        std::vector<Json> values;
        // Stops at the first element start at or past the limit, so the head may run beyond
        // kHeadBytes by the rest of one element. It begins at a known start, so an error in it is
        // a real error of the text.
        ElementRun head = runFrom(first, first + std::min<std::size_t>(kHeadBytes, std::size_t(m_end - first)), depth);
        if (head.error)
            std::rethrow_exception(head.error);
        values = std::move(head.values);
        if (head.closed) {
            finishList(out, std::move(values), head.end);
            return true;
        }

        const unsigned char* const rest = head.end;
        const unsigned char lead = *first;  // elements of one list mostly begin alike
        std::vector<const unsigned char*> guesses(parts, nullptr);
        // The values are made in this thread's arena, if any, whichever thread reads them.
        JsonArena* const arena = JsonArena::current();
        // Splits what follows the head evenly: with 8,000,000 bytes and 4 parts, part 2 looks for
        // a start from 4,000,000 up to 6,000,000. The bytes reach to the end of the text, so late
        // parts may search beyond the list. Part 0 needs no guess. Each part writes only its own
        // slot.
        runParts(parts, [&](unsigned part) {
            const std::size_t span = std::size_t(m_end - rest);
            guesses[part] = part == 0 ? rest : guessElementStart(rest + span * part / parts, rest + span * (part + 1) / parts, lead, depth);
        });
        std::vector<ElementRun> runs(parts);
        // A second pass, because each run stops at the next guess found by a later part, so all
        // guesses must be in place. A part without a guess is covered by the run before it.
        runParts(parts, [&](unsigned part) {
            if (guesses[part] == nullptr)
                return;
            const JsonArenaScope scope(arena);
            const unsigned char* stop = nullptr;
            for (unsigned next = part + 1; next < parts && stop == nullptr; ++next)
                stop = guesses[next];
            runs[part] = runFrom(guesses[part], stop, depth);
        });

        // Joins the runs in order from the known start, reading here what no run covers.
        const unsigned char* at = rest;
        // `at` is always a true element start. With guesses at 100, 200 and 300, where 200 lies in
        // a nested list, the run from 100 may end at 230: the guess 200 is passed over, 230 up to
        // 300 is read here, and the run from 300 is taken if that reading ends exactly there.
        unsigned next = 0;
        for (;;) {
            while (next < parts && (guesses[next] == nullptr || guesses[next] < at))
                ++next;
            ElementRun own;
            ElementRun* run = &own;
            if (next < parts && guesses[next] == at) {
                run = &runs[next++];
            } else {
                own = runFrom(at, next < parts ? guesses[next] : nullptr, depth);
            }
            // Only runs that begin at a true start get this far, so errors met after a wrong guess
            // are dropped with their run and never refuse a valid text.
            if (run->error)
                std::rethrow_exception(run->error);
            values.reserve(values.size() + run->values.size());
            std::move(run->values.begin(), run->values.end(), std::back_inserter(values));
            run->values = {};
            if (run->closed) {
                finishList(out, std::move(values), run->end);
                return true;
            }
            // Each run reads at least one element, so `at` moves forward every round; the last run
            // has no stop and ends at the "]" or with an error.
            at = run->end;
        }
    }

    static bool isBlank(unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // Elements read from one start: up to the first element start at or after `stop` (none:
    // to the end of the list), or the list's "]".
    struct ElementRun {
        std::vector<Json> values;
        const unsigned char* end = nullptr;  // that element start, or the "]"
        // True when the run met the "]" of the list it was reading, which after a wrong guess can
        // be that of a nested list.
        bool closed = false;
        // Kept instead of thrown, since only the joining loop knows whether the run counts. `end`
        // stays null when it is set.
        std::exception_ptr error;
    };

    // Reads with a fresh Parser, so several runs can go on at once without touching this one's
    // state. The reader is bounded by m_end, not by `stop`, because the last element may extend
    // across `stop`.
    ElementRun runFrom(const unsigned char* start, const unsigned char* stop, int depth) const
    {
        ElementRun run;
        Parser reader(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(m_end),
                      reinterpret_cast<const char*>(m_origin), m_overflow);
        try {
            for (;;) {
                run.values.emplace_back();
                // Parsed in place: the reader pushes onto its own stacks, never onto run.values,
                // so the reference holds.
                reader.parseValue(run.values.back(), depth);
                reader.skipBlanks();
                if (reader.m_p < reader.m_end && *reader.m_p == ']') {
                    run.closed = true;
                    break;
                }
                reader.expect(',');
                reader.skipBlanks();
                // Tested only after the comma and the blanks, so `end` falls on an element's first
                // byte. guessElementStart skips blanks the same way, which lets the two pointers
                // be compared for equality.
                if (stop != nullptr && reader.m_p >= stop)
                    break;
            }
            run.end = reader.m_p;
        } catch (...) {
            run.error = std::current_exception();
        }
        return run;
    }

    // The first place in [from, to) after a comma where a few elements in a row can be read,
    // each followed by a comma; none when there is no such place.
    const unsigned char* guessElementStart(const unsigned char* from, const unsigned char* to, unsigned char lead, int depth) const
    {
        constexpr int kProbed = 3;
        const unsigned char* q = from;
        while (q < to) {
            const auto* comma = static_cast<const unsigned char*>(std::memchr(q, ',', std::size_t(to - q)));
            if (comma == nullptr)
                return nullptr;
            q = comma + 1;
            while (q < m_end && isBlank(*q))
                ++q;
            // A cheap filter before the costly probe. In a list of objects, for instance, the
            // commas between an object's members are mostly followed by a quote and skipped.
            // Elements that begin differently only cost guesses, not correctness.
            if (q >= m_end || *q != lead)
                continue;
            Parser probe(reinterpret_cast<const char*>(q), reinterpret_cast<const char*>(m_end),
                         reinterpret_cast<const char*>(m_origin), m_overflow);
            try {
                // Every probed element needs a comma after it, so none of a list's last three
                // elements can be found as a start. The values are thrown away; runFrom reads them
                // again.
                for (int i = 0; i < kProbed; ++i) {
                    Json value;
                    probe.parseValue(value, depth);
                    probe.skipBlanks();
                    probe.expect(',');
                    probe.skipBlanks();
                }
                // May lie at or past `to` when the comma was the last byte of the stretch or
                // blanks followed it. It still comes before any guess of the next part, whose
                // comma lies further on.
                return q;
            } catch (const JsonSyntaxError&) {
            }
        }
        return nullptr;
    }

    // The only place where the large-list path moves m_p, so returning false earlier leaves it at
    // the list's start. `close` must point at the list's own "]".
    void finishList(Json& out, std::vector<Json> values, const unsigned char* close)
    {
        out = Json::array();
        auto& array = out.get_ref<Json::array_t&>();
        array.reserve(values.size());
        std::move(values.begin(), values.end(), std::back_inserter(array));
        m_p = close + 1;
    }

    // Reads exactly four digits of either case, with m_p just past the "u"; "20aC" gives 0x20AC.
    // The length is checked once up front, so the loop needs no end test.
    unsigned hexDigits()
    {
        if (m_end - m_p < 4)
            fail("short \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = *m_p++;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= unsigned(c - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return value;
    }

    // Called with m_p on the opening quote. `run` marks the first byte not yet copied: plain bytes
    // are only stepped over and then appended in one go at an escape or at the closing quote, so a
    // text without escapes is copied once.
    std::string parseString()
    {
        ++m_p;  // the opening quote
        const unsigned char* run = m_p;
        std::string text;
        for (;;) {
            if (m_p >= m_end)
                fail("unterminated text");
            const unsigned char c = *m_p;
            if (c == '"') {
                text.append(reinterpret_cast<const char*>(run), std::size_t(m_p - run));
                ++m_p;
                return text;
            }
            if (c < 0x20)
                fail("control character in a text");
            if (c < 0x80 && c != '\\') {
                ++m_p;
                continue;
            }
            if (c >= 0x80) {
                // Steps over the whole sequence at once, or refuses it when the length comes back
                // as 0. The bytes stay part of the pending run and are copied unchanged.
                const std::size_t length = utf8SequenceLength(m_p, m_end);
                if (length == 0)
                    fail("invalid UTF-8");
                m_p += length;
                continue;
            }
            // An escape: keep what came before it, then decode it.
            text.append(reinterpret_cast<const char*>(run), std::size_t(m_p - run));
            ++m_p;
            if (m_p >= m_end)
                fail("unterminated escape");
            switch (*m_p++) {
            case '"': text += '"'; break;
            case '\\': text += '\\'; break;
            case '/': text += '/'; break;
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'u': {
                std::uint32_t codepoint = hexDigits();
                // A high surrogate must be followed at once by an escaped low one; each gives ten
                // bits. D83D and DE00 become 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                if (codepoint >= 0xD800 && codepoint <= 0xDBFF) {
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        fail("lone high surrogate");
                    m_p += 2;
                    const std::uint32_t low = hexDigits();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail("bad low surrogate");
                    codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (low - 0xDC00);
                } else if (codepoint >= 0xDC00 && codepoint <= 0xDFFF) {
                    fail("lone low surrogate");
                }
                appendUtf8(text, codepoint);
                break;
            }
            default:
                fail("unknown escape");
            }
            // The next run starts after the escape, whose decoded form is already in `text`;
            // otherwise its raw bytes would be copied as well.
            run = m_p;
        }
    }

    // First finds the extent of the number by the JSON grammar, then converts it. The grammar has
    // to be checked here, as it decides between integer and real: "1.0" is a real, "1" an unsigned
    // integer and "-1" a signed one.
    void parseNumber(Json& out)
    {
        const unsigned char* start = m_p;
        auto digit = [this] { return m_p < m_end && *m_p >= '0' && *m_p <= '9'; };
        const bool negative = m_p < m_end && *m_p == '-';
        if (negative)
            ++m_p;
        // A leading zero stands alone: of "01" only the "0" is taken, and the caller then refuses
        // the "1".
        if (m_p < m_end && *m_p == '0') {
            ++m_p;
        } else if (digit()) {
            while (digit())
                ++m_p;
        } else {
            fail("expected a value");
        }
        bool real = false;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (!digit())
                fail("digits expected after the point");
            while (digit())
                ++m_p;
            real = true;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digit())
                fail("digits expected in the exponent");
            while (digit())
                ++m_p;
            real = true;
        }
        const char* first = reinterpret_cast<const char*>(start);
        const char* last = reinterpret_cast<const char*>(m_p);
        // An integer that does not fit 64 bits falls through and is read as a real:
        // 18446744073709551615 stays unsigned, while 18446744073709551616 becomes a double. The
        // same happens to negative ones below -9223372036854775808.
        if (!real) {
            if (negative) {
                std::int64_t value = 0;
                if (std::from_chars(first, last, value).ec == std::errc()) {
                    out = value;
                    return;
                }
            } else {
                std::uint64_t value = 0;
                if (std::from_chars(first, last, value).ec == std::errc()) {
                    out = value;
                    return;
                }
            }
        }
        const std::string_view digits(first, std::size_t(last - first));
        const std::optional<double> value = readDecimal(digits);
        if (value) {
            out = *value;
            return;
        }
        if (m_overflow == NumberOverflow::refuse)
            fail("number overflow");
        // Keeps the number exactly as written, sign and exponent included, so the value's type
        // changes from number to text and readers have to expect that.
        out = std::string(digits);
    }

    const unsigned char* m_p;
    const unsigned char* m_end;
    const unsigned char* m_origin;
    NumberOverflow m_overflow;
    // Members of all objects still open, the outermost lowest; each parseObject call owns the part
    // above its `base`. Sharing one vector saves an allocation per object.
    Members m_members;
    // The same kind of stack for the elements of open lists read the plain way; parseLargeArray
    // collects its elements in vectors of its own.
    std::vector<Json> m_elements;
};

}  // namespace

// The whole text is both the range to read and the origin for offsets, so a byte order mark counts
// in the reported positions. The parser keeps pointers into `text`, which must stay unchanged
// until the call returns.
Json parseJsonFast(std::string_view text, NumberOverflow overflow)
{
    Parser parser(text.data(), text.data() + text.size(), text.data(), overflow);
    return parser.document();
}

}  // namespace pemu
