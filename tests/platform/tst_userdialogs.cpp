/*
 * Checks the image file picker and the password prompt by operating their real dialogs. A test
 * starts the coroutine, polls until the dialog is ready, fills in and clicks its widgets, and
 * awaits the result last, because the coroutine waits for the dialog. LinuxPasswordVerification
 * receives the password check, the availability probe and the user name from outside, so scripted
 * functions decide the answers here and no system account is needed. The helpers look for password
 * dialogs among all top-level widgets, which is why cleanup() has to clear away leftovers.
 */
#include "core/platform/DialogFileSelection.h"
#include "core/platform/linux/LinuxPasswordVerification.h"
#include "support/AwaitTask.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <mutex>

using pemu::LinuxPasswordVerification;
using pemu::PasswordCheck;
using pemu::VerificationOutcome;

// Makes the enum known to Qt's meta-type system so that it can be stored in a test data column.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(VerificationOutcome)

namespace {

// Stands in for PAM: answers from a script and notes what it was given and where.
struct ScriptedCheck {
    // The check is expected to run on another thread than the test, so the notes below are written
    // under this lock.
    std::mutex mutex;
    QList<PasswordCheck> answers;
    QList<QByteArray> passwords;
    QStringList users;
    // Once true it stays true: a single call on the UI thread is enough to fail the test.
    bool ranOnUiThread = false;

    // The returned function refers to this object, so the script has to outlive the verification
    // that uses it; the tests declare it first.
    LinuxPasswordVerification::Check check()
    {
        return [this](const QString& user, const QByteArray& password) {
            const std::lock_guard lock(mutex);
            ranOnUiThread = ranOnUiThread || QThread::currentThread() == qApp->thread();
            users.append(user);
            passwords.append(password);
            // Answers are used up from the front. When none is left the check refuses, so an
            // unexpected extra call cannot let anyone in.
            return answers.isEmpty() ? PasswordCheck::Refused : answers.takeFirst();
        };
    }
};

// The open password dialog once it waits for a password (the field empty and usable).
QDialog* dialogAwaitingPassword()
{
    // The conditions on the field tell the phases apart: it is disabled while a check runs, and it
    // holds text between typing and the next try. Waiting for an empty, enabled field therefore
    // waits until the previous answer has been dealt with.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* field = widget->findChild<QLineEdit*>(QStringLiteral("password"));
        if (widget->objectName() == QLatin1String("passwordVerificationDialog") && widget->isVisible() && field
            && field->isEnabled() && field->text().isEmpty())
            return qobject_cast<QDialog*>(widget);
    }
    return nullptr;
}

// Unlike dialogAwaitingPassword() this also finds a dialog whose check is still running or whose
// field is filled.
QDialog* openPasswordDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("passwordVerificationDialog") && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    }
    return nullptr;
}

}  // namespace

class TestUserDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // A failed test leaves its dialog open; it must not answer for the next one.
        while (QDialog* dialog = openPasswordDialog()) {
            // Hiding takes effect at once, so the next search skips this dialog and the loop ends.
            // Deletion waits for the event loop, so code still working on the dialog does not lose
            // it halfway.
            dialog->hide();
            dialog->deleteLater();
        }
        QTRY_VERIFY(!openPasswordDialog());
    }

    void chosenImageFileIsReturned()
    {
        QTemporaryDir temporary;
        const QString image = temporary.filePath(QStringLiteral("invoice.png"));
        QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(image));
        QWidget window;
        window.show();

        pemu::DialogFileSelection selection;
        QCoro::Task<std::optional<QString>> pick = selection.pickImageFile(&window, QStringLiteral("Invoice photo"));
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<QFileDialog*>()) && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Invoice photo"));
        QVERIFY(dialog->nameFilters().join(' ').contains(QStringLiteral("*.webp")));
        dialog->setDirectory(temporary.path());
        dialog->selectFile(image);
        // accept() is protected in QFileDialog; calling it by name through the meta-object system
        // gets round that.
        QMetaObject::invokeMethod(dialog, "accept");  // as the Open button does
        QCOMPARE(pemu::test::awaitTask(std::move(pick)), std::optional<QString>(image));
        // Polled, because the dialog may be deleted a little later than the result arrives.
        QTRY_VERIFY(!window.findChild<QFileDialog*>());  // not left behind
    }

    void cancelledPickIsNothing()
    {
        QWidget window;
        window.show();
        pemu::DialogFileSelection selection;
        QCoro::Task<std::optional<QString>> pick = selection.pickImageFile(&window, QStringLiteral("Invoice photo"));
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<QFileDialog*>()) && dialog->isVisible());
        dialog->reject();
        // A cancelled pick gives an empty optional, neither an empty path nor an exception.
        QCOMPARE(pemu::test::awaitTask(std::move(pick)), std::nullopt);
    }

    void pickEndsWhenTheWindowGoesAway()
    {
        // On the heap, so that it can be destroyed while the pick is open. Its child dialog goes
        // with it, and the coroutine must still come to an end.
        auto* window = new QWidget;
        window->show();
        pemu::DialogFileSelection selection;
        QCoro::Task<std::optional<QString>> pick = selection.pickImageFile(window, QStringLiteral("Invoice photo"));
        QTRY_VERIFY(window->findChild<QFileDialog*>());
        delete window;
        QCOMPARE(pemu::test::awaitTask(std::move(pick)), std::nullopt);
    }

    // The number of answers is the number of passwords submitted. The third refusal ends the
    // prompt, while TooManyTries ends it at once, here on the first try. Cancelling counts as
    // Failure, like a wrong password; OtherError is kept for a check that could not be made.
    void passwordVerification_data()
    {
        QTest::addColumn<QList<PasswordCheck>>("answers");  // one per submitted password
        QTest::addColumn<bool>("cancelAfterwards");
        QTest::addColumn<VerificationOutcome>("outcome");
        QTest::newRow("right password") << QList{PasswordCheck::Accepted} << false << VerificationOutcome::Success;
        QTest::newRow("wrong, then right") << QList{PasswordCheck::Refused, PasswordCheck::Accepted} << false
                                           << VerificationOutcome::Success;
        QTest::newRow("three wrong") << QList{PasswordCheck::Refused, PasswordCheck::Refused, PasswordCheck::Refused}
                                     << false << VerificationOutcome::Failure;
        QTest::newRow("PAM gives up") << QList{PasswordCheck::TooManyTries} << false << VerificationOutcome::Failure;
        QTest::newRow("PAM unusable") << QList{PasswordCheck::Unavailable} << false << VerificationOutcome::OtherError;
        QTest::newRow("cancelled") << QList<PasswordCheck>{} << true << VerificationOutcome::Failure;
        QTest::newRow("wrong, then cancelled") << QList{PasswordCheck::Refused} << true << VerificationOutcome::Failure;
    }

    void passwordVerification()
    {
        QFETCH(QList<PasswordCheck>, answers);
        QFETCH(bool, cancelAfterwards);
        QFETCH(VerificationOutcome, outcome);
        ScriptedCheck script;
        script.answers = answers;
        // The second argument is the probe for whether a check is possible at all; here it always
        // says yes.
        LinuxPasswordVerification verification(script.check(), [] { return true; }, QStringLiteral("cashier"));

        const QString reason = QString::fromUtf8("تحقق من هويتك لفتح PEMU");
        QCoro::Task<VerificationOutcome> verify = verification.verify(reason);
        for (qsizetype i = 0; i < answers.size(); ++i) {
            QDialog* dialog = nullptr;
            // Waits anew on each pass, since the previous click started a check whose answer comes
            // later from another thread.
            QTRY_VERIFY(dialog = dialogAwaitingPassword());
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("reason"))->text(), reason);
            // The message about a wrong password is hidden on the first try (i = 0) and visible
            // from the second on.
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("problem"))->isVisible(), i > 0);
            // A different text per try, "try 0", "try 1" and so on, so the notes can show that
            // each password arrived once, in order and without remains of the one before.
            dialog->findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("try %1").arg(i));
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        }
        if (cancelAfterwards) {
            QDialog* dialog = nullptr;
            QTRY_VERIFY(dialog = dialogAwaitingPassword());
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        }

        QCOMPARE(pemu::test::awaitTask(std::move(verify)), outcome);
        // Nothing beyond the submitted passwords was checked; in particular, cancelling does not
        // submit the field.
        QCOMPARE(script.passwords.size(), answers.size());
        // Read without the lock, as the awaited verification has finished and no check is running
        // any more. The password is handed over as UTF-8.
        for (qsizetype i = 0; i < script.passwords.size(); ++i)
            QCOMPARE(script.passwords[i], QStringLiteral("try %1").arg(i).toUtf8());
        QVERIFY(!script.ranOnUiThread);
        QVERIFY(script.users.size() == answers.size() && script.users.count(QStringLiteral("cashier")) == answers.size());
        QTRY_VERIFY(!openPasswordDialog());
    }

    // The dialog reads in the interface's language and direction, names the system user and
    // shows a wrong password in the theme's error colour.
    void promptReadsInTheInterfaceLanguage()
    {
        ScriptedCheck script;
        // One refusal to bring up the error state, then an acceptance so that the verification can
        // finish.
        script.answers = {PasswordCheck::Refused, PasswordCheck::Accepted};
        LinuxPasswordVerification verification(script.check(), [] { return true; }, QStringLiteral("cashier"));
        pemu::VerificationPrompt prompt;
        prompt.reason = QString::fromUtf8("تحقق من هويتك لفتح PEMU");
        prompt.title = QString::fromUtf8("كلمة المرور مطلوبة");
        prompt.passwordFor = QString::fromUtf8("كلمة مرور المستخدم %1 على هذا الجهاز");
        prompt.wrongPassword = QString::fromUtf8("كلمة المرور غير صحيحة. حاول مجدداً.");
        prompt.confirm = QString::fromUtf8("فتح");
        prompt.cancel = QString::fromUtf8("إلغاء");
        // Differs from the usual left-to-right default, so a dialog that ignored the prompt's
        // direction would be noticed.
        prompt.direction = Qt::RightToLeft;
        prompt.errorColour = QColor(0xB3, 0x48, 0x51);
        QCoro::Task<VerificationOutcome> verify = verification.verifyWithPrompt(prompt);

        QDialog* dialog = nullptr;
        QTRY_VERIFY(dialog = dialogAwaitingPassword());
        QCOMPARE(dialog->windowTitle(), prompt.title);
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("title"))->text(), prompt.title);
        // The user name given to the constructor takes the place of %1 in the prompt's text.
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("user"))->text(),
                 QString::fromUtf8("كلمة مرور المستخدم cashier على هذا الجهاز"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), prompt.confirm);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), prompt.cancel);
        QCOMPARE(buttons->button(QDialogButtonBox::Ok)->property("buttonStyle").toString(), QStringLiteral("filled"));
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("password"));
        // The error mark must be absent before the first refusal; otherwise finding it later would
        // prove nothing.
        QVERIFY(!field->property("error").toBool());

        field->setText(QStringLiteral("wrong"));
        buttons->button(QDialogButtonBox::Ok)->click();
        // Waits until the refusal has been shown and the field is empty again. The same dialog
        // serves the second try, so the pointers fetched above are used further.
        QTRY_VERIFY(dialogAwaitingPassword());
        auto* problem = dialog->findChild<QLabel*>(QStringLiteral("problem"));
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(), prompt.wrongPassword);
        // The colour is read from the label's palette, where it must equal the one the prompt
        // asked for.
        QCOMPARE(problem->palette().color(QPalette::WindowText), prompt.errorColour);
        QVERIFY(field->property("error").toBool());

        field->setText(QStringLiteral("right"));
        buttons->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(pemu::test::awaitTask(std::move(verify)), VerificationOutcome::Success);
    }

    void escapeWaitsForTheRunningCheck()
    {
        std::mutex gate;
        // Locked before the check can start, so the check blocks on its own thread and the test
        // decides when it ends.
        gate.lock();  // holds the check until released
        const auto check = [&gate](const QString&, const QByteArray&) {
            const std::lock_guard lock(gate);
            return PasswordCheck::Accepted;
        };
        LinuxPasswordVerification verification(check, [] { return true; }, QStringLiteral("cashier"));
        QCoro::Task<VerificationOutcome> verify = verification.verify(QStringLiteral("reason"));
        QDialog* dialog = nullptr;
        QTRY_VERIFY(dialog = openPasswordDialog());
        dialog->findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("secret"));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // A disabled field is the sign that the password was submitted. Rejecting earlier would
        // test an ordinary cancel instead.
        QTRY_VERIFY(!dialog->findChild<QLineEdit*>(QStringLiteral("password"))->isEnabled());
        // The Escape key ends in this same call. While a check runs it must not close the dialog.
        dialog->reject();
        QVERIFY(dialog->isVisible());
        // Released by the thread that locked it, as std::mutex demands.
        gate.unlock();
        // The early reject has no later effect: the check's answer decides the outcome.
        QCOMPARE(pemu::test::awaitTask(std::move(verify)), VerificationOutcome::Success);
    }

    // Despite the name, an exception from the check does not count as a wrong password: the
    // outcome is OtherError, as for PasswordCheck::Unavailable, and the exception does not reach
    // the caller.
    void failingCheckIsARefusal()
    {
        // The return type is written out because the body throws and has no return statement to
        // deduce it from.
        LinuxPasswordVerification verification([](const QString&, const QByteArray&) -> PasswordCheck { throw std::runtime_error("pam"); },
                                               [] { return true; }, QStringLiteral("cashier"));
        QCoro::Task<VerificationOutcome> verify = verification.verify(QStringLiteral("reason"));
        QDialog* dialog = nullptr;
        QTRY_VERIFY(dialog = openPasswordDialog());
        dialog->findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("secret"));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(pemu::test::awaitTask(std::move(verify)), VerificationOutcome::OtherError);
    }

    // A probe that raises counts as "not supported"; isSupported() has to answer false rather than
    // pass the exception on.
    void supportFollowsTheAvailabilityOfTheCheck_data()
    {
        QTest::addColumn<int>("availability");  // 0 no, 1 yes, 2 raises
        QTest::addColumn<bool>("supported");
        QTest::newRow("usable") << 1 << true;
        QTest::newRow("not usable") << 0 << false;
        QTest::newRow("probe fails") << 2 << false;
    }

    void supportFollowsTheAvailabilityOfTheCheck()
    {
        QFETCH(int, availability);
        QFETCH(bool, supported);
        const auto usable = [availability]() -> bool {
            if (availability == 2)
                throw std::runtime_error("no PAM");
            return availability == 1;
        };
        // The check itself plays no part here: it refuses everything, and support must still
        // follow the probe.
        LinuxPasswordVerification verification([](const QString&, const QByteArray&) { return PasswordCheck::Refused; }, usable,
                                               QStringLiteral("cashier"));
        QCOMPARE(pemu::test::awaitTask(verification.isSupported()), supported);
    }
};

QTEST_MAIN(TestUserDialogs)
#include "tst_userdialogs.moc"
