// The window's close while sales or drafts are not saved on the device, and what a second copy
// of the program shows. Closes come from the window system (QWindow::close delivers them as the
// platform does); buttons are clicked with the mouse.
#include "app/AlreadyRunningNotice.h"
#include "app/CloseGuard.h"
#include "core/localization/PemuStrings.h"
#include "core/util/UnsavedWork.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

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

    void aSecondCopySaysSoOnScreen()
    {
        auto window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(pemu::makeAlreadyRunningNotice(window.get()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QStringList texts;
        for (const QLabel* label : window->findChildren<QLabel*>())
            texts << label->text();
        for (const PemuLanguage language : pemu::menuLanguages)
            QVERIFY(texts.contains(PemuStrings(language).alreadyRunning()));
        QVERIFY(texts.contains(QStringLiteral("PEMU Retail is already open for this user. Use the window that is already open.")));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("closeNotice")), Qt::LeftButton);
        QTRY_VERIFY(!window->isVisible());
    }
};

QTEST_MAIN(TestCloseGuard)
#include "tst_closeguard.moc"
