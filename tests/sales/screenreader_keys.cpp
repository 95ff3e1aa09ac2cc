// The key rules through Qt's real accessibility bridge, with a screen reader listening: run by
// support/with-screen-reader.sh on a display of its own, the keys typed by the X server's test
// extension (xdotool) as a keyboard and a scanner send them. While the reader listens, every key
// reaches the window late, not spontaneous and without the window system's stamp.
#include "SalesTestScene.h"

#include "core/theme/PemuTheme.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/SnackBar.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/sales/RetailSalesCart.h"
#include "features/sales/widgets/CheckoutSheet.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SalesCartView.h"
#include "features/sales/widgets/SalesDialogs.h"
#include "features/sales/widgets/SalesProductGrid.h"
#include "features/sales/widgets/SalesProductsPane.h"
#include "support/AwaitTask.h"
#include "support/WindowSystemInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using pemu::BottomSheet;
using pemu::RetailSalesScreen;
using pemu::test::awaitTask;
using pemu::test::SalesScene;

namespace {

const Json kProducts = Json::parse(R"([
    {"id":1,"name":"Panadol Extra","code":"1001","stock_quantity":40,"sale_price":250},
    {"id":5,"name":"Gauze","barcode":"6001234500013","stock_quantity":30,"sale_price":300}
])");

// Counts the keys a bridge hands back to the windows: the cases prove nothing without them.
class RelayedKeys : public QObject {
public:
    RelayedKeys() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWindowType() && !event->spontaneous())
            ++count;
        return false;
    }
};

// xdotool, with the event loop running while it types, as the app runs while a person types.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess typing;
    typing.start(program, arguments);
    if (!QTest::qWaitFor([&] { return typing.state() == QProcess::NotRunning; }, 30000))
        return false;
    QTest::qWait(300);  // what the bus still holds
    return typing.exitStatus() == QProcess::NormalExit && typing.exitCode() == 0;
}

bool xdotool(const QStringList& arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

bool typeSlowly(const QString& text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("180"), text});
}

// A scanner: the code's keys 25 ms apart and Enter.
bool scan(const QString& code)
{
    return run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xdotool type --delay 25 %1 && xdotool key Return").arg(code)});
}

BottomSheet* openSheet(QWidget* screen)
{
    for (BottomSheet* sheet : screen->window()->findChildren<BottomSheet*>()) {
        if (sheet->isVisible() && !sheet->isClosing())
            return sheet;
    }
    return nullptr;
}

}  // namespace

