// The purchases section's connection strip and the section screen that holds it.
#include "features/purchases/widgets/PurchasesConnectionView.h"
#include "features/purchases/widgets/RetailPurchasesScreen.h"

#include "support/FakePlatform.h"

#include <QLabel>
#include <QtTest>

using pemu::PurchasesConnectionView;

// The first slot drives the strip directly through present(), the second checks message texts
// without any widget, and the last looks at the strip inside the whole screen, where the
// controller's state feeds it.
class TestPurchasesConnectionView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheConnectionAndTheDraftsInEachLanguage_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("drafts");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        // With no drafts the badge is hidden, so its expected text is left empty and is never
        // compared.
        QTest::newRow("english online, no drafts")
            << PemuLanguage::english << true << 0
            << QStringLiteral("Online • confirmed purchases update stock and supplier ledger centrally.") << QString()
            << Qt::LeftToRight;
        QTest::newRow("english offline")
            << PemuLanguage::english << false << 3
            << QStringLiteral("Offline • purchases are saved locally and sync automatically when the internet returns.")
            << QStringLiteral("3 drafts") << Qt::LeftToRight;
        QTest::newRow("arabic offline")
            << PemuLanguage::arabic << false << 2
            << QStringLiteral("دون اتصال • تحفظ الفواتير محلياً كمسودات وتُزامن تلقائياً عند عودة الإنترنت.")
            << QStringLiteral("2 مسودات") << Qt::RightToLeft;
        QTest::newRow("kurdish online")
            << PemuLanguage::kurdish << true << 1
            << QStringLiteral("ئۆنلاین • پسووڵە پشتڕاستکراوەکان کۆگا و حسابی دابینکەر نوێ دەکەنەوە.")
            << QStringLiteral("1 ڕەشنووس") << Qt::RightToLeft;
    }

    void showsTheConnectionAndTheDraftsInEachLanguage()
    {
        QFETCH(PemuLanguage, language);
        QFETCH(bool, online);
        QFETCH(int, drafts);
        QFETCH(QString, note);
        QFETCH(QString, badge);
        QFETCH(Qt::LayoutDirection, direction);
        PurchasesConnectionView view;
        view.present(language, online, drafts);
        // isVisible() is true only when the parents are shown as well. Without this call the badge
        // would count as hidden in every row, and those with drafts would fail.
        view.show();
        QCOMPARE(view.isOnline(), online);
        QCOMPARE(view.noteLabel()->text(), note);
        // Plain text keeps the label from guessing the format and treating tag-like characters as
        // markup.
        QCOMPARE(view.noteLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(view.badgeLabel()->isVisible(), drafts > 0);
        if (drafts > 0)
            QCOMPARE(view.badgeLabel()->text(), badge);
        QCOMPARE(view.layoutDirection(), direction);
        QVERIFY(!view.iconLabel()->pixmap().isNull());
    }

    // The count stands at a different place in each sentence, at the end in Kurdish, so each
    // language needs its own full pattern and not a shared prefix.
    void theSyncMessageInEachLanguage()
    {
        QCOMPARE(PemuStrings(PemuLanguage::english).purchaseDraftsSynchronized(2),
                 QStringLiteral("2 saved purchase(s) synchronized."));
        QCOMPARE(PemuStrings(PemuLanguage::arabic).purchaseDraftsSynchronized(2), QStringLiteral("تمت مزامنة 2 فاتورة محفوظة."));
        QCOMPARE(PemuStrings(PemuLanguage::kurdish).purchaseDraftsSynchronized(2),
                 QStringLiteral("پسووڵەی پاشەکەوتکراو هاوکات کران: 2"));
    }

    void theScreenFollowsItsController()
    {
        // Declared before the screen so that it is in place when the screen is built and, since
        // locals are destroyed in reverse order, goes away after it.
        pemu::test::FakePlatform platform;
        RetailPurchasesInputs inputs;
        inputs.language = PemuLanguage::english;
        inputs.userId = 1;
        inputs.companyId = 1;
        inputs.branchId = 1;
        inputs.offline = true;  // nothing is asked of a server
        inputs.canManage = true;
        pemu::RetailPurchasesScreen screen(inputs);
        screen.resize(800, 500);
        screen.show();
        // Loading may end in a later turn of the event loop. This macro keeps processing events
        // until the condition holds or its time limit passes; a plain QVERIFY could look too
        // early.
        QTRY_VERIFY(!screen.controller()->state()._loading);
        QCOMPARE(screen.titleLabel()->text(), QStringLiteral("Purchases"));
        QVERIFY(!screen.connectionView()->isOnline());
        QVERIFY(!screen.errorLabel()->isVisible());
        // The language changes on the screen that is already showing, without building a new one.
        // Title, layout direction and the strip's note must all follow, which shows that the
        // change reaches child widgets too.
        pemu::applyLanguageToTree(&screen, PemuLanguage::arabic);
        QCOMPARE(screen.titleLabel()->text(), PemuStrings(PemuLanguage::arabic).purchases());
        QCOMPARE(screen.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(screen.connectionView()->noteLabel()->text(), PemuStrings(PemuLanguage::arabic).purchasesOfflineNote());
    }
};

// Widgets need an application object, so the variant without one, QTEST_APPLESS_MAIN, would not do
// here.
QTEST_MAIN(TestPurchasesConnectionView)
#include "tst_purchasesconnectionview.moc"
