#include "core/platform/linux/LinuxPasswordVerification.h"

#include "core/platform/DialogWait.h"

#include <QApplication>
#include <QCoroFuture>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QIcon>
#include <QPushButton>
#include <QStyle>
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

// Texts for a caller that brings none (the application always does).
VerificationPrompt englishPrompt(QString reason)
{
    VerificationPrompt prompt;
    prompt.reason = std::move(reason);
    prompt.title = QStringLiteral("Password required");
    prompt.passwordFor = QStringLiteral("Password of the user %1 on this device");
    prompt.wrongPassword = QStringLiteral("Wrong password. Try again.");
    prompt.confirm = QStringLiteral("Unlock");
    prompt.cancel = QStringLiteral("Cancel");
    prompt.errorColour = QColor(0xB3, 0x48, 0x51);
    return prompt;
}

QLabel* textLabel(const QString& text, int pixelSize, int weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    return label;
}

// Laid out like the application's other dialogs: a white card with a heavy title, the reason,
// the field under its bold label and the actions at the end; the application's style sheet
// gives the field and the buttons their look.
PasswordDialogParts buildDialog(const VerificationPrompt& prompt, const QString& user)
{
    PasswordDialogParts parts;
    auto* dialog = new PasswordDialog(QApplication::activeWindow());
    parts.dialog = dialog;
    dialog->setObjectName(QStringLiteral("passwordVerificationDialog"));
    dialog->setWindowTitle(prompt.title);
    dialog->setLayoutDirection(prompt.direction);
    dialog->setMinimumWidth(380);
    QPalette colours = dialog->palette();
    colours.setColor(QPalette::Window, Qt::white);
    dialog->setPalette(colours);
    dialog->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(10);

    auto* title = textLabel(prompt.title, 19, 800, dialog);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);

    auto* reasonLabel = textLabel(prompt.reason, 13, 400, dialog);
    reasonLabel->setObjectName(QStringLiteral("reason"));
    layout->addWidget(reasonLabel);
    layout->addSpacing(4);

    auto* userLabel = textLabel(prompt.passwordFor.arg(user), 12, 800, dialog);
    userLabel->setObjectName(QStringLiteral("user"));
    layout->addWidget(userLabel);

    parts.password = new QLineEdit(dialog);
    parts.password->setObjectName(QStringLiteral("password"));
    parts.password->setEchoMode(QLineEdit::Password);
    parts.password->setAccessibleName(userLabel->text());
    layout->addWidget(parts.password);
    userLabel->setBuddy(parts.password);

    parts.problem = textLabel(prompt.wrongPassword, 12, 600, dialog);
    parts.problem->setObjectName(QStringLiteral("problem"));
    QPalette problemColours = parts.problem->palette();
    problemColours.setColor(QPalette::WindowText, prompt.errorColour.isValid() ? prompt.errorColour : QColor(Qt::red));
    parts.problem->setPalette(problemColours);
    parts.problem->hide();
    layout->addWidget(parts.problem);
    layout->addSpacing(6);

    parts.buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QPushButton* confirm = parts.buttons->button(QDialogButtonBox::Ok);
    confirm->setText(prompt.confirm);
    // The application's filled button; the box polished its buttons already.
    confirm->setProperty("buttonStyle", QStringLiteral("filled"));
    confirm->style()->unpolish(confirm);
    confirm->style()->polish(confirm);
    parts.buttons->button(QDialogButtonBox::Cancel)->setText(prompt.cancel);
    // The platform theme's stock icons sit on top of the text in the app's round buttons.
    for (QAbstractButton* button : parts.buttons->buttons())
        button->setIcon(QIcon());
    QObject::connect(parts.buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(parts.buttons);
    return parts;
}

// The field takes the theme's error border while the last password was wrong.
void showWrongPassword(PasswordDialogParts& parts, bool wrong)
{
    parts.problem->setVisible(wrong);
    if (parts.password->property("error").toBool() == wrong)
        return;
    parts.password->setProperty("error", wrong);
    parts.password->style()->unpolish(parts.password);
    parts.password->style()->polish(parts.password);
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
    return verifyWithPrompt(englishPrompt(std::move(reason)));
}

QCoro::Task<VerificationOutcome> LinuxPasswordVerification::verifyWithPrompt(VerificationPrompt prompt)
{
    const QString user = m_user.isEmpty() ? currentUserName() : m_user;
    if (!haveWidgets() || user.isEmpty())
        co_return VerificationOutcome::OtherError;

    PasswordDialogParts parts = buildDialog(prompt, user);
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
        showWrongPassword(parts, true);
        setChecking(parts, false);
    }
    if (parts.dialog) {
        parts.dialog->hide();
        parts.dialog->deleteLater();
    }
    co_return outcome;
}

}  // namespace pemu
