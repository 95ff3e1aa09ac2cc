/*
 * Turns a JSON value into compact UTF-8 text and makes deep copies of JSON values, spreading long
 * lists near the top over several threads. An Encoder walks the value recursively and appends to a
 * Sink, which uses a QByteArray as raw room and cuts it to the bytes written only in its
 * destructor. A Sink must therefore be gone before its array is read or returned. A long list is
 * cut into ranges, encoded into separate arrays by separate encoders and joined in order, so the
 * text is the same as from one thread.
 */
#include "core/util/FastJson.h"
#include "core/util/FastJsonWork.h"
#include "core/util/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace pemu {

namespace {

using namespace fastjson;

// An output buffer that grows without filling new space first (a 50 MB catalog would
// otherwise be written twice).
class Sink {
public:
    // Writes after the bytes already there, into the room the array already has.
    explicit Sink(QByteArray& bytes)
        : m_bytes(bytes), m_size(std::size_t(bytes.size())), m_capacity(std::max(m_size, std::size_t(bytes.capacity())))
    {
        // Until the destructor runs, the array's size is the capacity and m_size alone tells how
        // much is text. The pointer is taken after the resize, which may move the bytes.
        m_bytes.resize(qsizetype(m_capacity));
        m_data = m_bytes.data();
    }
    // Also runs when encoding throws: an array that was appended to then keeps its old bytes plus
    // whatever was written before the failure.
    ~Sink() { m_bytes.resize(qsizetype(m_size)); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void put(char c)
    {
        if (m_size == m_capacity)
            grow(1);
        m_data[m_size++] = c;
    }
    void put(const char* text, std::size_t length)
    {
        // Compared by subtraction, which cannot wrap because m_size never exceeds m_capacity.
        if (m_capacity - m_size < length)
            grow(length);
        std::memcpy(m_data + m_size, text, length);
        m_size += length;
    }
    void put(std::string_view text) { put(text.data(), text.size()); }
    void reserve(std::size_t length)
    {
        if (m_capacity - m_size < length)
            grow(length);
    }

private:
    void grow(std::size_t length)
    {
        // Doubling keeps regrowth rare, and the 4096 gives an empty array a useful start: from
        // capacity 0, a 4-byte put asks for 4100 bytes, and the next growth by one byte gives
        // 8200.
        m_capacity = std::max(m_capacity * 2, m_size + length + 4096);
        m_bytes.resize(qsizetype(m_capacity));
        m_data = m_bytes.data();
    }

    QByteArray& m_bytes;
    std::size_t m_size;
    std::size_t m_capacity;
    char* m_data = nullptr;
};

// Holds nothing but its sink, so threads can encode at the same time as long as each has its own
// encoder and sink.
class Encoder {
public:
    explicit Encoder(Sink& sink) : m_out(sink) {}

    // `depth` is the number of lists and objects already open around v. Callers start at 0, so an
    // outermost list or object is encoded at depth 1.
    void value(const Json& v, int depth)
    {
        switch (v.type()) {
        case Json::value_t::null:
            m_out.put("null");
            return;
        case Json::value_t::boolean:
            m_out.put(v.get<bool>() ? std::string_view("true") : std::string_view("false"));
            return;
        case Json::value_t::number_integer:
            integer(v.get<std::int64_t>());
            return;
        case Json::value_t::number_unsigned:
            integer(v.get<std::uint64_t>());
            return;
        case Json::value_t::number_float:
            real(v.get<double>());
            return;
        case Json::value_t::string:
            string(v.get_ref<const std::string&>());
            return;
        case Json::value_t::array:
            array(v.get_ref<const Json::array_t&>(), depth + 1);
            return;
        case Json::value_t::object:
            // The null replacement switches replacing off, so a nested member with the same key
            // keeps its own value.
            object(v, depth + 1, {}, nullptr);
            return;
        case Json::value_t::discarded:
        case Json::value_t::binary:
            // Json::dump would write text that no JSON reader takes.
            throw JsonSyntaxError("a value that JSON text cannot hold");
        }
    }

    // Replaces direct members of v only. A replacedKey that v does not have is not added, since
    // the loop walks the members that exist.
    void object(const Json& v, int depth, std::string_view replacedKey, const Json* replacement)
    {
        checkDepth(depth);
        m_out.put('{');
        bool first = true;
        for (const auto& [key, member] : v.get_ref<const Json::object_t&>()) {
            if (!first)
                m_out.put(',');
            first = false;
            string(key);
            m_out.put(':');
            value(replacement != nullptr && key == replacedKey ? *replacement : member, depth);
        }
        m_out.put('}');
    }

    // Copies stretches that need no escape in one go; `run` marks the first byte not yet written.
    // For a"b it writes a, then the escaped quote, then b from the final put.
    void string(const std::string& text)
    {
        m_out.reserve(text.size() + 2);
        m_out.put('"');
        const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
        const auto* p = begin;
        const auto* end = p + text.size();
        const auto* run = p;
        while (p < end) {
            const unsigned char c = *p;
            if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
                ++p;
                continue;
            }
            if (c >= 0x80) {
                const std::size_t length = utf8SequenceLength(p, end);
                if (length == 0)
                    invalidUtf8(text, std::size_t(p - begin));
                p += length;
                continue;
            }
            m_out.put(reinterpret_cast<const char*>(run), std::size_t(p - run));
            switch (c) {
            case '"': m_out.put("\\\""); break;
            case '\\': m_out.put("\\\\"); break;
            case '\b': m_out.put("\\b"); break;
            case '\f': m_out.put("\\f"); break;
            case '\n': m_out.put("\\n"); break;
            case '\r': m_out.put("\\r"); break;
            case '\t': m_out.put("\\t"); break;
            default: {
                static constexpr char hex[] = "0123456789abcdef";
                const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0x0F]};
                m_out.put(escaped, sizeof escaped);
            }
            }
            ++p;
            run = p;
        }
        m_out.put(reinterpret_cast<const char*>(run), std::size_t(p - run));
        m_out.put('"');
    }

