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
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pemu {

namespace {

using namespace fastjson;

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

class Parser {
public:
    Parser(const char* begin, const char* end, const char* origin)
        : m_p(reinterpret_cast<const unsigned char*>(begin))
        , m_end(reinterpret_cast<const unsigned char*>(end))
        , m_origin(reinterpret_cast<const unsigned char*>(origin))
    {
    }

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

    // The elements of one slice of a large list, each followed by "," unless it is the list's last.
    void elements(std::vector<Json>& out, std::size_t first, std::size_t last, bool endsList, int depth)
    {
        for (std::size_t i = first; i < last; ++i) {
            skipBlanks();
            parseValue(out[i], depth);
            skipBlanks();
            if (i + 1 < last || !endsList)
                expect(',');
        }
        skipBlanks();
        if (m_p != m_end)
            fail("unexpected text in a list");
    }

private:
    [[noreturn]] void failTooDeep() const
    {
        throw JsonTooDeepError(std::string("Invalid JSON at byte ") + std::to_string(m_p - m_origin) + ": nesting too deep");
    }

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
        default:
            parseNumber(out);
            return;
        }
    }

    void literal(const char* word, std::size_t length)
    {
        if (std::size_t(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0)
            fail("unknown literal");
        m_p += length;
    }

    void parseObject(Json& out, int depth)
    {
        if (depth > kMaxJsonDepth)
            failTooDeep();
        ++m_p;
        skipBlanks();
        const std::size_t base = m_members.size();
        KeyIndex keyIndex(0, KeyHash{&m_members}, KeyEqual{&m_members});
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            out = Json::object();
            return;
        }
        for (;;) {
            if (m_p >= m_end || *m_p != '"')
                fail("expected a key");
            std::string key = parseString();
            skipBlanks();
            expect(':');
            skipBlanks();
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
        object.reserve(m_members.size() - base);
        for (std::size_t i = base; i < m_members.size(); ++i)
            object.emplace_back(std::move(m_members[i].first), std::move(m_members[i].second));
        m_members.resize(base);
    }

    // Adds a member above `base` in m_members. A repeated key keeps its first place and takes
    // the new value, as Json::parse does. Small objects are searched; once an object has many
    // keys they are found through `keyIndex`, so each key costs the same however many came before.
    void addMember(std::size_t base, KeyIndex& keyIndex, std::string key, Json value)
    {
        const std::size_t count = m_members.size() - base;
        if (count < kSearchedKeys) {
            for (std::size_t i = base; i < m_members.size(); ++i) {
                if (m_members[i].first == key) {
                    m_members[i].second = std::move(value);
                    return;
                }
            }
            m_members.emplace_back(std::move(key), std::move(value));
            if (count + 1 == kSearchedKeys) {
                keyIndex.reserve(4 * kSearchedKeys);
                for (std::size_t i = base; i < m_members.size(); ++i)
                    keyIndex.insert(i);
            }
            return;
        }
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

    // Finds where each element of the list starts (m_p is just past "["); when the list is
    // large, parses slices of it on several threads. False leaves m_p alone for the plain way.
    bool parseLargeArray(Json& out, int depth)
    {
        std::vector<const unsigned char*> starts;
        const unsigned char* q = m_p;
        auto blank = [](unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
        while (q < m_end && blank(*q))
            ++q;
        if (q < m_end && *q == ']')
            return false;
        starts.push_back(q);
        // 1: quote, 2: opening bracket, 3: closing bracket, 4: comma; 0: nothing to look at.
        static constexpr auto kinds = [] {
            std::array<unsigned char, 256> table{};
            table['"'] = 1;
            table['['] = table['{'] = 2;
            table[']'] = table['}'] = 3;
            table[','] = 4;
            return table;
        }();
        int nesting = 0;
        const unsigned char* close = nullptr;
        while (close == nullptr) {
            while (q < m_end && kinds[*q] == 0)
                ++q;
            if (q >= m_end)
                break;
            switch (kinds[*q]) {
            case 1:
                ++q;
                for (;;) {
                    while (q < m_end && *q != '"' && *q != '\\')
                        ++q;
                    if (q >= m_end || *q == '"')
                        break;
                    q = m_end - q > 1 ? q + 2 : m_end;  // an escape: skip the escaped character
                }
                break;
            case 2:
                ++nesting;
                break;
            case 3:
                if (nesting == 0)
                    close = q;
                --nesting;
                break;
            default:
                if (nesting == 0) {
                    const unsigned char* next = q + 1;
                    while (next < m_end && blank(*next))
                        ++next;
                    starts.push_back(next);
                }
                break;
            }
            if (q < m_end)
                ++q;
        }
        if (close == nullptr || *close != ']')
            return false;  // malformed: the plain way reports where
        if (std::size_t(close - m_p) < kParallelBytes || starts.size() < kParallelElements)
            return false;

        const std::size_t count = starts.size();
        std::vector<Json> values(count);
        const unsigned parts = static_cast<unsigned>(std::min<std::size_t>(workerCount(), count));
        // Slices of about equal bytes, cut at element starts.
        std::vector<std::size_t> cuts(parts + 1, count);
        cuts[0] = 0;
        const std::size_t span = std::size_t(close - starts[0]);
        std::size_t index = 0;
        for (unsigned part = 1; part < parts; ++part) {
            const unsigned char* target = starts[0] + span * part / parts;
            while (index < count && starts[index] < target)
                ++index;
            cuts[part] = std::max(index, cuts[part - 1]);
        }
        const unsigned char* origin = m_origin;
        runParts(parts, [&](unsigned part) {
            const std::size_t first = cuts[part];
            const std::size_t last = cuts[part + 1];
            if (first >= last)
                return;
            const unsigned char* sliceEnd = last < count ? starts[last] : close;
            Parser slice(reinterpret_cast<const char*>(starts[first]), reinterpret_cast<const char*>(sliceEnd),
                         reinterpret_cast<const char*>(origin));
            slice.elements(values, first, last, last == count, depth);
        });
        out = Json::array();
        out.get_ref<Json::array_t&>() = std::move(values);
        m_p = close + 1;
        return true;
    }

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
            run = m_p;
        }
    }

    void parseNumber(Json& out)
    {
        const unsigned char* start = m_p;
        auto digit = [this] { return m_p < m_end && *m_p >= '0' && *m_p <= '9'; };
        const bool negative = m_p < m_end && *m_p == '-';
        if (negative)
            ++m_p;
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
        const std::optional<double> value = readDecimal(std::string_view(first, std::size_t(last - first)));
        if (!value)
            fail("number overflow");
        out = *value;
    }

    const unsigned char* m_p;
    const unsigned char* m_end;
    const unsigned char* m_origin;
    Members m_members;
    std::vector<Json> m_elements;
};

}  // namespace

Json parseJsonFast(std::string_view text)
{
    Parser parser(text.data(), text.data() + text.size(), text.data());
    return parser.document();
}

}  // namespace pemu
