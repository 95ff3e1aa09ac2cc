#include "SalesTestScene.h"

#include "core/theme/AppAssets.h"
#include "core/theme/AppFonts.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/SnackBar.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SaleCompleteDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

using pemu::SaleCompleteDialog;
using pemu::SaleCompleteInputs;
using pemu::test::awaitTask;

namespace {

Json receipt(const char* status)
{
    return Json{{"invoice_no", "S-41"}, {"date", "2026-03-01T10:00:00.000"},
                {"items", Json::array({Json{{"name", "Vitamin C"}, {"unit", "Box"}, {"quantity", 2}, {"price", 3250.0},
                                            {"line_total", 6500.0}}})},
                {"total", 6500.0}, {"paid_amount", 6500.0}, {"paid_amount_foreign", 0.0}, {"paid_currency", "IQD"},
                {"due_amount", 0.0}, {"currency", "IQD"}, {"payment_type", "cash"}, {"receipt_status", status}};
}

SaleCompleteInputs inputs(bool queued, bool needsReview, PemuLanguage language = PemuLanguage::english)
{
    SaleCompleteInputs in;
    in.language = language;
    in.receipt = receipt(needsReview ? "draft" : queued ? "queued" : "saved");
    in.queued = queued;
    in.needsReview = needsReview;
    in.options = Json::parse(R"({"base_currency":"IQD","base_decimals":0})");
    in.branchName = QStringLiteral("Mansour");
    in.companyName = QStringLiteral("Al Shifa");
    return in;
}

SaleCompleteDialog* openDialog()
{
    // Dialogs are drawn inside their window: look among all widgets, not only windows.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* dialog = qobject_cast<SaleCompleteDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

}  // namespace

class TestSaleComplete : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    std::unique_ptr<QWidget> m_host;

private Q_SLOTS:
    void initTestCase() { pemu::AppAssets::setDataFolder(qEnvironmentVariable("PEMU_TEST_DATA")); }

    void init()
    {
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        pemu::SnackBar::setDisplayDuration(std::chrono::seconds(60));
        m_host = std::make_unique<QWidget>();
        m_host->resize(900, 600);
        m_host->show();
    }

