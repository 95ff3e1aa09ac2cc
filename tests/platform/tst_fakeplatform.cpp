#include "support/AwaitTask.h"
#include "support/FakePlatform.h"

#include <QFileInfo>
#include <QThread>
#include <QtTest>

using pemu::PlatformServices;
using pemu::VerificationOutcome;
using pemu::test::awaitTask;
using pemu::test::FakePlatform;

class TestFakePlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void verificationFollowsItsScript()
    {
        FakePlatform fakes;
        fakes.verification->queueOutcome(VerificationOutcome::Success);
        fakes.verification->queueOutcome(VerificationOutcome::NotEnrolled);
        // This reference leads to the same object as fakes.verification, so outcomes queued there
        // come out here, in the order they were queued.
        pemu::LocalUserVerification& verification = PlatformServices::localUserVerification();

        QVERIFY(awaitTask(verification.isSupported()));
        QCOMPARE(awaitTask(verification.verify(QStringLiteral("first"))), VerificationOutcome::Success);
        QCOMPARE(awaitTask(verification.verify(QStringLiteral("second"))), VerificationOutcome::NotEnrolled);
        QCOMPARE(awaitTask(verification.verify(QStringLiteral("third"))), VerificationOutcome::Failure);  // script used up
        QCOMPARE(fakes.verification->reasons(), (QStringList{"first", "second", "third"}));

        fakes.verification->setSupported(false);
        QVERIFY(!awaitTask(verification.isSupported()));
        // Counts both isSupported calls, the one answered true and the one answered false; the
        // three verify calls add nothing.
        QCOMPARE(fakes.verification->supportQuestions(), 2);
    }

    void verificationAnswersOnALaterTurn()
    {
        FakePlatform fakes;
        fakes.verification->queueOutcome(VerificationOutcome::Success);
        fakes.verification->setAnswerDelay(std::chrono::milliseconds(30));
        bool answered = false;
        // The closure has a name because a coroutine lambda reaches its captures through the
        // closure object. Calling a temporary one would leave them dangling after the first
        // co_await.
        auto waiter = [&]() -> QCoro::Task<void> {
            co_await PlatformServices::localUserVerification().verify(QStringLiteral("reason"));
            answered = true;
        };
        // The task starts at once and runs up to its first wait, so the check below sees it
        // suspended and not merely unstarted.
        QCoro::Task<void> running = waiter();
        QVERIFY(!answered);  // a screen can go away while it waits
        // Runs the event loop until the 30 ms delay has passed and the coroutine resumes.
        QTRY_VERIFY(answered);
    }

    void dataProtectionIsKeyedLikeUserAccounts()
    {
        FakePlatform fakes;
        const QByteArray sealed = PlatformServices::dataProtection().protect("{\"k\":\"v\"}");
        QVERIFY(!sealed.contains("\"k\":\"v\""));
        QCOMPARE(PlatformServices::dataProtection().unprotect(sealed), QByteArray("{\"k\":\"v\"}"));
        // Another user name acts as another key, as with data copied between accounts.
        QVERIFY_THROWS_EXCEPTION(pemu::DataProtectionError, pemu::test::FakeDataProtection("user-b").unprotect(sealed));
        QVERIFY_THROWS_EXCEPTION(pemu::DataProtectionError, fakes.dataProtection->unprotect("not protected"));
        fakes.dataProtection->setFailing(true);
        QVERIFY_THROWS_EXCEPTION(pemu::DataProtectionUnavailable, PlatformServices::dataProtection().protect("x"));
        // The data is sound and opened a moment ago, so while the fake is failing the answer is
        // "not now" and not "damaged".
        QVERIFY_THROWS_EXCEPTION(pemu::DataProtectionUnavailable, PlatformServices::dataProtection().unprotect(sealed));
    }

    void printingRecordsJobsWithPdfMadeOffTheUiThread()
    {
        FakePlatform fakes;
        // Starts as true so that the test also fails if the callback is never run.
        bool madeOnUiThread = true;
        // Capturing by reference works because awaitTask does not return before the job is done.
        const bool printed = awaitTask(PlatformServices::printing().printPdf(nullptr, QStringLiteral("pemu-sale-9.pdf"), [&] {
            madeOnUiThread = QThread::currentThread() == qApp->thread();
            return QByteArray("%PDF-1.4");
        }));
        QVERIFY(printed);
        QVERIFY(!madeOnUiThread);
        QCOMPARE(fakes.printing->jobs().size(), 1);
        QCOMPARE(fakes.printing->jobs().first().name, QStringLiteral("pemu-sale-9.pdf"));
        QCOMPARE(fakes.printing->jobs().first().pdf, QByteArray("%PDF-1.4"));

        fakes.printing->setFailure(QStringLiteral("no printer"));
        // A failed print arrives as an exception and not as a false result.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(PlatformServices::printing().printPdf(nullptr, "x", [] { return QByteArray(); })));
    }

    void fileSelectionAndWebOpenerFollowTheirScripts()
    {
        FakePlatform fakes;
        fakes.fileSelection->queueAnswer(QStringLiteral("/photos/invoice.jpg"));
        QCOMPARE(awaitTask(PlatformServices::fileSelection().pickImageFile(nullptr, "title")), std::optional<QString>("/photos/invoice.jpg"));
        // With the queue empty the answer is nullopt, the same as when no file is picked.
        QCOMPARE(awaitTask(PlatformServices::fileSelection().pickImageFile(nullptr, "title")), std::nullopt);

        QVERIFY(PlatformServices::webOpener().open(QUrl("https://a.test/home")));
        fakes.webOpener->setFailing(true);
        QVERIFY(!PlatformServices::webOpener().open(QUrl("https://b.test/home")));
        // The refused address is recorded as well, so a test can see what was tried.
        QCOMPARE(fakes.webOpener->addresses().size(), 2);
    }

    void fakesAndTheirFolderLastAsLongAsTheObject()
    {
        // Declared outside the block so that the path can still be checked after the fakes are
        // gone.
        QString folder;
        {
            FakePlatform fakes;
            folder = PlatformServices::applicationSupportFolder();
            QCOMPARE(folder, QDir::cleanPath(fakes.supportFolder()));
            QVERIFY(QFileInfo(folder).isDir());
        }
        QVERIFY(!QFileInfo::exists(folder));
        // Without the fakes a call throws instead of quietly reaching a service left from an
        // earlier test.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, PlatformServices::dataProtection());
    }
};

QTEST_MAIN(TestFakePlatform)
#include "tst_fakeplatform.moc"
