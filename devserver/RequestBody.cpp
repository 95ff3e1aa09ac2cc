#include "devserver/RequestBody.h"

#include <vector>

namespace pemu::devserver {

namespace {

using Json = ::Json;

// Walks the bytes once, outside strings, and finds the first limit a document breaks: how deep
// its containers nest and how many entries each holds. The parser itself stays linear only
// without a callback (with one, every closed object looks through its parent again), and an
// ordered object checks each new member against the ones before it, so a huge object would cost
// the square of its size.
RequestBody::Refusal breaksALimit(const std::string& text)
{
    struct Open {
        bool object;
        std::size_t commas;
    };
    std::vector<Open> open;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            if (open.size() == static_cast<std::size_t>(BodyLimits::kDepth))
                return RequestBody::Refusal::TooDeep;
            open.push_back({c == '{', 0});
            break;
        case '}':
        case ']':
            if (!open.empty())
                open.pop_back();
            break;
        case ',':
            if (!open.empty()) {
                Open& top = open.back();
                if (++top.commas >= (top.object ? BodyLimits::kObjectMembers : BodyLimits::kListEntries))
                    return RequestBody::Refusal::TooManyEntries;
            }
            break;
        default:
            break;
        }
    }
    return RequestBody::Refusal::None;
}

}  // namespace

RequestBody RequestBody::read(const std::string& body, const std::string& contentType)
{
    RequestBody read;
    if (body.empty() || contentType.rfind("multipart/form-data", 0) == 0)
        return read;
    if (body.size() > BodyLimits::kJsonBytes) {
        read.refusal = Refusal::TooLarge;
        return read;
    }
    // The parser stops at a NUL byte as at the end of its input; raw NUL is never valid JSON.
    if (body.find('\0') != std::string::npos)
        return read;
    read.refusal = breaksALimit(body);
    if (read.refusal != Refusal::None)
        return read;
    try {
        read.json = Json::parse(body);
    } catch (const Json::out_of_range&) {
        read.refusal = Refusal::NumberOutOfRange;  // a number beyond what a double holds (1e400)
    } catch (const Json::exception&) {
        // not JSON: the route answers as it does for any other wrong body
    }
    return read;
}

int RequestBody::refusalStatus() const
{
    switch (refusal) {
    case Refusal::TooLarge:
    case Refusal::TooManyEntries:
        return 413;
    case Refusal::TooDeep:
        return 400;
    case Refusal::NumberOutOfRange:
        return 422;
    case Refusal::None:
        break;
    }
    return 200;
}

std::string RequestBody::refusalMessage() const
{
    switch (refusal) {
    case Refusal::TooLarge:
        return "نص الطلب أكبر من المسموح.";
    case Refusal::TooManyEntries:
        return "نص الطلب يحوي عناصر أكثر من المسموح.";
    case Refusal::TooDeep:
        return "نص الطلب متداخل أكثر من اللازم.";
    case Refusal::NumberOutOfRange:
        return "نص الطلب يحوي رقماً خارج الحدود المقبولة.";
    case Refusal::None:
        break;
    }
    return {};
}

}  // namespace pemu::devserver