private:
    template <typename Integer>
    void integer(Integer number)
    {
        // The longest 64-bit integers take 20 characters, sign included, so to_chars cannot run
        // out of room.
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        m_out.put(buffer, std::size_t(result.ptr - buffer));
    }

    void real(double number)
    {
        if (!std::isfinite(number)) {
            m_out.put("null");
            return;
        }
        char buffer[kRealTextCapacity];
        m_out.put(buffer, writeRealText(buffer, number));
    }

    [[noreturn]] static void invalidUtf8(const std::string& text, std::size_t at)
    {
        // What Json::dump raises, so callers handle one kind of failure.
        Json(text).dump();
        // Reached only if dump() did not throw; it keeps the noreturn promise.
        throw JsonSyntaxError("invalid UTF-8 at byte " + std::to_string(at));
    }

    // The reader refuses deeper nesting: such a file would be written and then lost.
    static void checkDepth(int depth)
    {
        if (depth > kMaxJsonDepth)
            throw JsonTooDeepError("nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }

    void array(const Json::array_t& elements, int depth)
    {
        checkDepth(depth);
        m_out.put('[');
        // Depth 2 takes in a list held directly by the root object. Lists further down are encoded
        // by the thread that reached them.
        if (depth <= 2 && elements.size() >= kParallelElements && workerCount() > 1) {
            parallelElements(elements, depth);
        } else {
            bool first = true;
            for (const Json& element : elements) {
                if (!first)
                    m_out.put(',');
                first = false;
                value(element, depth);
            }
        }
        m_out.put(']');
    }

    void parallelElements(const Json::array_t& elements, int depth)
    {
        const unsigned parts = workerCount();
        std::vector<QByteArray> pieces(parts);
        const std::size_t count = elements.size();
        runParts(parts, [&](unsigned part) {
            // One part's end is the next part's start, so no element is lost or doubled. With 2050
            // elements and 8 parts, part 0 takes 0 to 255 and part 3 takes 768 to 1024.
            const std::size_t first = count * part / parts;
            const std::size_t last = count * (part + 1) / parts;
            // Each part writes to its own array, so no lock is needed. The sink ends with the
            // part, which gives the piece its true size before the pieces are joined.
            Sink sink(pieces[part]);
            Encoder encoder(sink);
            for (std::size_t i = first; i < last; ++i) {
                // Tested on the index in the whole list, not in the part: later pieces begin with
                // their comma and can be joined without a separator.
                if (i > 0)
                    sink.put(',');
                encoder.value(elements[i], depth);
            }
        });
        std::size_t total = 0;
        for (const QByteArray& piece : pieces)
            total += std::size_t(piece.size());
        m_out.reserve(total);
        for (const QByteArray& piece : pieces)
            m_out.put(piece.constData(), std::size_t(piece.size()));
    }

    Sink& m_out;
};

// Goes down through objects only, to find long lists worth splitting. Depth starts at 0 here, so
// the limit of 1 covers the same lists as the encoder's limit of 2.
Json copyValue(const Json& value, int depth)
{
    if (value.is_object()) {
        Json copy = Json::object();
        // Members are appended straight to the underlying vector, which skips the map's search for
        // an equal key; the source's keys are taken over as they are.
        auto& members = copy.get_ref<Json::object_t&>();
        members.reserve(value.size());
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>())
            members.emplace_back(key, copyValue(member, depth + 1));
        return copy;
    }
    if (value.is_array() && depth <= 1 && value.size() >= kParallelElements && workerCount() > 1) {
        const auto& source = value.get_ref<const Json::array_t&>();
        // All slots exist before the threads start, so each part only assigns its own elements and
        // the vector never moves.
        Json::array_t elements(source.size());
        const unsigned parts = workerCount();
        const std::size_t count = source.size();
        runParts(parts, [&](unsigned part) {
            for (std::size_t i = count * part / parts; i < count * (part + 1) / parts; ++i)
                elements[i] = source[i];
        });
        Json copy = Json::array();
        copy.get_ref<Json::array_t&>() = std::move(elements);
        return copy;
    }
    return value;
}

}  // namespace

QByteArray encodeJsonFast(const Json& value)
{
    QByteArray out;
    {
        // The inner scope ends the sink first; returned earlier, the array would still have its
        // spare room counted as text.
        Sink sink(out);
        Encoder(sink).value(value, 0);
    }
    return out;
}

void appendJsonFast(QByteArray& out, const Json& value)
{
    Sink sink(out);
    Encoder(sink).value(value, 0);
}

// Encodes the document as if the member held the replacement, without copying or changing the
// document. When the document is not an object, key and replacement are ignored.
QByteArray encodeJsonFastWith(const Json& document, std::string_view key, const Json& replacement)
{
    QByteArray out;
    {
        Sink sink(out);
        Encoder encoder(sink);
        if (document.is_object())
            encoder.object(document, 1, key, &replacement);
        else
            encoder.value(document, 0);
    }
    return out;
}

Json copyJsonFast(const Json& value)
{
    return copyValue(value, 0);
}

}  // namespace pemu
