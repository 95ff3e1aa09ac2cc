// The window's close while sales or drafts are not saved on the device, and what a second copy
// of the program shows. Closes come from the window system (QWindow::close delivers them as the
// platform does); buttons are clicked with the mouse.
#include "app/AlreadyRunningNotice.h"
#include "app/AppStart.h"
#include "app/CloseGuard.h"
#include "core/platform/PlatformServices.h"
#include "core/localization/PemuStrings.h"
#include "core/util/UnsavedWork.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "support/FakePlatform.h"

#include <memory>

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

    void unsavedWorkAsksFirst()
    {
        m_unsaved = true;
        closeFromTheWindowSystem();
        QVERIFY(m_window->isVisible());
        auto* guard = m_window->findChild<pemu::CloseGuard*>();
        QTRY_VERIFY(guard->question() && guard->question()->isVisible());
        QVERIFY(guard->question()->findChild<QLabel*>()->text().contains(QStringLiteral("could not be saved")));

        QTest::mouseClick(guard->question()->findChild<QPushButton*>(QStringLiteral("keepOpen")), Qt::LeftButton);
        QTRY_VERIFY(!guard->question());
        QVERIFY(m_window->isVisible());

        closeFromTheWindowSystem();
        QTRY_VERIFY(guard->question() && guard->question()->isVisible());
        QTest::mouseClick(guard->question()->findChild<QPushButton*>(QStringLiteral("closeAnyway")), Qt::LeftButton);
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
        QVERIFY(guard->question()->findChild<QLabel*>()->text().endsWith(
            QStringLiteral("Not saved on this device yet: 2 sale(s) and 1 purchase draft(s).")));
        QTest::mouseClick(guard->question()->findChild<QPushButton*>(QStringLiteral("keepOpen")), Qt::LeftButton);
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
        if (cause == QStringLiteral("second copy")) {
            QVERIFY(QDir().mkpath(folder));
            otherCopy = std::make_unique<QLockFile>(folder + QStringLiteral("/pemu_retail.lock"));
            QVERIFY(otherCopy->tryLock(0));
            expected = pemu::StartPage::alreadyRunning;
            text = PemuStrings(PemuLanguage::arabic).alreadyRunning();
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
        QCOMPARE(pemu::buildStartPage(window.get(), QString()), expected);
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
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(!window->isVisible());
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