class TestScreenReaderKeys : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SalesScene> m_scene;
    std::unique_ptr<RetailSalesScreen> m_screen;
    std::unique_ptr<RelayedKeys> m_relayed;

    bool open(bool online)
    {
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.offline = !online;
        m_screen = std::make_unique<RetailSalesScreen>(inputs, pemu::RetailSalesTimings{std::chrono::hours(1)},
                                                       pemu::Clock::system());
        m_screen->resize(1280, 760);
        m_screen->show();
        m_screen->activateWindow();
        return QTest::qWaitForWindowActive(m_screen.get())
               && QTest::qWaitFor([this] { return !m_screen->controller()->state().loading
                                                  && m_screen->cart()->indexReady(); }, 20000);
    }
    double quantityOf(int productId) const
    {
        for (const Json& line : m_screen->controller()->state().cart) {
            if (line["product_id"] == Json(productId))
                return line["quantity"].get<double>();
        }
        return 0;
    }
    QLineEdit* searchField() const { return m_screen->productsView()->searchField(); }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        PemuTheme::light().applyToApplication();
    }
    void init()
    {
        m_scene = std::make_unique<SalesScene>();
        pemu::SnackBar::setDisplayDuration(std::chrono::seconds(60));
        RetailCatalogStore store;
        awaitTask(store.saveSync(1, 1, 1, true, kProducts, Json()));
        m_relayed = std::make_unique<RelayedKeys>();
    }
    void cleanup()
    {
        QVERIFY2(m_relayed->count > 0, "no key came back from the accessibility bridge");
        m_relayed.reset();
        m_screen.reset();
        m_scene.reset();
    }

    // Text typed into the till's field, then a scan: the scan adds its product and the field
    // empties.
    void aScanAfterTypedTextAddsItsProduct()
    {
        QVERIFY(open(false));
        QTRY_VERIFY(searchField()->hasFocus());
        QVERIFY(typeSlowly(QStringLiteral("Para")));
        QTRY_COMPARE(searchField()->text(), QStringLiteral("Para"));
        QVERIFY(scan(QStringLiteral("6001234500013")));
        QTRY_COMPARE(quantityOf(5), 1.0);
        QCOMPARE(searchField()->text(), QString());
    }

    // A scan over the checkout sheet with an amount typed leaves the amount as typed; the
    // product reaches the till once the sheet is closed.
    void aScanOverTheCheckoutSheetKeepsTheAmount()
    {
        m_scene->putSalesFile(SalesScene::document(Json::parse(R"({"id":41,"branch_id":1,"status":"open"})")));
        QVERIFY(open(false));
        pemu::SalesProductGrid* grid = m_screen->productsView()->grid();
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        pemu::testinput::click(grid->viewport(),
                               grid->cardDelegate()->cardRect(cell, grid->layoutDirection()).center());
        QTRY_VERIFY(!m_screen->controller()->state().cart.empty()
                    && m_screen->cartView()->checkoutButton()->isEnabled());
        pemu::testinput::clickCentre(m_screen->cartView()->checkoutButton());
        BottomSheet* sheet = nullptr;
        pemu::CheckoutSheet* form = nullptr;
        QTRY_VERIFY((sheet = openSheet(m_screen.get())) != nullptr
                    && (form = qobject_cast<pemu::CheckoutSheet*>(sheet->content())) != nullptr
                    && sheet->panel()->geometry().bottom() == sheet->height() - 1);
        pemu::testinput::clickCentre(form->amountField());
        QTRY_VERIFY(form->amountField()->hasFocus());
        form->amountField()->clear();
        QVERIFY(typeSlowly(QStringLiteral("50000")));
        QTRY_COMPARE(form->amountField()->text(), QStringLiteral("50000"));
        const std::size_t lines = m_screen->controller()->state().cart.size();

        QVERIFY(scan(QStringLiteral("6001234500013")));
        QTest::qWait(600);
        QCOMPARE(form->amountField()->text(), QStringLiteral("50000"));
        QVERIFY(openSheet(m_screen.get()) == sheet);
        QCOMPARE(m_screen->controller()->state().cart.size(), lines);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_VERIFY(openSheet(m_screen.get()) == nullptr);
        QTRY_COMPARE(quantityOf(5), 1.0);
    }

    // Return twice on "Close register": the first opens the closing-cash dialog, the second,
    // within the burst, confirms nothing there.
    void returnTwiceOnCloseRegisterClosesNothing()
    {
        m_scene->salesRoutes().withSales([](auto& sales) {
            sales.setOpenRegister(1, Json::parse(R"({"id":41,"branch_id":1,"status":"open"})"));
        });
        QVERIFY(open(true));
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->controller()->_sessionId() == 41, 20000);
        QPushButton* session = m_screen->sessionButton();
        QTRY_VERIFY(session->isEnabled());
        session->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(session->hasFocus());

        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"), QStringLiteral("Return"),
                         QStringLiteral("Return")}));
        QTest::qWait(500);
        pemu::SalesAmountDialog* dialog = nullptr;
        for (auto* shown : m_screen->window()->findChildren<pemu::SalesAmountDialog*>()) {
            if (shown->isVisible())
                dialog = shown;
        }
        QVERIFY(dialog != nullptr);
        QCOMPARE(m_scene->count("POST", "/sales/session/close"), std::size_t(0));
    }
};

QTEST_MAIN(TestScreenReaderKeys)
#include "screenreader_keys.moc"
