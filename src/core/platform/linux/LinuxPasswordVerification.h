#pragma once

#include "core/platform/PlatformServices.h"
#include "core/platform/linux/PamPasswordCheck.h"

namespace pemu {

// Verifies the present user by asking for their password in a small dialog and checking it with
// PAM on a worker thread. Three tries; cancelling is a refusal; any error of the check or of the
// dialog counts as a refusal too (OtherError or Failure, never Success). The dialog reads in the
// prompt's language and direction and names the system user whose password it asks for.
class LinuxPasswordVerification : public LocalUserVerification {
public:
    // Runs on a worker thread.
    using Check = std::function<PasswordCheck(const QString& user, const QByteArray& password)>;

    static constexpr int kMaxAttempts = 3;

    LinuxPasswordVerification();
    // For tests: another check, availability and user instead of PAM's.
    LinuxPasswordVerification(Check check, std::function<bool()> usable, QString user);

    QCoro::Task<bool> isSupported() override;
    // Without texts of the caller's the dialog is in English.
    QCoro::Task<VerificationOutcome> verify(QString reason) override;
    QCoro::Task<VerificationOutcome> verifyWithPrompt(VerificationPrompt prompt) override;

private:
    Check m_check;
    std::function<bool()> m_usable;
    QString m_user;  // empty: the user running the program
};

}  // namespace pemu
