/*
 * Answers login, the current user, logout and the start data of a branch from the server's demo
 * data. Login checks the fields, then the user and password, and issues a token tied to the
 * device. The other handlers work with the user or token found in the request context, and logout
 * revokes that token. User, branches and permissions are built by the same helpers in each answer,
 * so their shape stays equal between routes.
 */
#include "devserver/AuthRoutes.h"

#include <httplib.h>

#include <charconv>
#include <chrono>

namespace pemu::devserver {

namespace {

std::string trimmedText(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

Json permissionsJson(const DemoUser& user)
{
    Json list = Json::array();
    for (const auto& permission : user.permissions) {
        list.push_back(permission);
    }
    return list;
}

// A required, non-blank text field of the login body; the error message when it is not.
std::optional<std::string> requiredText(const Json& body, const char* key)
{
    // Blankness is judged on the trimmed text, but the text is returned as sent. login() trims the
    // login name itself, while a password keeps its outer spaces.
    const auto found = body.find(key);
    if (found == body.end() || !found->is_string() || trimmedText(found->get<std::string>()).empty()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

void login(RouteContext& context)
{
    // A missing body or one that is not an object counts as empty, so the client gets the errors
    // of all three fields instead of a parse error.
    Json body = context.jsonBody().value_or(Json::object());
    if (!body.is_object()) {
        body = Json::object();
    }
    Json errors = Json::object();
    const std::optional<std::string> login = requiredText(body, "login");
    const std::optional<std::string> password = requiredText(body, "password");
    const std::optional<std::string> device = requiredText(body, "device_uuid");
    if (!login) {
        errors["login"] = Json::array({"حقل رقم الهاتف أو البريد الإلكتروني مطلوب."});
    }
    if (!password) {
        errors["password"] = Json::array({"حقل كلمة المرور مطلوب."});
    }
    if (!device) {
        errors["device_uuid"] = Json::array({"معرّف الجهاز مطلوب."});
    }
    if (!errors.empty()) {
        // The top message repeats the first field's text; errors is known to hold at least one
        // entry here.
        context.json(422, Json{{"message", errors.begin().value()[0]}, {"errors", errors}});
        return;
    }

    const DemoUser* user = context.data.findUserByLogin(trimmedText(*login));
    // An unknown login and a wrong password get the same answer. The null check has to come first,
    // since passwordMatches() takes the user by dereference.
    if (user == nullptr || !DemoData::passwordMatches(*user, *password)) {
        context.validationError("login", "بيانات الدخول غير صحيحة.");
        return;
    }
    const std::string token = context.data.issueToken(user->id, *device);
    // front() needs a non-empty list, so a demo user who logs in must have at least one branch;
    // the first one becomes the active branch.
    context.json(200, Json{
                          {"access_token", token},
                          {"token_type", "Bearer"},
                          {"user", context.data.userJson(*user)},
                          {"company", context.data.company},
                          {"branches", context.data.branchesJson(*user)},
                          {"active_branch_id", user->branchIds.front()},
                          {"expires_at", isoUtc(std::chrono::system_clock::now() + std::chrono::hours(24 * AuthRoutes::kTokenDays))},
                          {"permissions", permissionsJson(*user)},
                      });
}

void me(RouteContext& context)
{
    // The user is dereferenced unchecked, so this handler must only run for a request with a known
    // user. Its route is registered without Access::Public.
    const DemoUser& user = *context.user;
    context.json(200, Json{
                          {"user", context.data.userJson(user)},
                          {"company", context.data.company},
                          {"branches", context.data.branchesJson(user)},
                          {"permissions", permissionsJson(user)},
                      });
}

void logout(RouteContext& context)
{
    context.data.revokeToken(context.token);
    context.json(200, Json{{"message", "تم تسجيل الخروج."}});
}

void bootstrap(RouteContext& context)
{
    // A missing branch_id becomes an empty text, which parseIdText() refuses, so it gets the same
    // validation error as a malformed one.
    const std::optional<long long> branchId = parseIdText(context.query("branch_id").value_or(""));
    if (!branchId) {
        context.validationError("branch_id", "رقم الفرع غير صالح.");
        return;
    }
    const DemoBranch* branch = context.data.findBranch(*branchId);
    // A branch that does not exist and one the user may not use both give 403.
    if (branch == nullptr || !DemoData::mayUseBranch(*context.user, *branchId)) {
        context.error(403, "لا تملك صلاحية الوصول إلى هذا الفرع.");
        return;
    }
    context.json(200, Json{{"data", Json{
                                        {"company", context.data.company},
                                        {"branch", context.data.branchJson(*branch)},
                                        {"currencies", context.data.currencies},
                                        {"permissions", permissionsJson(*context.user)},
                                        {"server_time", context.server.serverTime()},
                                    }}});
}

}  // namespace

std::optional<long long> parseIdText(const std::string& text)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no "+", so " 12" and "+12" fail. "12a" stops before the
    // end and is refused by the ptr check; a number too large for long long sets ec.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

AuthRoutes::AuthRoutes(DevServer& server)
{
    // Login alone is public, because the client has no token before it.
    server.handle("POST", "/auth/login", login, Access::Public);
    server.handle("GET", "/auth/me", me);
    server.handle("POST", "/auth/logout", logout);
    server.handle("GET", "/bootstrap", bootstrap);
}

}  // namespace pemu::devserver
