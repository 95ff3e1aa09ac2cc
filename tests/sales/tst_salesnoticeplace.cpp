// Where the till's notices stand: a snack bar (here "could not save the sales data", from a sales
// file the disk refuses) never covers the way to payment, the cart's Checkout on a wide window
// and the cart bar on a narrow one, nor the Checkout of the cart sheet opened from that bar; and
// that sheet, opened after it, does not hide it.
#include "SalesTestScene.h"

#include "core/localization/PemuStrings.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/SnackBar.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/sales/RetailSalesCart.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SalesCartView.h"
#include "features/sales/widgets/SalesProductGrid.h"
#include "features/sales/widgets/SalesProductsPane.h"
#include "support/AwaitTask.h"
#include "support/WindowSystemInput.h"

#include <QPushButton>

using pemu::RetailSalesScreen;
using pemu::SnackBar;
using pemu::test::awaitTask;
using pemu::test::SalesScene;

namespace {

const Json kProducts = Json::parse(R"([
    {"id":1,"name":"Panadol Extra","code":"1001","barcode":"6260000000011","stock_quantity":40,"sale_price":250},
    {"id":2,"name":"Gauze","barcode":"6001234500013","stock_quantity":30,"sale_price":300}
])");

const Json kOpenRegister = Json::parse(R"({"id":41,"branch_id":1,"status":"open"})");

QRect inWindow(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

QString describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

}  // namespace

Q_DECLARE_METATYPE(PemuLanguage)

class TestSalesNoticePlace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PemuTheme::light().applyToApplication(); }

    void aSnackBarNeverCoversTheWayToPayment_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("1440 x 900") << QSize(1440, 900) << PemuLanguage::english;
        QTest::newRow("1440 x 900, Arabic") << QSize(1440, 900) << PemuLanguage::arabic;
        QTest::newRow("1280 x 720") << QSize(1280, 720) << PemuLanguage::english;
        QTest::newRow("narrow") << QSize(420, 820) << PemuLanguage::english;
    }
    void aSnackBarNeverCoversTheWayToPayment()
    {
        QFETCH(QSize, size);
        QFETCH(PemuLanguage, language);
        SalesScene scene;
        SnackBar::setDisplayDuration(std::chrono::seconds(60));
        RetailCatalogStore store;
        awaitTask(store.saveSync(1, 1, 1, true, kProducts, Json()));
        scene.putSalesFile(SalesScene::document(kOpenRegister));
        RetailSalesInputs inputs = scene.inputs();
        inputs.offline = true;
        inputs.language = language;
        RetailSalesScreen screen(inputs, pemu::RetailSalesTimings{std::chrono::hours(1)}, pemu::Clock::system());
        screen.resize(size);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_VERIFY_WITH_TIMEOUT(!screen.controller()->state().loading, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(screen.cart()->indexReady(), 20000);

        // The disk refuses the sales file from now on; a product tapped into the cart is not saved.
        const QString salesFile = QFileInfo(scene.salesFile()).absoluteFilePath();
        pemu::DeviceFiles::setFaultForTesting([salesFile](pemu::ReplaceStep step, const QString& path) {
            return step == pemu::ReplaceStep::WriteTemp && QFileInfo(path).absoluteFilePath() == salesFile;
        });
        pemu::SalesProductGrid* grid = screen.productsView()->grid();
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        pemu::testinput::click(grid->viewport(), grid->cardDelegate()->cardRect(cell, grid->layoutDirection()).center());
        QTRY_VERIFY_WITH_TIMEOUT(SnackBar::current() != nullptr, 20000);
        SnackBar* bar = SnackBar::current();
        QCOMPARE(bar->text(), PemuStrings(language).saleSaveFailed());

        const bool wide = size.width() >= 900;
        QWidget* payment = wide ? static_cast<QWidget*>(screen.cartView()->checkoutButton())
                                : static_cast<QWidget*>(screen.cartBarButton());
        QTRY_VERIFY(payment->isVisible() && payment->isEnabled());
        QVERIFY2(!bar->geometry().intersects(inWindow(payment)),
                 qPrintable(describe(bar->geometry()) + QStringLiteral(" over ") + describe(inWindow(payment))));
        QVERIFY(bar->geometry().top() > 0);

        if (!wide) {
            // The cart sheet from the bar: its Checkout stays clear once the sheet is up.
            pemu::testinput::clickCentre(payment);
            pemu::BottomSheet* sheet = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT([&] {
                for (pemu::BottomSheet* open : screen.findChildren<pemu::BottomSheet*>()) {
                    if (open->isVisible() && !open->isClosing())
                        sheet = open;
                }
                return sheet != nullptr && sheet->panel()->geometry().bottom() + 1 == sheet->height();
            }(), 20000);
            auto* sheetCart = sheet->findChild<pemu::SalesCartView*>();
            QVERIFY(sheetCart && sheetCart->checkoutButton()->isVisible());
            QCOMPARE(SnackBar::current(), bar);
            const QWidget* seen = screen.childAt(bar->geometry().center());
            QVERIFY2(seen == bar || bar->isAncestorOf(seen), "the cart sheet hides the snack bar");
            QVERIFY2(!bar->geometry().intersects(inWindow(sheetCart->checkoutButton())),
                     qPrintable(describe(bar->geometry()) + QStringLiteral(" over ")
                                + describe(inWindow(sheetCart->checkoutButton()))));
        }
        // The sales file takes writes again: the notice goes by its time, nothing lingers.
        pemu::DeviceFiles::setFaultForTesting({});
        bar->dismiss();
    }
};

QTEST_MAIN(TestSalesNoticePlace)
#include "tst_salesnoticeplace.moc"
