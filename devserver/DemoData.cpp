/*
 * Holds the demo company in memory: its accounts, branches, currencies and the login tokens given
 * out. Login goes from findUserByLogin through passwordMatches to issueToken; later requests turn
 * the token back into a user id. Passwords and tokens are compared as lower-case SHA-256 hex, so
 * both sides must come from sha256Hex.
 */
#include "devserver/DemoData.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace pemu::devserver {

namespace {

// Writes two digits for each byte, high half first: 0xAF becomes "af". The letters are lower case,
// which the hash comparisons rely on.
std::string toHex(const unsigned char* bytes, size_t count)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

// SHA-256 fills 32 bytes of the larger buffer, so the result has 64 characters. A failure throws
// instead of returning an empty hash that could be stored or compared.
std::string sha256Hex(const std::string& bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return toHex(digest.data(), length);
}

// The result is twice as long as byteCount. It throws when OpenSSL has no random bytes to give, so
// a predictable value is never returned.
std::string randomHex(size_t byteCount)
{
    std::vector<unsigned char> bytes(byteCount);
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("no secure random bytes");
    }
    return toHex(bytes.data(), bytes.size());
}

const std::vector<std::string>& allPermissions()
{
    static const std::vector<std::string> permissions{
        "pos.use",          "sales.manage", "sales.return",          "products.manage", "inventory.manage",
        "purchases.manage", "reports.view", "reports.expenses.view", "settings.view",   "settings.manage"};
    return permissions;
}

DemoData DemoData::seeded()
{
    DemoData data;
    data.company = Json{{"id", 1}, {"name", "صيدلية الشفاء"}};
    data.branches = {{1, "الفرع الرئيسي - المنصور"}, {2, "فرع الكرادة"}, {3, "فرع زيونة"}};
    data.currencies = Json::array({
        Json{{"code", "IQD"}, {"name", "دينار عراقي"}, {"rate_to_base", 1}, {"decimals", 0}, {"is_base", true}},
        Json{{"code", "USD"}, {"name", "دولار أمريكي"}, {"rate_to_base", 1500}, {"decimals", 2}, {"is_base", false}},
    });

    // Managers get whatever does not start with "settings.": 8 of the 10 permissions. A new
    // permission outside that prefix reaches them without a change here.
    std::vector<std::string> managerPermissions;
    std::copy_if(allPermissions().begin(), allPermissions().end(), std::back_inserter(managerPermissions),
                 [](const std::string& p) { return p.rfind("settings.", 0) != 0; });

    // The values follow the order of the fields in DemoUser, so a field added or moved there must
    // be matched here. The ids in the branch lists refer to the branches above.
    data.users = {
        {1, "أحمد كريم", "07700000001", "owner@alshifa.test", "owner", sha256Hex("owner123"), {1, 2, 3}, allPermissions()},
        {2, "علي حسن", "07700000002", "cashier@alshifa.test", "cashier", sha256Hex("cashier123"), {2},
         {"pos.use", "sales.return"}},
        {3, "مريم خالد", "07700000003", "manager@alshifa.test", "manager", sha256Hex("manager123"), {1, 3},
         managerPermissions},
    };
    return data;
}

// The pointer leads into the users vector and is good until that vector changes; null means no
// such id.
const DemoUser* DemoData::findUser(long long id) const
{
    const auto found = std::find_if(users.begin(), users.end(), [id](const DemoUser& u) { return u.id == id; });
    return found == users.end() ? nullptr : &*found;
}

const DemoBranch* DemoData::findBranch(long long id) const
{
    const auto found = std::find_if(branches.begin(), branches.end(), [id](const DemoBranch& b) { return b.id == id; });
    return found == branches.end() ? nullptr : &*found;
}

// The phone has to match exactly, while both e-mails are lowered first. The first user that fits
// wins.
const DemoUser* DemoData::findUserByLogin(const std::string& login) const
{
    const std::string email = lowered(login);
    for (const auto& user : users) {
        if (user.phone == login || lowered(user.email) == email) {
            return &user;
        }
    }
    return nullptr;
}

// The sizes are compared first because CRYPTO_memcmp reads the given length from both sides. Its
// running time does not depend on where the hashes differ.
bool DemoData::passwordMatches(const DemoUser& user, const std::string& password)
{
    const std::string hash = sha256Hex(password);
    return hash.size() == user.passwordSha256.size()
        && CRYPTO_memcmp(hash.data(), user.passwordSha256.data(), hash.size()) == 0;
}

bool DemoData::mayUseBranch(const DemoUser& user, long long branchId)
{
    return std::find(user.branchIds.begin(), user.branchIds.end(), branchId) != user.branchIds.end();
}

Json DemoData::userJson(const DemoUser& user) const
{
    return Json{{"id", user.id}, {"name", user.name}, {"phone", user.phone}, {"email", user.email}, {"role", user.role}};
}

Json DemoData::branchJson(const DemoBranch& branch) const
{
    return Json{{"id", branch.id}, {"name", branch.name}};
}

// Keeps the order of branchIds, so the default branch comes first. An id without a branch is left
// out.
Json DemoData::branchesJson(const DemoUser& user) const
{
    Json list = Json::array();
    for (long long id : user.branchIds) {
        if (const DemoBranch* branch = findBranch(id)) {
            list.push_back(branchJson(*branch));
        }
    }
    return list;
}

// For user 2 the token is "2|" and 64 hex characters. The hash covers the whole text, so the
// client must send the prefix back too. Earlier tokens of the user stay valid.
std::string DemoData::issueToken(long long userId, const std::string& deviceUuid)
{
    const std::string token = std::to_string(userId) + "|" + randomHex(32);
    m_tokens[sha256Hex(token)] = TokenRecord{userId, deviceUuid};
    return token;
}

// The user comes from the stored record, not from the number in front of the token. Whether that
// user still exists is for the caller to check.
std::optional<long long> DemoData::userIdForToken(const std::string& token) const
{
    const auto found = m_tokens.find(sha256Hex(token));
    if (found == m_tokens.end()) {
        return std::nullopt;
    }
    return found->second.userId;
}

// An unknown token is simply ignored, so revoking twice does no harm.
void DemoData::revokeToken(const std::string& token)
{
    m_tokens.erase(sha256Hex(token));
}

}  // namespace pemu::devserver
