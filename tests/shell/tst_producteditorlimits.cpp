// The amount limit in the product editor, on the products screen against the stand-in server
// with window-system input: a price no till takes is refused under its field when Save is
// pressed, and nothing is kept on the device or sent; a stored price no till takes is not sent
// back as it came.
#include "core/api/RetailApi.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/SnackBar.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/catalog/widgets/CatalogListView.h"
#include "features/catalog/widgets/CatalogScreenParts.h"
#include "features/catalog/widgets/ProductCatalogScreen.h"
#include "features/catalog/widgets/ProductDetailsSheet.h"
#include "features/catalog/widgets/ProductEditorDialog.h"
#include "features/catalog/widgets/ProductEditorParts.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"
#include "support/WindowSystemInput.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace pemu;
using namespace std::chrono_literals;
namespace testinput = pemu::testinput;

namespace {

// Must match the editor's English message word for word, with the limit of 10^12 written out.
const QString kTooLarge = QStringLiteral("Enter a price no larger than 1000000000000");

// The products screen, online, in a shown and active window.
struct Scene {
    explicit Scene(ProductCatalogInputs inputs)
    {
        window.resize(1000, 760);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // No upload but the one that follows a save.
        ProductCatalogTimings timings;
        // An hour is far beyond the 20-second waits below, so no timed upload falls into a test
        // and the counts of 0 and 1 sync requests can be tied to Save.
        timings.upload = 1h;
        timings.firstUpload = 1h;
        screen = new ProductCatalogScreen(std::move(inputs), timings, Clock::system(), &window);
        layout->addWidget(screen);
        window.show();
        // Keys sent through the window system reach the focused field of the active window, so
        // showing the window alone is not enough.
        window.activateWindow();
    }

    ProductCatalogController& controller() { return *screen->controller(); }
    // The list must also be non-empty, since a screen that has not begun to load is neither
    // loading nor syncing.
    bool settled() { return !controller().loading() && !controller().syncing() && !controller().products().empty(); }
    // The native window exists once the widget has been shown, which the constructor does.
    QWindow* handle() { return window.windowHandle(); }

    QWidget window;
    QPointer<ProductCatalogScreen> screen;
};

// Waits up to 20 seconds for an editor under the window to be visible. The outcome of the wait is
// dropped: if no editor appeared the result is null, so callers check it.
ProductEditorDialog* openEditor(QWidget& window)
{
    ProductEditorDialog* editor = nullptr;
    (void)QTest::qWaitFor([&] { return (editor = window.findChild<ProductEditorDialog*>()) != nullptr && editor->isVisible(); },
                          20000);
    return editor;
}

void tab(QWindow* window) { testinput::key(window, Qt::Key_Tab); }

}  // namespace

class ProductEditorLimitsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::FakePlatform> m_platform;
    std::unique_ptr<test::DevServerFixture> m_server;

    // User, company and branch are all 1, the same three ids that saved() and the later saveSync
    // call use; with other ids the tests would look at another snapshot.
    ProductCatalogInputs inputs() const
    {
        ProductCatalogInputs in;
        in.language = PemuLanguage::english;
        in.accessToken = m_server->tokenFor(1);
        in.userId = 1;
        in.companyId = 1;
        in.branchId = 1;
        in.canView = true;
        in.canManage = true;
        return in;
    }

    // The server's own log of sync uploads, which shows what really went out whatever the screen
    // says.
    std::vector<devserver::LoggedRequest> syncRequests() const
    {
        return m_server->requests("POST", "/catalog/products/sync");
    }

    // Reads through a store of its own, so it sees what was written to the device and not what the
    // screen holds in memory.
    static CatalogSnapshot saved() { return test::awaitTask(RetailCatalogStore().readSnapshot(1, 1, 1)); }

    // Nothing of the editor's values kept or sent: no waiting change, no product of that name.
    void nothingKept(Scene& scene, const std::string& name)
    {
        const CatalogSnapshot snapshot = saved();
        QCOMPARE(snapshot.pendingOperations().size(), std::size_t(0));
        for (const Json& product : snapshot.data())
            QVERIFY(product.value("name", Json()) != Json(name));
        for (const Json& product : scene.controller().products())
            QVERIFY(product.value("name", Json()) != Json(name));
        QCOMPARE(syncRequests().size(), std::size_t(0));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so every row starts with a
    // new server and an empty request log. The API defaults are set before a test builds its
    // screen, because they carry this server's address.
    void init()
    {
        m_platform = std::make_unique<test::FakePlatform>();
        devserver::DevServerOptions options;
        options.products = 20;
        m_server = std::make_unique<test::DevServerFixture>(options);
        RetailApiOptions api;
        api.apiBase = m_server->apiBase();
        api.retrySecond = 1ms;
        RetailApi::setDefaultOptionsForTesting(api);
        SnackBar::setDisplayDuration(60s);
    }

    void cleanup()
    {
        // The defaults are shared by the process, so they are put back before the server they
        // point to goes. Server and platform then go in the reverse order of init.
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
        m_server.reset();
        m_platform.reset();
    }

    // A new product typed in: a price up to 10^12 is kept and sent; above it, whichever price
    // field holds it, the field says so and nothing is kept or sent.
    void aNewProductsPricesAreHeldToTheLimit_data()
    {
        QTest::addColumn<QString>("field");  // "cost", "sale" or "unit"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("kept");
        // The limit itself is allowed: 10^12 is kept and one more is refused, which pins the exact
        // edge.
        QTest::newRow("sale price 10^12") << "sale" << "1000000000000" << true;
        QTest::newRow("sale price 10^12 + 1") << "sale" << "1000000000001" << false;
        QTest::newRow("sale price 10^13") << "sale" << "10000000000000" << false;
        QTest::newRow("cost price 10^12 + 1") << "cost" << "1000000000001" << false;
        QTest::newRow("unit price 10^12") << "unit" << "1000000000000" << true;
        QTest::newRow("unit price 10^13") << "unit" << "10000000000000" << false;
    }

    void aNewProductsPricesAreHeldToTheLimit()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, kept);
        Scene scene(inputs());
        QVERIFY(QTest::qWaitForWindowActive(&scene.window));
        QTRY_VERIFY_WITH_TIMEOUT(scene.settled(), 20000);
        QWindow* window = scene.handle();

        testinput::clickCentre(scene.screen->addButton());
        // Turns null once the dialog is deleted, which is how a successful save is recognised
        // further down.
        const QPointer<ProductEditorDialog> editor = openEditor(scene.window);
        QVERIFY(editor);
        QVERIFY(editor->nameField()->edit()->hasFocus());
        testinput::type(window, QStringLiteral("Syrup"));
        // The Tab order is part of what is tested: name, code, barcode, base unit, cost, sale
        // price. A field added in between would send the texts to the wrong places, and the focus
        // checks would catch it.
        tab(window);
        testinput::type(window, QStringLiteral("SYR1"));
        tab(window);  // barcode
        tab(window);  // base unit
        tab(window);
        QVERIFY(editor->costField()->edit()->hasFocus());
        // In the other rows the cost keeps its valid starting value, so a single field is over the
        // limit.
        if (field == QLatin1String("cost"))
            testinput::type(window, typed);
        tab(window);
        QVERIFY(editor->priceField()->edit()->hasFocus());
        // Rows about another field get an ordinary 2500 here, so an error can come from the field
        // under test alone.
        testinput::type(window, field == QLatin1String("sale") ? typed : QStringLiteral("2500"));
        EditorField* priced = field == QLatin1String("cost") ? editor->costField() : editor->priceField();
        if (field == QLatin1String("unit")) {
            testinput::clickCentre(editor->addUnitButton());
            UnitCard* card = editor->unitCards().front();
            // Adding a unit puts the focus into its name; two Tabs then lead over the factor to
            // the price.
            QVERIFY(card->nameField()->edit()->hasFocus());
            testinput::type(window, QStringLiteral("Box"));
            tab(window);
            testinput::type(window, QStringLiteral("10"));
            tab(window);
            QVERIFY(card->priceField()->edit()->hasFocus());
            testinput::type(window, typed);
            priced = card->priceField();
        }
        // The typed digits must have replaced the starting 0 and not been added to it, or a
        // different number would be tested.
        QCOMPARE(priced->text(), typed);
        testinput::clickCentre(editor->saveButton());

        if (!kept) {
            QVERIFY(editor && editor->isVisible());
            QCOMPARE(priced->error(), kTooLarge);
            // The click on Save was made elsewhere in the form, so the focus must have been
            // brought back to the refused field.
            QVERIFY(priced->edit()->hasFocus());
            nothingKept(scene, "Syrup");
            return;
        }
        QTRY_VERIFY(!editor);
        // Both conditions are needed: the request is logged when it arrives, but the waiting
        // change leaves the device after the answer has been dealt with.
        QTRY_VERIFY_WITH_TIMEOUT(syncRequests().size() == 1 && saved().pendingOperations().empty(), 20000);
        const Json data = Json::parse(syncRequests().front().body)["operations"][0]["data"];
        // A unit's price travels inside extra_units, the product's price directly in the data.
        const Json price = field == QLatin1String("unit") ? data["extra_units"][0]["sale_price"] : data["sale_price"];
        // Compared as text, so the amount must go out as a plain decimal number, neither quoted
        // nor in exponent form.
        QCOMPARE(price.dump(), std::string("1000000000000.0"));
        // The server applied it: its product, with a server id, is in the list.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(scene.controller().products().begin(), scene.controller().products().end(),
                                             [](const Json& p) { return p.value("name", Json()) == Json("Syrup")
                                                                        && p["id"].get<long long>() > 0; }),
                                 20000);
    }

    // A stored sale price no till takes (1e308 from the server) opens as it is stored, and Save
    // refuses it until it is corrected; then the corrected price goes out and is applied.
    void aStoredPriceNoTillTakesIsNotSentBack()
    {
        {
            // Runs the screen once so that the catalogue is downloaded and stored. It is closed
            // before the snapshot is changed, so it cannot write over the change.
            Scene first(inputs());
            QTRY_VERIFY_WITH_TIMEOUT(first.settled(), 20000);
        }
        // The first product as the server might have sent it, priced beyond any till.
        const CatalogSnapshot downloaded = saved();
        Json product = downloaded.data().front();
        product["sale_price"] = 1e308;
        for (Json& unit : product["units"]) {
            // The editor takes its price from the default unit before the product, so changing the
            // product alone would leave the field at the normal price.
            if (unit.value("is_default", false))
                unit["sale_price"] = 1e308;
        }
        const long long id = product["id"].get<long long>();
        // Stores the altered product on the device while the server keeps its own copy, so the
        // second screen opens with a price the server never sent.
        test::awaitTask(RetailCatalogStore().saveSync(1, 1, 1, false, Json::array({product}), downloaded.syncedAt()));

        Scene scene(inputs());
        QVERIFY(QTest::qWaitForWindowActive(&scene.window));
        QTRY_VERIFY_WITH_TIMEOUT(scene.settled(), 20000);
        int row = 0;
        // The row is looked up by id, as the list's order need not be the stored one. The loop
        // ends at the match, so the product has to be in the list.
        while (scene.screen->listModel()->productAt(row)["id"] != Json(id))
            ++row;
        CatalogListView* list = scene.screen->listView();
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // list around it.
        testinput::click(list->viewport(), list->visualRect(scene.screen->listModel()->index(row)).center());
        BottomSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = scene.window.findChild<BottomSheet*>()) != nullptr);
        // Waits until the panel's lower edge meets the sheet's; a click while it still slides
        // could miss the button.
        QTRY_COMPARE(sheet->panel()->y() + sheet->panel()->height(), sheet->height());
        auto* details = qobject_cast<ProductDetailsView*>(sheet->content());
        QVERIFY(details && details->editButton());
        testinput::clickCentre(details->editButton());
        const QPointer<ProductEditorDialog> editor = openEditor(scene.window);
        QVERIFY(editor);
        // 1e308 is finite and passes the number check, so the refusal after Save comes from the
        // limit alone.
        QCOMPARE(editor->priceField()->text(), QStringLiteral("1e+308"));

        testinput::clickCentre(editor->saveButton());
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->priceField()->error(), kTooLarge);
        QVERIFY(editor->priceField()->edit()->hasFocus());
        // The refused Save must leave no trace, which also makes the count of 1 after the
        // correction meaningful.
        QCOMPARE(saved().pendingOperations().size(), std::size_t(0));
        QCOMPARE(syncRequests().size(), std::size_t(0));

        // Corrected: every key of the field replaced by the new price.
        testinput::key(scene.handle(), Qt::Key_A, QString(), 200, Qt::ControlModifier);
        // Select-all came just before, so the first digit replaces the old text; the focus left
        // there by the refused Save makes both reach the price field.
        testinput::type(scene.handle(), QStringLiteral("2500"));
        testinput::clickCentre(editor->saveButton());
        QTRY_VERIFY(!editor);
        QTRY_VERIFY_WITH_TIMEOUT(syncRequests().size() == 1 && saved().pendingOperations().empty(), 20000);
        const Json operation = Json::parse(syncRequests().front().body)["operations"][0];
        // The change must name the existing product, not create a second one.
        QCOMPARE(operation["product_id"], Json(id));
        QCOMPARE(operation["data"]["sale_price"].dump(), std::string("2500.0"));
        // The request alone does not prove that the price was taken over, so the screen's list has
        // to show 2500 under the same id.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(scene.controller().products().begin(), scene.controller().products().end(),
                                             [id](const Json& p) { return p["id"] == Json(id) && p["sale_price"] == Json(2500.0); }),
                                 20000);
    }
};

QTEST_MAIN(ProductEditorLimitsTest)
#include "tst_producteditorlimits.moc"