    void cleanup()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            delete qobject_cast<QDialog*>(widget);
        m_host.reset();
        m_platform.reset();
    }

    void titleAndButtonFollowTheSalesState_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("needsReview");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("notSaved");  // the sales file could not be written
        const QString notSaved = "Sale not yet saved on this device. It is kept here and saving will be tried again.";
        QTest::newRow("saved") << false << false << "Sale saved" << "Print receipt" << false;
        QTest::newRow("queued") << true << false << "Sale saved locally and waiting to sync" << "Print receipt" << false;
        QTest::newRow("refused") << false << true << "Some sales need review before they can be retried."
                                 << "Print draft" << false;
        QTest::newRow("queued, file not written") << true << false << notSaved << "Print receipt" << true;
        QTest::newRow("refused, file not written") << false << true << notSaved << "Print draft" << true;
        // The server has it: saved, whatever the device's file says.
        QTest::newRow("accepted, file not written") << false << false << "Sale saved" << "Print receipt" << true;
    }

    void titleAndButtonFollowTheSalesState()
    {
        QFETCH(bool, queued);
        QFETCH(bool, needsReview);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(bool, notSaved);
        SaleCompleteInputs in = inputs(queued, needsReview);
        in.notSaved = notSaved;
        auto* dialog = new SaleCompleteDialog(m_host.get(), in);
        dialog->open();
        QCOMPARE(dialog->titleLabel()->text(), title);
        QCOMPARE(dialog->printButton()->text(), button);
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(pemu::bidi::withoutMarks(dialog->invoiceLabel()->text()), QStringLiteral("Invoice #S-41 • 6500 IQD"));
        QCOMPARE(dialog->showsWarning(), needsReview);
        QCOMPARE(dialog->titleLabel()->textFormat(), Qt::PlainText);
    }

    void invoiceLineFallsBack_data()
    {
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("line");
        QTest::newRow("server copy") << R"({"id":41,"total_amount":"1234.5","currency":"USD"})" << "Invoice #41 • 1234.50 USD";
        QTest::newRow("nothing") << R"({})" << "Invoice #— • 0.00 IQD";
    }

    void invoiceLineFallsBack()
    {
        QFETCH(QString, receipt);
        QFETCH(QString, line);
        const Json options = Json::parse(R"({"base_currency":"IQD","base_decimals":2})");
        QCOMPARE(pemu::bidi::withoutMarks(
                     pemu::saleCompleteInvoiceLine(PemuLanguage::english, Json::parse(receipt.toStdString()), options)),
                 line);
    }

    void onlyTheButtonsCloseARefusedSale()
    {
        auto* refused = new SaleCompleteDialog(m_host.get(), inputs(false, true));
        refused->open();
        QTest::keyClick(refused, Qt::Key_Escape);
        refused->close();
        QVERIFY(refused->isVisible());
        QPointer<SaleCompleteDialog> guard(refused);
        refused->cancelButton()->click();
        QTRY_VERIFY(!guard);

        auto* saved = new SaleCompleteDialog(m_host.get(), inputs(false, false));
        saved->open();
        QPointer<SaleCompleteDialog> savedGuard(saved);
        QTest::keyClick(saved, Qt::Key_Escape);
        QTRY_VERIFY(!savedGuard);
    }

    void cancelPrintsNothing()
    {
        QCoro::Task<> showing = pemu::showSaleComplete(m_host.get(), inputs(true, false));
        QTRY_VERIFY(openDialog());
        openDialog()->cancelButton()->click();
        awaitTask(std::move(showing));
        QTest::qWait(50);
        QVERIFY(m_platform->printing->jobs().isEmpty());
    }

    void printButtonClosesTheDialogThenPrintsTheReceipt()
    {
        QCoro::Task<> showing = pemu::showSaleComplete(m_host.get(), inputs(false, true));
        QTRY_VERIFY(openDialog());
        openDialog()->printButton()->click();
        awaitTask(std::move(showing));
        QVERIFY(!openDialog());
        QTRY_COMPARE(m_platform->printing->jobs().size(), 1);
        const auto job = m_platform->printing->jobs().first();
        QCOMPARE(job.name, QStringLiteral("pemu-sale-S-41.pdf"));
        QTRY_VERIFY(!job.pdf.isEmpty() || !m_platform->printing->jobs().first().pdf.isEmpty());
        QVERIFY(!pemu::SnackBar::current());
    }

    void aFailedPrintShowsTheNotice()
    {
        m_platform->printing->setFailure(QStringLiteral("no printer"));
        QCoro::Task<> showing = pemu::showSaleComplete(m_host.get(), inputs(false, false));
        QTRY_VERIFY(openDialog());
        openDialog()->printButton()->click();
        awaitTask(std::move(showing));
        QTRY_VERIFY(pemu::SnackBar::current());
        QCOMPARE(pemu::SnackBar::current()->text(),
                 QStringLiteral("Could not open printing. Check printer settings and try again."));
    }

    void theSalesScreenShowsTheDialogForTheCheckout()
    {
        m_platform.reset();  // the scene has its own
        pemu::test::SalesScene scene;
        RetailSalesInputs in = scene.inputs();
        in.offline = true;
        Json queue = Json::array({Json{{"uuid", "u-1"}, {"state", "queued"}, {"payload", Json::object()}}});
        scene.putSalesFile(pemu::test::SalesScene::document(Json::object(), queue));
        pemu::RetailSalesScreen screen(in, pemu::RetailSalesTimings{std::chrono::hours(1)}, pemu::Clock::system());
        screen.resize(1000, 700);
        screen.show();
        pemu::RetailSalesController& controller = *screen.controller();
        QTRY_VERIFY(!controller.state().loading);
        scene.platform.printing->setFailure(QStringLiteral("no printer"));
        const Json queueBefore = controller.state().queue;

        QCoro::Task<> showing = controller._showSaleComplete(receipt("queued"), true, false);
        QTRY_VERIFY(openDialog());
        QCOMPARE(openDialog()->titleLabel()->text(), QStringLiteral("Sale saved locally and waiting to sync"));
        openDialog()->printButton()->click();
        awaitTask(std::move(showing));
        QTRY_VERIFY(pemu::SnackBar::current());
        QCOMPARE(pemu::SnackBar::current()->opener(), &screen);
        QCOMPARE(controller.state().queue, queueBefore);  // the sale is untouched
    }

    // Not a check: PEMU_SALES_SHOTS=<folder> saves the dialog in every language and state as
    // PNGs to be looked at.
    void lookAtTheDialog()
    {
        const QString folder = qEnvironmentVariable("PEMU_SALES_SHOTS");
        if (folder.isEmpty())
            QSKIP("set PEMU_SALES_SHOTS to a folder to save the pictures");
        QDir().mkpath(folder);
        pemu::AppFonts::registerFrom(qEnvironmentVariable("PEMU_TEST_DATA"));
        for (PemuLanguage language : {PemuLanguage::arabic, PemuLanguage::kurdish, PemuLanguage::english}) {
            (language == PemuLanguage::english ? PemuTheme::build() : PemuTheme::light()).applyToApplication();
            for (const auto& [queued, review, name] : {std::tuple{false, false, "saved"}, std::tuple{true, false, "queued"},
                                                       std::tuple{false, true, "draft"}}) {
                auto* dialog = new SaleCompleteDialog(m_host.get(), inputs(queued, review, language));
                dialog->show();
                QTest::qWait(30);
                QVERIFY(m_host->grab().save(QDir(folder).filePath(
                    QStringLiteral("%1_salecomplete_%2.png").arg(pemu::localeCode(language), QLatin1String(name)))));
                dialog->cancelButton()->click();
            }
        }
    }
};

QTEST_MAIN(TestSaleComplete)
#include "tst_salecomplete.moc"
