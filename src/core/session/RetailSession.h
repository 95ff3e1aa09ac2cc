#pragma once

#include "core/util/Json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

// A login answer or stored session of the wrong shape (not JSON, a required key missing, a
// value of the wrong type). Deliberately not a server failure: the gate words it differently.
class SessionFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One branch as the server sent it; "id" and "name" are read, other keys are kept.
using SessionBranch = Json;

// One sign-in. Immutable: every change makes a new session that shares the unchanged parts.
class RetailSession {
public:
    RetailSession();  // an empty, signed-out value

    // Raise SessionFormatError.
    static RetailSession fromLogin(Json answer);
    static RetailSession fromStorage(const QString& text);

    // Compact JSON of the seven stored keys; `offline` is never stored.
    QString toStorage() const;

    // Merged with an answer of GET "/auth/me". Raises SessionFormatError.
    RetailSession refreshed(Json answer) const;
    RetailSession withBranch(long long branchId) const;
    RetailSession asOffline() const;

    QString branchName() const;
    QString companyName() const;
    QString userName() const;

    const QString& accessToken() const { return m_data->accessToken; }
    const Json& user() const { return m_data->user; }
    const Json& company() const { return m_data->company; }
    const std::vector<SessionBranch>& branches() const { return m_data->branches; }
    long long activeBranchId() const { return m_activeBranchId; }
    const QString& expiresAt() const { return m_data->expiresAt; }
    const QStringList& permissions() const { return m_data->permissions; }
    bool offline() const { return m_offline; }

    // A branch id as a whole number: a number truncated toward zero, or a text that reads as a
    // decimal whole number (" 7 ", "-3"), since some servers send ids as text. Anything else
    // (missing, "7.0", "7.5", "1e1", other text, out of range) is nothing and never matches.
    static std::optional<long long> branchIdOf(const SessionBranch& branch);
    // A branch's name as lists show it: without surrounding blanks; "—" when it is missing,
    // null or blank. A name sent as something other than a text shows in its text form.
    static QString branchNameOf(const SessionBranch& branch);
    // The text rule alone: optional blanks around an optional sign and decimal digits.
    static std::optional<long long> wholeNumberText(std::string_view text);

private:
    struct Data {
        QString accessToken;
        Json user = Json::object();
        Json company = Json::object();
        std::vector<SessionBranch> branches;
        QString expiresAt;
        QStringList permissions;
    };

    RetailSession(std::shared_ptr<const Data> data, long long activeBranchId, bool offline);
    static RetailSession fromObject(Json object);

    std::shared_ptr<const Data> m_data;
    long long m_activeBranchId = 0;
    bool m_offline = false;
};
