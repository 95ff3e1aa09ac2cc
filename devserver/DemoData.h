#pragma once

#include "core/util/Json.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pemu::devserver {

using Json = ::Json;

struct DemoBranch {
    long long id = 0;
    std::string name;
};

struct DemoUser {
    long long id = 0;
    std::string name;
    std::string phone;
    std::string email;
    std::string role;
    std::string passwordSha256;  // hex; the demo passwords are listed in devserver/README.md
    std::vector<long long> branchIds;  // the first is the user's default branch
    std::vector<std::string> permissions;
};

// The seeded company and its accounts. Not thread-safe: the server guards it with its lock.
class DemoData {
public:
    static DemoData seeded();

    Json company;                  // {"id": 1, "name": ...}
    std::vector<DemoBranch> branches;
    Json currencies;               // list of {"code", "name", "rate_to_base", "decimals", "is_base"}
    std::vector<DemoUser> users;

    const DemoUser* findUser(long long id) const;
    const DemoBranch* findBranch(long long id) const;
    // By phone, or by e-mail ignoring case.
    const DemoUser* findUserByLogin(const std::string& login) const;
    static bool passwordMatches(const DemoUser& user, const std::string& password);
    static bool mayUseBranch(const DemoUser& user, long long branchId);

    Json userJson(const DemoUser& user) const;
    Json branchJson(const DemoBranch& branch) const;
    Json branchesJson(const DemoUser& user) const;

    // Bearer tokens: only their SHA-256 is kept.
    std::string issueToken(long long userId, const std::string& deviceUuid);
    std::optional<long long> userIdForToken(const std::string& token) const;
    void revokeToken(const std::string& token);

private:
    struct TokenRecord {
        long long userId = 0;
        std::string deviceUuid;
    };
    std::map<std::string, TokenRecord> m_tokens;  // by SHA-256 hex of the token
};

std::string sha256Hex(const std::string& bytes);
std::string randomHex(size_t byteCount);

// All permission strings the client knows.
const std::vector<std::string>& allPermissions();

}  // namespace pemu::devserver
