/*
 * Checks a password by running one PAM transaction: pam_start opens it, pam_authenticate calls
 * back into converse for each batch of prompts, and pam_end closes it. The credentials reach
 * converse through the untyped data pointer of pam_conv. The final PAM status is then folded into
 * the four results callers act on. A separate probe opens and closes a transaction without
 * authenticating.
 */
#include "core/platform/linux/PamPasswordCheck.h"

#include <QFile>

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pemu {

namespace {

constexpr char kService[] = "login";

// Borrowed pointers only: the byte arrays they come from must outlive the PAM transaction.
struct Credentials {
    const char* user;
    const char* password;
};

// Answers PAM's prompts from memory: the password for hidden prompts, the user name for
// visible ones; messages need no answer.
int converse(int count, const pam_message** messages, pam_response** responses, void* data)
{
    if (count <= 0 || !responses)
        return PAM_CONV_ERR;
    const auto* credentials = static_cast<const Credentials*>(data);
    // PAM frees the array and its texts with free(), hence calloc and strdup rather than new. The
    // zeroing also leaves resp null for messages that need no answer.
    auto* answers = static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof(pam_response)));
    if (!answers)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const char* answer = nullptr;
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
            answer = credentials ? credentials->password : nullptr;
            break;
        case PAM_PROMPT_ECHO_ON:
            answer = credentials ? credentials->user : nullptr;
            break;
        default:
            break;
        }
        // On failure PAM never gets the array, so the answers copied so far are wiped and freed
        // here.
        if (answer && !(answers[i].resp = strdup(answer))) {
            for (int j = 0; j < i; ++j) {
                if (answers[j].resp) {
                    std::memset(answers[j].resp, 0, std::strlen(answers[j].resp));
                    std::free(answers[j].resp);
                }
            }
            std::free(answers);
            return PAM_BUF_ERR;
        }
    }
    *responses = answers;
    return PAM_SUCCESS;
}

}  // namespace

QString currentUserName()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return QFile::decodeName(found->pw_name);
}

bool pamUsable()
{
    const QByteArray user = QFile::encodeName(currentUserName());
    if (user.isEmpty())
        return false;
    // No credentials are attached, as nothing is authenticated here; converse copes with a null
    // data pointer.
    const pam_conv conversation{&converse, nullptr};
    pam_handle_t* handle = nullptr;
    const int started = pam_start(kService, user.constData(), &conversation, &handle);
    if (handle)
        pam_end(handle, started);
    return started == PAM_SUCCESS;
}

PasswordCheck checkPasswordWithPam(const QString& user, const QByteArray& password)
{
    const QByteArray name = QFile::encodeName(user);
    // A NUL would end the C string early: "ab\0cd" would be checked as "ab". Such a password, or
    // an empty one, is refused without asking PAM.
    if (name.isEmpty() || password.isEmpty() || password.contains('\0'))
        return name.isEmpty() ? PasswordCheck::Unavailable : PasswordCheck::Refused;
    const Credentials credentials{name.constData(), password.constData()};
    const pam_conv conversation{&converse, const_cast<Credentials*>(&credentials)};
    pam_handle_t* handle = nullptr;
    int status = pam_start(kService, name.constData(), &conversation, &handle);
    if (status == PAM_SUCCESS)
        status = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    // pam_end takes the last status, so that modules can clean up according to the outcome.
    if (handle)
        pam_end(handle, status);
    switch (status) {
    case PAM_SUCCESS:
        return PasswordCheck::Accepted;
    case PAM_AUTH_ERR:
    case PAM_CRED_INSUFFICIENT:
        return PasswordCheck::Refused;
    case PAM_MAXTRIES:
        return PasswordCheck::TooManyTries;
    // Other failures, such as an unknown user or an unreachable authentication source, say nothing
    // about the password, so they are not reported as a refusal.
    default:
        return PasswordCheck::Unavailable;
    }
}

}  // namespace pemu
