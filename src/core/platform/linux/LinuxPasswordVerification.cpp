#include "core/platform/linux/LinuxPasswordVerification.h"

#include "core/platform/DialogWait.h"

#include <QApplication>
#include <QCoroFuture>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/crypto.h>

namespace pemu {

namespace {

constexpr int kSubmitted = 2;  // beside QDialog::Accepted and Rejected

// While a check runs, Escape and the close button wait: the answer is on its way.
class PasswordDialog : public QDialog {
public:
    using QDialog::QDialog;
    bool checking = false;

    void reject() override
    {
        if (!checking)
            QDialog::reject();
    }
};

struct PasswordDialogParts {
    QPointer<PasswordDialog> dialog;
    QLineEdit* password = nullptr;
    QLabel* problem = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

PasswordDialogParts buildDialog(const QString& reason, const QString& user)
{
    PasswordDialogParts parts;
    auto* dialog = new PasswordDialog(QApplication::activeWindow());
    parts.dialog = dialog;
    dialog->setObjectName(QStringLiteral("passwordVerificationDialog"));
    dialog->setWindowTitle(QStringLiteral("Password required"));
    auto* layout = new QVBoxLayout(dialog);

    auto* reasonLabel = new QLabel(reason, dialog);
    reasonLabel->setObjectName(QStringLiteral("reason"));
    reasonLabel->setTextFormat(Qt::PlainText);
    reasonLabel->setWordWrap(true);
    layout->addWidget(reasonLabel);

    auto* userLabel = new QLabel(QStringLiteral("Password for %1:").arg(user), dialog);
    userLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(userLabel);

    parts.password = new QLineEdit(dialog);
    parts.password->setObjectName(QStringLiteral("password"));
    parts.password->setEchoMode(QLineEdit::Password);
    layout->addWidget(parts.password);
    userLabel->setBuddy(parts.password);

    parts.problem = new QLabel(QStringLiteral("Wrong password. Try again."), dialog);
    parts.problem->setObjectName(QStringLiteral("problem"));
    parts.problem->setTextFormat(Qt::PlainText);
    parts.problem->hide();
    layout->addWidget(parts.problem);

    parts.buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(parts.buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(parts.buttons);
    return parts;
}

void setChecking(PasswordDialogParts& parts, bool checking)
{
    parts.dialog->checking = checking;
    parts.password->setEnabled(!checking);
    parts.buttons->setEnabled(!checking);
    if (!checking)
        parts.password->setFocus();
}

bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

LinuxPasswordVerification::LinuxPasswordVerification()
    : LinuxPasswordVerification(&checkPasswordWithPam, &pamUsable, QString())
{
}

LinuxPasswordVerification::LinuxPasswordVerification(Check check, std::function<bool()> usable, QString user)
    : m_check(std::move(check))
    , m_usable(std::move(usable))
    , m_user(std::move(user))
{
}

QCoro::Task<bool> LinuxPasswordVerification::isSupported()
{
    if (!haveWidgets())
        co_return false;
    // PAM loads its modules on the first start: keep that off the UI thread. (The job is a named
    // object: temporaries inside a co_await expression are not safe with GCC 12.)
    auto job = [usable = m_usable] {
        try {
            return usable();
        } catch (...) {
            return false;
        }
    };
    co_return co_await QtConcurrent::run(std::move(job));
}

QCoro::Task<VerificationOutcome> LinuxPasswordVerification::verify(QString reason)
{
    const QString user = m_user.isEmpty() ? currentUserName() : m_user;
    if (!haveWidgets() || user.isEmpty())
        co_return VerificationOutcome::OtherError;

    PasswordDialogParts parts = buildDialog(reason, user);
    DialogWait wait(parts.dialog);
    wait.settleOn(parts.buttons, &QDialogButtonBox::accepted, kSubmitted);
    parts.dialog->open();

    VerificationOutcome outcome = VerificationOutcome::Failure;
    for (int attempt = 1;; ++attempt) {
        const int answer = co_await wait.answer();
        if (!parts.dialog || answer != kSubmitted)
            break;  // cancelled, or the window beneath went away
        // One copy of the password, scrubbed after the check.
        const auto password = std::make_shared<QByteArray>(parts.password->text().toUtf8());
        parts.password->clear();
        setChecking(parts, true);
        auto job = [check = m_check, user, password] {
            try {
                return check(user, *password);
            } catch (...) {
                return PasswordCheck::Unavailable;
            }
        };
        const PasswordCheck check = co_await QtConcurrent::run(std::move(job));
        OPENSSL_cleanse(password->data(), static_cast<size_t>(password->size()));
        if (!parts.dialog)
            break;
        if (check == PasswordCheck::Accepted) {
            outcome = VerificationOutcome::Success;
            break;
        }
        if (check == PasswordCheck::Unavailable) {
            outcome = VerificationOutcome::OtherError;
            break;
        }
        if (check == PasswordCheck::TooManyTries || attempt >= kMaxAttempts)
            break;
        parts.problem->show();
        setChecking(parts, false);
    }
    if (parts.dialog) {
        parts.dialog->hide();
        parts.dialog->deleteLater();
    }
    co_return outcome;
}

}  // namespace pemu
