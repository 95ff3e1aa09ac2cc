/*
 * Turns login answers and stored text into an immutable session and back. Both sources pass
 * through fromObject, which checks the fields and moves the large parts out of the JSON. The
 * resulting Data is shared and const: changing the branch or going offline makes a new session
 * around the same Data, while a refresh copies it first. The active branch id and the offline flag
 * belong to each session object. Malformed input ends in SessionFormatError, so no half-filled
 * session gets out.
 */
#include "core/session/RetailSession.h"

#include "core/util/FastJson.h"
#include "core/util/NumberText.h"

#include <charconv>
#include <limits>
#include <string>
#include <utility>

namespace {

const QString kNoName = QStringLiteral("—");
const QString kDefaultName = QStringLiteral("PEMU");

[[noreturn]] void fail(const std::string& what)
{
    throw SessionFormatError(what);
}

// Absent and null are the same for every optional key.
const Json* valueOf(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// The same, for taking the value over.
Json* valueOf(Json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// The value must already be known to be a text: get_ref throws the JSON library's own error for
// another type.
QString textOf(const Json& value)
{
    return QString::fromStdString(value.get_ref<const std::string&>());
}

QString requiredText(const Json& object, const char* key)
{
    const Json* value = valueOf(object, key);
    if (!value || !value->is_string())
        fail(std::string("\"") + key + "\" must be a text");
    return textOf(*value);
}

// Absent or null gives an empty text, but a value of another type is still an error.
QString optionalText(const Json& object, const char* key)
{
    const Json* value = valueOf(object, key);
    if (!value)
        return {};
    if (!value->is_string())
        fail(std::string("\"") + key + "\" must be a text");
    return textOf(*value);
}

// Parts of an answer are moved out of it, never copied: answers can be large.
Json objectValue(Json& value, const char* key)
{
    if (!value.is_object())
        fail(std::string("\"") + key + "\" must be an object");
    // Leaves the member in the source object empty, so each key can be taken only once.
    return std::move(value);
}

Json requiredObject(Json& object, const char* key)
{
    Json* value = valueOf(object, key);
    if (!value)
        fail(std::string("\"") + key + "\" is missing");
    return objectValue(*value, key);
}

std::vector<SessionBranch> branchList(Json& value)
{
    if (!value.is_array())
        fail("\"branches\" must be a list");
    std::vector<SessionBranch> branches;
    branches.reserve(value.size());
    for (Json& item : value) {
        if (!item.is_object())
            fail("every branch must be an object");
        branches.push_back(std::move(item));
    }
    return branches;
}

QStringList textList(const Json& value)
{
    if (!value.is_array())
        fail("\"permissions\" must be a list");
    QStringList texts;
    for (const Json& item : value) {
        // Entries that are not texts are skipped, not treated as errors: ["a", 5, "b"] gives "a"
        // and "b".
        if (item.is_string())
            texts.append(textOf(item));
    }
    return texts;
}

long long wholeNumber(const Json& value, const char* key)
{
    if (!value.is_number())
        fail(std::string("\"") + key + "\" must be a number");
    const auto number = pemu::truncatedInteger(value);
    if (!number)
        fail(std::string("\"") + key + "\" is out of range");
    return *number;
}

// A name given as something other than a text is shown in its text form.
std::optional<QString> nameOf(const Json& record)
{
    if (!record.is_object())
        return std::nullopt;
    const Json* name = valueOf(record, "name");
    if (!name)
        return std::nullopt;
    return QString::fromStdString(pemu::valueText(*name));
}

QString displayName(const Json& record)
{
    const Json* name = valueOf(record, "name");
    if (name && name->is_string()) {
        // Blanks only decide whether the name counts as present; a name that does is returned
        // untrimmed.
        QString text = textOf(*name);
        if (!text.trimmed().isEmpty())
            return text;
    }
    return kDefaultName;
}

}  // namespace

// Starts with an empty Data rather than a null pointer, because the accessors dereference m_data
// without checking.
RetailSession::RetailSession() : m_data(std::make_shared<const Data>()) {}

RetailSession::RetailSession(std::shared_ptr<const Data> data, long long activeBranchId, bool offline)
    : m_data(std::move(data)), m_activeBranchId(activeBranchId), m_offline(offline)
{
}

// Takes the object by value so that its parts can be moved out. Data stays writable only inside
// this function; the session then holds it as const.
RetailSession RetailSession::fromObject(Json object)
{
    if (!object.is_object())
        fail("the session is not a JSON object");
    auto data = std::make_shared<Data>();
    data->accessToken = requiredText(object, "access_token");
    data->user = requiredObject(object, "user");
    data->company = requiredObject(object, "company");
    if (Json* branches = valueOf(object, "branches"))
        data->branches = branchList(*branches);
    // Looked up directly, not through valueOf, so that an explicit null is reported as not being a
    // number instead of as missing.
    const auto active = object.find("active_branch_id");
    if (active == object.end())
        fail("\"active_branch_id\" is missing");
    const long long activeBranchId = wholeNumber(*active, "active_branch_id");
    data->expiresAt = optionalText(object, "expires_at");
    if (const Json* permissions = valueOf(object, "permissions"))
        data->permissions = textList(*permissions);
    return RetailSession(std::move(data), activeBranchId, false);
}

RetailSession RetailSession::fromLogin(Json answer)
{
    return fromObject(std::move(answer));
}

RetailSession RetailSession::fromStorage(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The last argument turns parse exceptions off; bad text yields a discarded value, which is
    // then reported as a session error.
    Json object = Json::parse(utf8.cbegin(), utf8.cend(), nullptr, false);
    if (object.is_discarded())
        fail("the stored session is not JSON");
    return fromObject(std::move(object));
}

// Writes the keys that fromObject reads, so the text can be loaded again. The offline flag is not
// written: a session restored from storage starts as online. An unset expiry is written as an
// empty text and reads back the same way.
QString RetailSession::toStorage() const
{
    Json permissions = Json::array();
    for (const QString& permission : m_data->permissions)
        permissions.push_back(permission.toStdString());
    Json object = Json::object();
    object["access_token"] = m_data->accessToken.toStdString();
    object["user"] = m_data->user;
    object["company"] = m_data->company;
    object["branches"] = Json(m_data->branches);
    object["active_branch_id"] = m_activeBranchId;
    object["expires_at"] = m_data->expiresAt.toStdString();
    object["permissions"] = std::move(permissions);
    return QString::fromUtf8(pemu::encodeJsonFast(object));
}

// Merges a newer answer over this session. A part that is absent or null keeps its present value,
// while an empty list replaces the old one. The access token and expiry are carried over even if
// the answer holds others. The result is online.
RetailSession RetailSession::refreshed(Json answer) const
{
    if (!answer.is_object())
        fail("the session answer is not a JSON object");
    // Works on a copy because other sessions may share the present Data; if a later check fails,
    // this session is unchanged.
    auto data = std::make_shared<Data>(*m_data);
    if (Json* branches = valueOf(answer, "branches"))
        data->branches = branchList(*branches);
    if (Json* user = valueOf(answer, "user"))
        data->user = objectValue(*user, "user");
    if (Json* company = valueOf(answer, "company"))
        data->company = objectValue(*company, "company");
    if (const Json* permissions = valueOf(answer, "permissions"))
        data->permissions = textList(*permissions);

    bool stillListed = false;
    for (const SessionBranch& branch : data->branches) {
        // A branch without a usable id yields no value, which never equals the active id, so it is
        // passed over.
        if (branchIdOf(branch) == m_activeBranchId) {
            stillListed = true;
            break;
        }
    }
    long long activeBranchId = m_activeBranchId;
    // When the active branch has gone, the first listed one takes over: active 7 with branches 3
    // and 5 becomes 3. With an empty list there is nothing to choose, so the old id stays.
    if (!stillListed && !data->branches.empty()) {
        const auto first = branchIdOf(data->branches.front());
        if (!first)
            fail("the first branch has no whole-number \"id\"");
        activeBranchId = *first;
    }
    return RetailSession(std::move(data), activeBranchId, false);
}

// The id is not checked against the branch list, and the offline flag is cleared. Data is shared,
// so this costs no copy of the branches.
RetailSession RetailSession::withBranch(long long branchId) const
{
    return RetailSession(m_data, branchId, false);
}

RetailSession RetailSession::asOffline() const
{
    return RetailSession(m_data, m_activeBranchId, true);
}

// Falls back to the first branch's name when the active id is not in the list, and to the dash
// when there are no branches or the chosen one has no name. The first match decides, even if it is
// nameless.
QString RetailSession::branchName() const
{
    const auto& branches = m_data->branches;
    for (const SessionBranch& branch : branches) {
        if (branchIdOf(branch) == m_activeBranchId)
            return nameOf(branch).value_or(kNoName);
    }
    if (branches.empty())
        return kNoName;
    return nameOf(branches.front()).value_or(kNoName);
}

QString RetailSession::companyName() const
{
    return displayName(m_data->company);
}

QString RetailSession::userName() const
{
    return displayName(m_data->user);
}

// Accepts an id given as a number or as a text, so 7 and "7" name the same branch. No value means
// the id is absent, unusable or of another type.
std::optional<long long> RetailSession::branchIdOf(const SessionBranch& branch)
{
    if (!branch.is_object())
        return std::nullopt;
    const auto id = branch.find("id");
    if (id == branch.end())
        return std::nullopt;
    if (id->is_number())
        return pemu::truncatedInteger(*id);
    if (id->is_string())
        return wholeNumberText(id->get_ref<const std::string&>());
    return std::nullopt;
}

QString RetailSession::branchNameOf(const SessionBranch& branch)
{
    // Trimmed here, unlike in branchName, so a name made only of blanks also becomes the dash.
    const QString name = nameOf(branch).value_or(QString()).trimmed();
    return name.isEmpty() ? kNoName : name;
}

std::optional<long long> RetailSession::wholeNumberText(std::string_view text)
{
    // Digits only, with an optional sign and surrounding blanks: "7.0", "7.5" and "1e1" are
    // not branch ids, even where a number reader would take them.
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    const bool negative = !text.empty() && text.front() == '-';
    // At most one sign is removed. The unsigned from_chars below accepts no sign itself, so "--5"
    // and "+-5" are rejected.
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    unsigned long long magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Parsing must use up the whole text: "12a" stops at "a" and "1 2" at the blank, so both give
    // no value. A magnitude too large for the unsigned type is reported through error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    // The negative range reaches one further: 9223372036854775808 is too large as a positive
    // number but valid after a minus sign.
    if (magnitude > largest + (negative ? 1 : 0))
        return std::nullopt;
    if (!negative)
        return static_cast<long long>(magnitude);
    // The lowest value is returned directly, since its magnitude does not fit a long long and
    // could not be negated after the cast.
    return magnitude == largest + 1 ? std::numeric_limits<long long>::min() : -static_cast<long long>(magnitude);
}
