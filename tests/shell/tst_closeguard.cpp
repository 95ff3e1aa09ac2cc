// The window's close while sales or drafts are not saved on the device or a printout is being
// made, and what a copy of the program that cannot run shows. Closes come from the window system
// (QWindow::close delivers them as the platform does); buttons are clicked through it.
#include "app/AlreadyRunningNotice.h"
#include "app/AppStart.h"
#include "app/CloseGuard.h"
#include "core/documents/PrintJobs.h"
#include "core/platform/PlatformServices.h"
#include "core/localization/PemuStrings.h"
#include "core/util/DeviceFiles.h"
#include "core/util/UnsavedWork.h"
#include "core/widgets/SnackBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "support/FakePlatform.h"
#include "support/FileSizeLimit.h"
#include "support/WindowSystemInput.h"

#include <memory>
#include <optional>

class TestCloseGuard : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QObject> m_work;  // stands for a screen's controller
    bool m_unsaved = false;

    void closeFromTheWindowSystem()
    {
        m_window->windowHandle()->close();
        QCoreApplication::processEvents();
    }

    static QList<QWidget*> visibleWindows()
    {
        QList<QWidget*> shown;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                shown << widget;
        }
        return shown;
    }

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        m_work = std::make_unique<QObject>();
        m_unsaved = false;
        pemu::UnsavedWork::watch(m_work.get(), [this] { return m_unsaved; });
        new pemu::CloseGuard(m_window.get(), [] { return PemuLanguage::english; });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_work.reset();
    }

    void withEverythingSavedTheWindowClosesAtOnce()
    {
        closeFromTheWindowSystem();
        QVERIFY(!m_window->isVisible());
    }

    // The question is a card inside the window, like every dialog of the app: no window of its own.
    void unsavedWorkAsksFirst()
    {
        m_unsaved = true;
        closeFromTheWindowSystem();
        QVERIFY(m_window->isVisible());
        auto* guard = m_window->findChild<pemu::CloseGuard*>();
        QTRY_VERIFY(guard->question() && guard->question()->isVisible());
        QVERIFY(guard->question()->questionLabel()->text().contains(QStringLiteral("could not be saved")));
        QVERIFY(!guard->question()->isWindow());
        QCOMPARE(visibleWindows(), QList<QWidget*>{m_window.get()});
        const QWidget* card = guard->question()->card();
        QVERIFY(m_window->rect().contains(QRect(card->mapTo(m_window.get(), QPoint()), card->size())));
        QTRY_COMPARE(QApplication::focusWidget(), guard->question()->keepOpenButton());

        pemu::testinput::clickCentre(guard->question()->keepOpenButton());
        QTRY_VERIFY(!guard->question());
        QVERIFY(m_window->isVisible());

        closeFromTheWindowSystem();
        QTRY_VERIFY(guard->question() && guard->question()->isVisible());
        pemu::testinput::clickCentre(guard->question()->closeAnywayButton());
        QTRY_VERIFY(!m_window->isVisible());
    }

    // A close while a printout is being made waits for it and then closes; a printout that fails
    // keeps the window, so that its failure can be read, and the next close asks afresh.
    void aCloseWaitsForPrintJobs_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("unsaved");
        QTest::newRow("printed") << false << false;
        QTest::newRow("printed after Close anyway") << false << true;
        QTest::newRow("failed") << true << false;
        QTest::newRow("failed after Close anyway") << true << true;
    }
    void aCloseWaitsForPrintJobs()
    {
        QFETCH(bool, fails);
        QFETCH(bool, unsaved);
        m_unsaved = unsaved;
        auto* guard = m_window->findChild<pemu::CloseGuard*>();
        auto first = std::make_unique<pemu::documents::PrintJobs::Job>();
        auto second = std::make_unique<pemu::documents::PrintJobs::Job>();
        closeFromTheWindowSystem();
        if (unsaved) {
            QTRY_VERIFY(guard->question() && guard->question()->isVisible());
            pemu::testinput::clickCentre(guard->question()->closeAnywayButton());
            QTRY_VERIFY(!guard->question());
        }
        closeFromTheWindowSystem();  // a second close while waiting changes nothing
        QVERIFY(m_window->isVisible());

        if (fails)
            first->fail();
        first.reset();
        QCoreApplication::processEvents();
        QVERIFY(m_window->isVisible());
        second.reset();
        if (!fails) {
            QTRY_VERIFY(!m_window->isVisible());
            return;
        }
        QCoreApplication::processEvents();
        QVERIFY(m_window->isVisible());
        closeFromTheWindowSystem();
        if (unsaved) {
            QTRY_VERIFY(guard->question() && guard->question()->isVisible());
            return;
        }
        QVERIFY(!m_window->isVisible());
    }

    // A close held back by a printout says why, in the interface language, every time it is asked for.
    void eachCloseWhilePrintingSaysWhy()
    {
        const QString said = QStringLiteral("A printout is still being made. The window will close once it is finished.");
        auto job = std::make_unique<pemu::documents::PrintJobs::Job>();
        for (int attempt = 0; attempt < 3; ++attempt) {
            QVERIFY(!pemu::SnackBar::current());
            closeFromTheWindowSystem();
            QVERIFY(m_window->isVisible());
            pemu::SnackBar* bar = pemu::SnackBar::current();
            QVERIFY2(bar && bar->isVisible(), qPrintable(QStringLiteral("close %1").arg(attempt + 1)));
            QCOMPARE(bar->text(), said);
            QCOMPARE(bar->parentWidget(), m_window.get());
            bar->dismiss();  // read; the next close says it again
        }
        job.reset();
        QTRY_VERIFY(!m_window->isVisible());
    }

    // Work whose owner is gone holds nothing back.
    void aGoneOwnerHoldsNothing()
    {
        m_unsaved = true;
        m_work.reset();
        closeFromTheWindowSystem();
        QVERIFY(!m_window->isVisible());
    }

    // The question names how many sales and drafts the close would lose.
    void theQuestionNamesWhatIsNotSaved()
    {
        auto counted = std::make_unique<QObject>();
        pemu::UnsavedWork::watch(counted.get(), [] { return pemu::UnsavedCount{2, 1, 2}; });
        closeFromTheWindowSystem();
        auto* guard = m_window->findChild<pemu::CloseGuard*>();
        QTRY_VERIFY(guard->question() && guard->question()->isVisible());
        QVERIFY(guard->question()->questionLabel()->text().endsWith(
            QStringLiteral("Not saved on this device yet: 2 sale(s) and 1 purchase draft(s).")));
        pemu::testinput::clickCentre(guard->question()->keepOpenButton());
        QTRY_VERIFY(!guard->question());
    }

    // What a start that cannot run shows: one text in the interface language (Arabic at every
    // start), no path, and an OK in the same language that closes the window.
    void aStartThatCannotRunSaysWhyInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("second copy") << "second copy";
        QTest::newRow("a file where the data folder belongs") << "file";
        QTest::newRow("read-only data folder") << "read-only";
        QTest::newRow("lock of an ended copy in a data folder that refuses writes") << "stale lock";
        QTest::newRow("lock of an ended copy in a full data folder") << "full";
    }
    void aStartThatCannotRunSaysWhyInTheInterfaceLanguage()
    {
        QFETCH(QString, cause);
        pemu::test::FakePlatform platform;
        QTemporaryDir place;
        QString folder = place.filePath(QStringLiteral("PEMU Retail"));
        pemu::StartPage expected = pemu::StartPage::dataFolderNotWritable;
        QString text = PemuStrings(PemuLanguage::arabic).dataFolderNotWritable();
        std::unique_ptr<QLockFile> otherCopy;
        std::optional<pemu::test::FileSizeLimit> fullDisk;
        if (cause == QStringLiteral("second copy")) {
            QVERIFY(QDir().mkpath(folder));
            otherCopy = std::make_unique<QLockFile>(folder + QStringLiteral("/pemu_retail.lock"));
            QVERIFY(otherCopy->tryLock(0));
            expected = pemu::StartPage::alreadyRunning;
            text = PemuStrings(PemuLanguage::arabic).alreadyRunning();
        } else if (cause == QStringLiteral("stale lock")) {
            // Left by a copy that has ended; the folder refuses new files as a read-only one
            // does for anyone but root.
            QVERIFY(QDir().mkpath(folder));
            writeLockOfAnEndedCopy(folder + QStringLiteral("/pemu_retail.lock"));
            pemu::DeviceFiles::setFaultForTesting([folder](pemu::ReplaceStep step, const QString& path) {
                return step == pemu::ReplaceStep::WriteTemp && QFileInfo(path).absolutePath() == folder;
            });
        } else if (cause == QStringLiteral("full")) {
            // A full disk still makes empty files; no lock file fits.
            QVERIFY(QDir().mkpath(folder));
            writeLockOfAnEndedCopy(folder + QStringLiteral("/pemu_retail.lock"));
            fullDisk.emplace(0);
            QVERIFY(fullDisk->isSet());
        } else if (cause == QStringLiteral("file")) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            if (QFileInfo(folder).isWritable() || QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly))
                QSKIP("this user writes into read-only folders (root); the blocked folder rows cover it");
        }
        pemu::PlatformServices::setApplicationSupportFolderForTesting(folder);

        auto window = std::make_unique<QWidget>();
        window->resize(800, 500);
        const pemu::StartPage page = pemu::buildStartPage(window.get(), QString());
        pemu::DeviceFiles::setFaultForTesting({});
        fullDisk.reset();
        QCOMPARE(page, expected);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QList<QLabel*> labels = window->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QVERIFY(labels.front()->isVisible());
        QCOMPARE(labels.front()->text(), text);
        QVERIFY(!labels.front()->text().contains(QLatin1Char('/')));
        QCOMPARE(labels.front()->layoutDirection(), Qt::RightToLeft);
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("closeNotice"));
        QCOMPARE(ok->text(), QStringLiteral("حسناً"));
        pemu::testinput::clickCentre(ok);
        QTRY_VERIFY(!window->isVisible());
    }

    // A lock file as a copy of the program that has ended leaves it: its process id, name and host.
    static void writeLockOfAnEndedCopy(const QString& path)
    {
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted());
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished());
        QFile lock(path);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(pid) + "\nPEMU_Retail\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }

    // A notice built for another interface language speaks only that one.
    void aNoticeSpeaksOneLanguage()
    {
        auto window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(pemu::makeAlreadyRunningNotice(window.get(), PemuLanguage::kurdish));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QStringList texts;
        for (const QLabel* label : window->findChildren<QLabel*>())
            texts << label->text();
        QCOMPARE(texts, QStringList{PemuStrings(PemuLanguage::kurdish).alreadyRunning()});
        QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("closeNotice"))->text(), QStringLiteral("باشە"));
    }
};

QTEST_MAIN(TestCloseGuard)
#include "tst_closeguard.moc"
