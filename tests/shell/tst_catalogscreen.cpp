// The catalog screen against the in-process stand-in server: download, search and filters,
// empty states, editing offline and uploading, the timers, the details sheet.
#include "core/api/RetailApi.h"
#include "core/util/NumberText.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/CappedScrollArea.h"
#include "core/widgets/ChipGroup.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/PemuFilterPanel.h"
#include "core/widgets/SnackBar.h"
#include "core/platform/PlatformServices.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/catalog/ProductChanges.h"
#include "devserver/CatalogRoutes.h"
#include "features/catalog/widgets/CatalogListView.h"
#include "features/catalog/widgets/CatalogScreenParts.h"
#include "features/catalog/widgets/CatalogStatusLine.h"
#include "features/catalog/widgets/ProductCatalogScreen.h"
#include "features/catalog/widgets/ProductDetailsSheet.h"
#include "features/catalog/widgets/ProductEditorDialog.h"
#include "features/catalog/widgets/ProductEditorParts.h"
#include "features/catalog/widgets/ProductTileDelegate.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/catalog/widgets/CatalogTexts.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"
#include "support/WindowSystemInput.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <ctime>
#include <set>

using namespace pemu;
using namespace std::chrono_literals;

// Makes the language storable in a QVariant, which is how QTest::addColumn and QFETCH carry the
// language column of the data-driven tests. The macro has to stand at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(PemuLanguage)

namespace {

// The size of the catalog the test server is started with. Row counts and count labels are
// compared with it, and the fold test needs at least 19 products, because it searches for the
// codes PH-000010 to PH-000019.
constexpr int kProducts = 300;

// The catalog screen in a shown window.
struct Scene {
    // With show = false the screen is built but stays hidden, which timersRunOnlyWhileShown() uses
    // to prove that construction alone starts no requests.
    Scene(ProductCatalogInputs inputs, ProductCatalogTimings timings = {}, bool show = true)
    {
        // Wider than the 720 pixels at which the screen leaves its compact layout, so tests that
        // do not resize the window see the wide one.
        window.resize(1000, 760);
        auto* layout = new QVBoxLayout(&window);
        // Without margins the screen is exactly as wide as the window, so resizing the window to
        // 719 or 720 tests the compact limit to the pixel.
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new ProductCatalogScreen(std::move(inputs), timings, Clock::system(), &window);
        layout->addWidget(screen);
        // QWidget::isVisible() is true only if the ancestors are shown too, so the visibility
        // checks in the tests depend on this.
        if (show)
            window.show();
    }

    ProductCatalogController& controller() { return *screen->controller(); }
    // Neither flag says whether products arrived or whether an upload is running. Tests that need
    // a list therefore also check that products() is not empty, and the upload test also checks
    // uploading().
    bool settled() { return !controller().loading() && !controller().syncing(); }
    QString status() { return screen->statusLine()->status().text; }

    // Owns the screen as its Qt parent; the QPointer below merely observes it. Destroying the
    // Scene therefore destroys the screen, which the tests use to end one session before they
    // start the next.
    QWidget window;
    QPointer<ProductCatalogScreen> screen;
};

// Whether a product with this name is in the screen's product list, and its record.
std::optional<Json> productNamed(ProductCatalogController& controller, const std::string& name)
{
    // The first match wins and is returned as a copy, so the result stays valid when the
    // controller later replaces its product list.
    for (const Json& product : controller.products()) {
        // value() with a null default lets a record without a name compare unequal instead of
        // throwing.
        if (product.value("name", Json()) == Json(name))
            return product;
    }
    return std::nullopt;
}

// Waits up to 30 seconds with the event loop running, because the dialog need not exist yet when
// the click that opens it returns. The lambda stores what it finds in editor, so a timeout returns
// null.
ProductEditorDialog* openEditor(QWidget& window)
{
    ProductEditorDialog* editor = nullptr;
    // A null editor fails the caller's own check.
    (void)QTest::qWaitFor([&] { return (editor = window.findChild<ProductEditorDialog*>()) != nullptr; }, 30000);
    return editor;
}

// Clears the field first, so that in an editor opened on an existing product the text replaces the
// old value instead of joining it. Key clicks then take the path of real typing through the line
// edit's event handling.
void type(EditorField* field, const QString& text)
{
    field->edit()->clear();
    QTest::keyClicks(field->edit(), text);
}

}  // namespace

// Qt Test calls init() and cleanup() around each test function and each of its data rows, so each
// starts with a new platform and server. A test that needs a saved catalog makes one itself, with
// downloadOnce() or by writing to RetailCatalogStore, and then opens a Scene that reads it.
// Network behaviour is checked by counting the requests the server received.
class CatalogScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::FakePlatform> m_platform;
    // Declared after m_platform, so it is also destroyed before it, in the same order as in
    // cleanup().
    std::unique_ptr<test::DevServerFixture> m_server;
    // Owned by the server, so it dangles from cleanup() until the next init() sets it again.
    devserver::CatalogRoutes* m_routes = nullptr;
    QString m_token;

    // User, company and branch are 1 for every caller unless it changes them. The saved catalog is
    // kept per such triple (its file is named u1_c1_b1.json), so a second Scene in the same test
    // finds what the first one saved.
    ProductCatalogInputs inputs(bool offline = false, bool canManage = true) const
    {
        ProductCatalogInputs in;
        in.language = PemuLanguage::english;
        in.accessToken = m_token;
        in.userId = 1;
        in.companyId = 1;
        in.branchId = 1;
        in.offline = offline;
        in.canView = true;
        in.canManage = canManage;
        return in;
    }

    // Counts since init() started the server. Tests that download first take a baseline and
    // compare with that instead of with zero.
    std::size_t requests(const char* method, const char* path) const { return m_server->requests(method, path).size(); }

    // Downloads the branch catalog once, so that a later screen finds it on the device.
    void downloadOnce()
    {
        // The Scene ends with this function, leaving its saved copy on the device and no screen
        // running beside the one the test opens next.
        Scene scene(inputs());
        // Both halves are needed: a controller can be settled with no products at all, as the
        // offline part of emptyStates() shows. On a timeout the macro returns from this helper,
        // not from the test that called it.
        QTRY_VERIFY_WITH_TIMEOUT(scene.settled() && !scene.controller().products().empty(), 20000);
    }

public:
    // QTEST_MAIN calls this static hook before it creates the application object, so it must be
    // public and the time zone is in place before the first conversion. Baghdad is three hours
    // ahead of UTC with no daylight saving in 2024, so the expected texts are the same on each
    // machine: 07:04 UTC reads 10:04.
    static void initMain()
    {
        qputenv("TZ", "Asia/Baghdad");
        // Makes the C library read TZ again after it was changed.
        tzset();
    }

private Q_SLOTS:
    // The order matters: the platform comes before the server, and the API options and token need
    // a running server. All of it has to be in place before a test builds its Scene.
    void init()
    {
        m_platform = std::make_unique<test::FakePlatform>();
        devserver::DevServerOptions options;
        options.products = kProducts;
        m_server = std::make_unique<test::DevServerFixture>(options);
        m_routes = m_server->server().module<devserver::CatalogRoutes>();
        // The server may already bring its catalog routes. Using that instance, and adding one
        // only if there is none, makes the faults set through m_routes reach the routes that
        // answer.
        if (m_routes == nullptr)
            m_routes = &m_server->server().addModule<devserver::CatalogRoutes>();
        RetailApiOptions api;
        api.apiBase = m_server->apiBase();
        api.retrySecond = 1ms;
        // The screen's inputs carry no server address, so the requests made inside it reach the
        // test server through these process-wide defaults. cleanup() takes them back.
        RetailApi::setDefaultOptionsForTesting(api);
        // The same user number as userId in inputs().
        m_token = m_server->tokenFor(1);
        // Long enough that a slow machine can still read a message before it disappears.
        // aLostChangesNoticeStaysUntilClosed() shortens it to 50 ms, and the next init() restores
        // it.
        SnackBar::setDisplayDuration(60s);
    }

    // Undoes init() in reverse. The API defaults go first because they hold the address of the
    // server destroyed next. It also runs after a failed test, so nothing carries over to the
    // following one.
    void cleanup()
    {
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
        m_server.reset();
        m_platform.reset();
    }

    // The denied text replaces the whole screen, and a screen without view permission must not ask
    // the server either.
    void withoutPermissionOnlyTheTextShows()
    {
        ProductCatalogInputs in = inputs();
        in.canView = false;
        Scene scene(in);
        QVERIFY(scene.screen->deniedLabel()->isVisible());
        QCOMPARE(scene.screen->deniedLabel()->text(), QStringLiteral("You do not have permission to view the product catalog."));
        QVERIFY(!scene.screen->searchField()->isVisible());
        QVERIFY(!scene.screen->listView()->isVisible());
        QVERIFY(!scene.controller().loading());
        // Gives a queued or timed download the chance to start, so that the zero below means more
        // than "not yet".
        QTest::qWait(100);
        QCOMPARE(requests("GET", "/catalog"), 0u);
    }

    void firstShowDownloadsAndLists()
    {
        Scene scene(inputs());
        // Accepts either sign of work in progress, so the test does not depend on which phase the
        // screen is in right after it is shown.
        QVERIFY(scene.screen->loadingSpinner()->isVisible() || scene.controller().syncing());
        QTRY_VERIFY_WITH_TIMEOUT(scene.settled() && !scene.controller().products().empty(), 20000);
        // The download may take several requests, and the list must hold the products of all of
        // them together.
        QCOMPARE(scene.controller().products().size(), std::size_t(kProducts));
        QVERIFY(scene.screen->listView()->isVisible());
        QCOMPARE(scene.screen->listModel()->rowCount(), kProducts);
        QCOMPARE(scene.screen->countLabel()->text(), QStringLiteral("%1 products").arg(kProducts));
        QCOMPARE(scene.status(), QStringLiteral("Catalog is saved on this device"));
        QVERIFY(scene.screen->statusLine()->status().lastUpdated.startsWith(QStringLiteral("Last updated: ")));
        QVERIFY(scene.screen->addButton()->isVisible());
        QVERIFY(scene.screen->syncChangesButton()->isVisible());
        QVERIFY(scene.screen->syncProductsButton()->isVisible());
        QVERIFY(!scene.screen->syncProductsButton()->isBusy());
        // A full download: no updated_since.
        const auto pages = m_server->requests("GET", "/catalog");
        QVERIFY(!pages.empty());
        // The first request is the telling one: with nothing saved on the device there is no
        // earlier state from which to ask for changes.
        QVERIFY(pages.front().query.find("updated_since") == std::string::npos);
    }

    // Reads the row count straight after the key event, without running the event loop in between.
    // A search that waited for a timer would leave all 300 rows in place and fail the check that
    // the fourth letter shows the clear action and a matching list.
    void searchRefiltersAtEveryKeystroke()
    {
        downloadOnce();
        Scene scene(inputs());
        QTRY_VERIFY(scene.settled() && !scene.controller().products().empty());
        QLineEdit* search = scene.screen->searchField();
        QVERIFY(!scene.screen->clearSearchAction()->isVisible());
        int previous = scene.screen->listModel()->rowCount();
        for (const QChar letter : QStringLiteral("amox")) {
            QTest::keyClick(search, letter.toLatin1());
            // No delay: the list already follows the text.
            const int now = scene.screen->listModel()->rowCount();
            // Each longer text can only narrow the list, since whatever contains "amo" also
            // contains "am".
            QVERIFY(now <= previous);
            previous = now;
        }
        // Without this an empty result would let the loop below pass without checking a single
        // row.
        QVERIFY(previous > 0);
        QVERIFY(scene.screen->clearSearchAction()->isVisible());
        for (int row = 0; row < scene.screen->listModel()->rowCount(); ++row) {
            const Json& product = scene.screen->listModel()->productAt(row);
            // Looks through the whole record, since a product may match by a field other than its
            // name, and in lower case, since the match ignores case.
            QVERIFY(QString::fromStdString(product.dump()).toLower().contains(QStringLiteral("amox")));
        }
        QCOMPARE(scene.screen->countLabel()->text(), QStringLiteral("%1 products").arg(previous));
        scene.screen->clearSearchAction()->trigger();
        QCOMPARE(search->text(), QString());
        QCOMPARE(scene.screen->listModel()->rowCount(), kProducts);
        QVERIFY(!scene.screen->clearSearchAction()->isVisible());
    }

    // Drives the panel through its own widgets and reads the result from filters() and the list
    // model. The steps build on each other: the category chosen first is still set when the chip
    // is tapped, so Clear filters has two filters to reset.
    void filtersPanelChipsAndClear()
    {
        downloadOnce();
        Scene scene(inputs());
        QTRY_VERIFY(scene.settled() && !scene.controller().products().empty());
        QVERIFY(!scene.screen->filterPanel()->isVisible());
        QVERIFY(!scene.screen->clearFiltersButton()->isVisible());
        scene.screen->filtersButton()->click();
        QVERIFY(scene.screen->filterPanel()->isVisible());
        QCOMPARE(scene.screen->filterPanel()->inputs().title, QStringLiteral("Filters"));
        QCOMPARE(scene.screen->filterPanel()->inputs().chipsLabel, std::optional<QString>(QStringLiteral("Quick filters")));

        // Category: "All" first, then the lookups; ids compared as text.
        QComboBox* categories = scene.screen->categoryField()->box();
        QCOMPARE(categories->itemText(0), QStringLiteral("All"));
        // One more than the lookups, for the "All" entry in front of them.
        QCOMPARE(std::size_t(categories->count()), scene.controller().categories().size() + 1);
        categories->setCurrentIndex(1);
        // setCurrentIndex() from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so the test emits it to stand in for one.
        Q_EMIT categories->activated(1);
        const std::string category = categories->itemData(1).toString().toStdString();
        QVERIFY(scene.screen->clearFiltersButton()->isVisible());
        // The id in the record may be a number while the box holds text, so both are compared as
        // text.
        for (int row = 0; row < scene.screen->listModel()->rowCount(); ++row)
            QCOMPARE(valueText(scene.screen->listModel()->productAt(row)["category_id"]), category);

        // Status: active, inactive, all.
        QComboBox* status = scene.screen->statusField()->box();
        QCOMPARE(status->itemText(0), QStringLiteral("Active"));
        QCOMPARE(status->itemText(1), QStringLiteral("Inactive"));
        QCOMPARE(status->itemText(2), QStringLiteral("All"));

        // Chips: one is always on; tapping the selected one keeps it.
        FilterChip* expired = scene.screen->quickChips()->chip(QStringLiteral("expired"));
        QCOMPARE(expired->text(), QStringLiteral("Expired"));
        expired->click();
        QCOMPARE(scene.screen->filters().quick, std::string("expired"));
        // The second click must not switch the chip off, because that would leave the group with
        // no selection.
        expired->click();
        QCOMPARE(scene.screen->filters().quick, std::string("expired"));
        QCOMPARE(scene.screen->quickChips()->selectedKey(), QStringLiteral("expired"));

        scene.screen->clearFiltersButton()->click();
        QVERIFY(!scene.screen->filters().any());
        QVERIFY(!scene.screen->clearFiltersButton()->isVisible());
        QCOMPARE(categories->currentIndex(), 0);
        // The status box has "All" last, at index 2, unlike the category box, which has it at 0.
        // Clearing goes to "All" in both, not to the first entry.
        QCOMPARE(status->currentIndex(), 2);
        QCOMPARE(scene.screen->quickChips()->selectedKey(), QStringLiteral("all"));
        QVERIFY(scene.screen->filterPanel()->isVisible());  // Clear filters leaves the panel open
        scene.screen->filtersButton()->click();
        QVERIFY(!scene.screen->filterPanel()->isVisible());
    }

    // Two kinds of empty list with different texts: no saved catalog at all, and a catalog in
    // which nothing matches. The inner block ends the offline screen before the download, so the
    // two do not run side by side.
    void emptyStates()
    {
        {
            // Nothing saved and offline: no download, no sync button, the same text with a search.
            Scene scene(inputs(true));
            QTRY_VERIFY(scene.settled());
            // With nothing saved, the text about the missing catalog must win over "No products
            // match your search", though a search is typed.
            QTest::keyClicks(scene.screen->searchField(), QStringLiteral("x"));
            QVERIFY(scene.screen->emptyView()->isVisible());
            QCOMPARE(scene.screen->emptyView()->message(),
                     QStringLiteral("No saved catalog for this branch. Connect to the internet and sync first."));
            // A sync cannot work offline, so neither the empty view nor the toolbar offers one.
            QVERIFY(!scene.screen->emptyView()->button()->isVisible());
            QVERIFY(!scene.screen->syncProductsButton()->isVisible());
            QCOMPARE(scene.screen->countLabel()->text(), QStringLiteral("0 products"));
            QCOMPARE(scene.status(), QStringLiteral("Using the copy saved on this device"));
            QVERIFY(scene.screen->statusLine()->status().lastUpdated.isEmpty());
        }
        // Checked before downloadOnce(), whose own requests would hide one made by the offline
        // screen.
        QCOMPARE(requests("GET", "/catalog"), 0u);
        downloadOnce();
        Scene scene(inputs());
        QTRY_VERIFY(scene.settled() && !scene.controller().products().empty());
        QTest::keyClicks(scene.screen->searchField(), QStringLiteral("no such product anywhere"));
        QVERIFY(scene.screen->emptyView()->isVisible());
        QCOMPARE(scene.screen->emptyView()->message(), QStringLiteral("No products match your search"));
        QVERIFY(scene.screen->emptyView()->button()->isVisible());
        QCOMPARE(scene.screen->emptyView()->button()->text(), QStringLiteral("Sync products"));
        QCOMPARE(scene.screen->countLabel()->text(), QStringLiteral("0 products"));
    }

    // Without manage permission the buttons that change the catalog go away, but a tap on a tile
    // still opens the details, without an edit button.
    void withoutManageTheDetailsStillOpen()
    {
        downloadOnce();
        Scene scene(inputs(false, false));
        QTRY_VERIFY(scene.settled() && !scene.controller().products().empty());
        QVERIFY(!scene.screen->addButton()->isVisible());
        QVERIFY(!scene.screen->syncChangesButton()->isVisible());
        CatalogListView* list = scene.screen->listView();
        // visualRect() is in viewport coordinates, so the click below goes to the viewport and not
        // to the list itself.
        const QRect first = list->visualRect(scene.screen->listModel()->index(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        BottomSheet* sheet = scene.window.findChild<BottomSheet*>();
        QVERIFY(sheet);
        auto* details = qobject_cast<ProductDetailsView*>(sheet->content());
        QVERIFY(details);
        // Here the button does not exist at all, so code that uses editButton() has to allow for
        // null.
        QVERIFY(!details->editButton());
        const std::string name = scene.screen->listModel()->productAt(0)["name"].get<std::string>();
        QVERIFY(details->shownTexts().contains(QString::fromStdString(name)));
    }

    // A price of 1e308 (no till sells at it) in the Products screen: the tile and the details
    // sheet say "No price", and the sheet, opened by a click on the tile, keeps its buttons in
    // view inside itself and the window, in each language.
    void aPriceNoTillTakesShowsNoPrice_data()
    {
        // One row per language, because text lengths and layout direction change the tile and the
        // sheet.
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("arabic") << PemuLanguage::arabic;
        QTest::newRow("english") << PemuLanguage::english;
        QTest::newRow("kurdish") << PemuLanguage::kurdish;
    }

    void aPriceNoTillTakesShowsNoPrice()
    {
        QFETCH(PemuLanguage, language);
        // The four products separate the cases: 1 has the huge price on itself and on its unit, 2
        // is priced normally, 3 has it on itself alone, and 4 on its unit alone.
        const Json products = Json::parse(R"([
            {"id":1,"name":"Huge price","code":"HP-1","barcode":"6260000000001","sale_price":1e308,"stock_quantity":5,
             "units":[{"id":3,"name":"Box","is_default":true,"sale_price":1e308,"factor":10}]},
            {"id":2,"name":"Fair price","sale_price":1500,"stock_quantity":5},
            {"id":3,"name":"Own price alone","sale_price":1e308,"stock_quantity":5,
             "units":[{"id":4,"name":"Box","factor":10,"sale_price":15000}]},
            {"id":4,"name":"One unit alone","sale_price":1500,"stock_quantity":5,
             "units":[{"id":5,"name":"Box","factor":10,"sale_price":1e308}]}])");
        RetailCatalogStore store;
        // Written straight to the device for user, company and branch 1, the ones in inputs(). The
        // Scene below is offline, so no download replaces these products.
        test::awaitTask(store.saveSync(1, 1, 1, true, products, Json()));
        ProductCatalogInputs in = inputs(true);
        in.language = language;
        Scene scene(in);
        QTRY_VERIFY_WITH_TIMEOUT(scene.settled() && scene.screen->listModel()->rowCount() == 4, 20000);
        const PemuStrings strings(language);
        // The list need not keep the order of the JSON, so the row is looked up by id. The loop
        // has no bound of its own; the wait for four rows above guarantees that product 1 is
        // there.
        int huge = 0;
        while (scene.screen->listModel()->productAt(huge)["id"] != Json(1))
            ++huge;

        // The tile, laid out as it is painted.
        CatalogListView* list = scene.screen->listView();
        auto* tiles = qobject_cast<ProductTileDelegate*>(list->itemDelegate());
        QVERIFY(tiles);
        const QRect row = list->visualRect(scene.screen->listModel()->index(huge));
        const ProductTileLayout tile = tiles->layout(tiles->tileRect(row), list->font(),
                                                     productTileTexts(scene.screen->listModel()->productAt(huge), strings),
                                                     false, QString());
        // A compact tile joins its facts in one line with a dot between them and puts the price
        // first, while a wide tile keeps the price in a field of its own. Direction marks are
        // removed so that only the words are compared.
        QCOMPARE(bidi::withoutMarks(tiles->isCompact() ? tile.compactLine.shown.section(QStringLiteral("  ·  "), 0, 0)
                                                       : tile.money.shown),
                 strings.zeroPrice());

        testinput::click(list->viewport(), row.center());
        BottomSheet* sheet = nullptr;
        // The sheet need not exist yet when the click returns, so the condition looks for it again
        // until it does.
        QTRY_VERIFY((sheet = scene.window.findChild<BottomSheet*>()) != nullptr);
        // The panel must rest on the sheet's lower edge before it is measured, otherwise the
        // rectangles below would describe a position on the way.
        QTRY_COMPARE(sheet->panel()->y() + sheet->panel()->height(), sheet->height());
        auto* details = qobject_cast<ProductDetailsView*>(sheet->content());
        QVERIFY(details);
        // Exactly one of the texts may say it, though both the product and its unit carry the huge
        // price.
        QVERIFY(details->shownTexts().filter(strings.zeroPrice()).size() == 1);
        // Moved into window coordinates, so that panel, buttons and window can be compared with
        // each other.
        const QRect panel = sheet->panel()->rect().translated(sheet->panel()->mapTo(&scene.window, QPoint()));
        QVERIFY(scene.window.rect().contains(panel));
        for (QPushButton* button : {details->editButton(), details->deactivateButton()}) {
            // The null test comes first because a details view may have no such button.
            QVERIFY(button && button->isVisible());
            QVERIFY(panel.contains(button->rect().translated(button->mapTo(&scene.window, QPoint()))));
        }

        // The "No price" filter lists it with the products priced 0, and so each product whose own
        // price alone, or one unit's price alone, no till takes.
        sheet->dismiss();
        scene.screen->setQuickFilter(QStringLiteral("zero_price"));
        // Three of four: only product 2, at 1500, has a price that a till takes both on itself and
        // on its units.
        QTRY_COMPARE(scene.screen->listModel()->rowCount(), 3);
        // A set, because the order of the rows does not matter here.
        std::set<long long> listed;
        for (int row = 0; row < 3; ++row)
            listed.insert(scene.screen->listModel()->productAt(row)["id"].get<long long>());
        QCOMPARE(listed, (std::set<long long>{1, 3, 4}));
    }

    // Follows two changes from the device to the server: a product created offline and a server
    // product renamed offline, both kept in the local queue, then sent together once the same
    // screen goes online.
    void editOfflineThenUpload()
    {
        downloadOnce();
        // The requests of downloadOnce() are counted already, so the offline check below compares
        // with this number and not with zero.
        const std::size_t pagesBefore = requests("GET", "/catalog");
        Scene scene(inputs(true));
        QTRY_VERIFY(scene.settled() && !scene.controller().products().empty());
        QCOMPARE(scene.status(), QStringLiteral("Using the copy saved on this device"));

        // A new product, made offline.
        scene.screen->addButton()->click();
        ProductEditorDialog* editor = openEditor(scene.window);
        QVERIFY(editor);
        QCOMPARE(editor->title(), QStringLiteral("Add product"));
        type(editor->nameField(), QStringLiteral("Offline Syrup"));
        type(editor->codeField(), QStringLiteral("OFF-1"));
        type(editor->priceField(), QStringLiteral("2500"));
        editor->saveButton()->click();
        // Saving finishes after the click returns, so the product is awaited rather than looked up
        // once.
        QTRY_VERIFY(productNamed(scene.controller(), "Offline Syrup"));
        QTRY_VERIFY(SnackBar::current());
        QCOMPARE(SnackBar::current()->text(),
                 QStringLiteral("Saved on this device. It will sync now or when the connection returns."));
        const Json created = *productNamed(scene.controller(), "Offline Syrup");
        // A product made on the device has a negative id until the server gives it a real one, and
        // local_pending marks it as waiting for upload.
        QVERIFY(created["id"].get<long long>() < 0);
        QCOMPARE(created["local_pending"], Json(true));

        // An edit of a server product, through its details sheet.
        const Json target = scene.controller().products()[5];
        // A copy, since saving changes the controller's list while the test is still using this
        // record.
        scene.screen->showDetails(target);
        BottomSheet* sheet = scene.window.findChild<BottomSheet*>();
        auto* details = qobject_cast<ProductDetailsView*>(sheet->content());
        QVERIFY(details && details->editButton());
        details->editButton()->click();
        editor = openEditor(scene.window);
        QVERIFY(editor);
        // Also tells this editor from the one used above, whose title was "Add product".
        QCOMPARE(editor->title(), QStringLiteral("Edit product"));
        type(editor->nameField(), QStringLiteral("Renamed offline"));
        editor->saveButton()->click();
        QTRY_VERIFY(productNamed(scene.controller(), "Renamed offline"));

        // Offline: nothing went out.
        QTest::qWait(50);
        QCOMPARE(requests("POST", "/catalog/products/sync"), 0u);
        QCOMPARE(requests("GET", "/catalog"), pagesBefore);

        // Back online: download and upload both start; the server's copies replace the device's.
        ProductCatalogInputs online = inputs(false);
        scene.screen->setInputs(online);
        // The order of the two waits matters. Before the upload starts uploading() is false as
        // well, so the second wait alone could pass at once.
        QTRY_VERIFY_WITH_TIMEOUT(requests("POST", "/catalog/products/sync") >= 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!scene.controller().uploading() && scene.settled(), 20000);
        // The first upload must carry both changes, in the order they were made: the create, then
        // the update.
        const Json body = Json::parse(m_server->requests("POST", "/catalog/products/sync").front().body);
        QCOMPARE(body["operations"].size(), 2u);
        QCOMPARE(body["operations"][0]["action"], Json("create"));
        QCOMPARE(body["operations"][1]["action"], Json("update"));
        // The name alone proves nothing, because the local copy has it too. A positive id shows
        // that the server's record has taken its place.
        QTRY_VERIFY(productNamed(scene.controller(), "Offline Syrup")
                    && (*productNamed(scene.controller(), "Offline Syrup"))["id"].get<long long>() > 0);
        const Json uploaded = *productNamed(scene.controller(), "Offline Syrup");
        QVERIFY(!uploaded.contains("local_pending"));
        QVERIFY(productNamed(scene.controller(), "Renamed offline"));
        QCOMPARE(scene.status(), QStringLiteral("Catalog is saved on this device"));
    }

    // Counts requests in three states: a screen that was never shown, a shown one, and one already
    // destroyed. An operation that stays in the queue gives every upload pass something to send.
    void timersRunOnlyWhileShown()
    {
        downloadOnce();
        // Every upload pass finds the operation still waiting: the server leaves out its result.
        for (int n = 1; n <= 100; ++n)
            m_routes->addSyncFault(n, devserver::CatalogRoutes::SyncFault::DropLastResult);
        {
            // Offline, so the new product stays queued on the device. Its Scene ends with the
            // block, leaving the queue to the screens opened below.
            Scene offline(inputs(true));
            QTRY_VERIFY(offline.settled() && !offline.controller().products().empty());
            offline.screen->addButton()->click();
            ProductEditorDialog* editor = openEditor(offline.window);
            QVERIFY(editor);
            type(editor->nameField(), QStringLiteral("Waiting"));
            type(editor->codeField(), QStringLiteral("W-1"));
            editor->saveButton()->click();
            QTRY_VERIFY(productNamed(offline.controller(), "Waiting"));
        }

        // Intervals short enough for several rounds of both timers to fit into the test.
        ProductCatalogTimings timings;
        timings.download = 400ms;
        timings.upload = 150ms;
        timings.firstUpload = 40ms;
        auto hidden = std::make_unique<Scene>(inputs(), timings, false);
        // Well past the 40 ms of the first upload and the 150 ms between uploads, so timers
        // running in a hidden screen would have sent something.
        QTest::qWait(300);
        QCOMPARE(requests("POST", "/catalog/products/sync"), 0u);  // never shown: nothing runs
        hidden.reset();

        // Taken after the hidden screen has gone and before the shown one starts.
        const std::size_t pagesBefore = requests("GET", "/catalog");
        auto scene = std::make_unique<Scene>(inputs(), timings);
        QTRY_VERIFY(scene->settled());
        // Three uploads show that the timer repeats; one upload at the start would stop at 1.
        QTRY_VERIFY_WITH_TIMEOUT(requests("POST", "/catalog/products/sync") >= 3, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(requests("GET", "/catalog") >= pagesBefore + 2, 5000);
        scene.reset();
        QTest::qWait(2000);  // a request already on its way may still arrive, late on a busy machine
        const std::size_t uploads = requests("POST", "/catalog/products/sync");
        const std::size_t pages = requests("GET", "/catalog");
        // Longer than one download interval (400 ms) and than four upload intervals (600 ms), so a
        // timer that outlived the screen would show in the counts.
        QTest::qWait(700);
        QCOMPARE(requests("POST", "/catalog/products/sync"), uploads);
        QCOMPARE(requests("GET", "/catalog"), pages);
    }

    // The rows go down the order of precedence. Each of the first ones also sets the flags of
    // lower ranks, so it shows which one wins: the first is offline and syncing with products, and
    // still shows the message.
    void statusLine_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<bool>("hasProducts");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        // An empty text stands for "no message" and becomes std::nullopt in the test.
        const QString none;
        QTest::newRow("a message comes first") << true << true << true << "Rejected" << "Rejected"
                                               << int(CatalogStatusTone::message);
        QTest::newRow("then a running download") << true << true << true << none << "Updating catalog…"
                                                 << int(CatalogStatusTone::offline);
        QTest::newRow("then offline") << true << false << true << none << "Using the copy saved on this device"
                                      << int(CatalogStatusTone::offline);
        QTest::newRow("then a saved catalog") << false << false << true << none << "Catalog is saved on this device"
                                              << int(CatalogStatusTone::online);
        QTest::newRow("else nothing saved")
            << false << false << false << none
            << "No saved catalog for this branch. Connect to the internet and sync first." << int(CatalogStatusTone::online);
    }

    void statusLine()
    {
        QFETCH(bool, offline);
        QFETCH(bool, syncing);
        QFETCH(bool, hasProducts);
        QFETCH(QString, message);
        QFETCH(QString, text);
        QFETCH(int, tone);
        // Calls the function directly, without a screen or server, so each combination of flags
        // can be set, even offline together with a running download.
        const CatalogStatus status =
            catalogStatus(PemuLanguage::english, offline, syncing, hasProducts,
                          message.isEmpty() ? std::nullopt : std::optional<QString>(message), Json("2024-03-05T07:04:00Z"));
        QCOMPARE(status.text, text);
        QCOMPARE(int(status.tone), tone);
        // Offline hides the time, whatever the text says. Otherwise 07:04 UTC appears as 10:04, in
        // the time zone set by initMain().
        QCOMPARE(status.lastUpdated, offline ? QString() : QStringLiteral("Last updated: 2024-03-05 10:04"));
    }

    void lastUpdatedTime_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The seconds are dropped, not rounded: 07:04:59 UTC gives 10:04.
        QTest::newRow("UTC to local time, no seconds") << "2024-03-05T07:04:59.123456Z" << "Last updated: 2024-03-05 10:04";
        // 23:30 at +01:00 is 22:30 UTC, and three hours on it is 01:30 of the next day, so the
        // date has to move along with the hour.
        QTest::newRow("with a zone") << "2024-03-05T23:30:00+01:00" << "Last updated: 2024-03-06 01:30";
        QTest::newRow("not a time: unchanged") << "yesterday" << "Last updated: yesterday";
        // The empty columns are a marker: the test recognises them and makes the Arabic checks
        // itself, without comparing shown.
        QTest::newRow("Arabic label") << "" << "";
    }

    void lastUpdatedTime()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        if (stored.isEmpty()) {
            const CatalogStatus arabic = catalogStatus(PemuLanguage::arabic, false, false, true, std::nullopt,
                                                       Json("2024-03-05T07:04:00Z"));
            QCOMPARE(arabic.lastUpdated, QStringLiteral("آخر تحديث: 2024-03-05 10:04"));
            // No stored time gives an empty text, not a label with nothing after it.
            QVERIFY(catalogStatus(PemuLanguage::arabic, false, false, true, std::nullopt, Json()).lastUpdated.isEmpty());
            return;
        }
        QCOMPARE(catalogStatus(PemuLanguage::english, false, false, true, std::nullopt, Json(stored.toStdString())).lastUpdated,
                 shown);
    }

    // The compact layout ends between 719 and 720 pixels. Resizing takes effect through the event
    // loop, so the first check after each resize waits, and the ones after it can read at once.
    void layoutFollowsTheScreensWidth()
    {
        Scene scene(inputs(true));
        scene.window.resize(719, 600);
        QTRY_VERIFY(scene.screen->isCompact());
        QVERIFY(scene.screen->tileDelegate()->isCompact());
        QCOMPARE(scene.screen->titleLabel()->font().pixelSize(), 23);
        scene.window.resize(720, 600);
        QTRY_VERIFY(!scene.screen->isCompact());
        QCOMPARE(scene.screen->titleLabel()->font().pixelSize(), 28);
        // Far wider than the limit, so the top block must stop growing at its maximum width
        // instead of following the window.
        scene.window.resize(2400, 600);
        QTRY_COMPARE(scene.screen->topBlock()->width(), ProductCatalogScreen::kMaximumContentWidth);
    }

    // A short window (800 wide; 600 or less once the workspace's bars take their share): the
    // top block scrolls inside itself, so each drop-down and chip of the open panel can be
    // brought into view, and the list keeps room below it.
    void everyFilterControlIsReachableOnAShortWindow_data()
    {
        // Different heights and languages, since both change how much of the open panel fits at
        // once.
        QTest::addColumn<int>("height");
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("600, Arabic") << 600 << PemuLanguage::arabic;
        QTest::newRow("440, Kurdish") << 440 << PemuLanguage::kurdish;
        QTest::newRow("440, English") << 440 << PemuLanguage::english;
    }

    void everyFilterControlIsReachableOnAShortWindow()
    {
        QFETCH(int, height);
        QFETCH(PemuLanguage, language);
        PemuTheme::light().applyToApplication();
        ProductCatalogInputs in = inputs(true);
        in.language = language;
        Scene scene(in);
        scene.window.resize(800, height);
        // The panel starts closed, and its controls can be reached only while it is open.
        scene.screen->toggleFilters();
        QVERIFY(scene.screen->filterPanel()->isVisible());
        CappedScrollArea* top = scene.screen->topScroll();
        QTRY_VERIFY(top->verticalScrollBar()->maximum() > 0);  // the top block scrolls
        // The open panel must not push the list out: at least 150 pixels stay for it even in the
        // 440 pixel window.
        QVERIFY(scene.screen->listView()->parentWidget()->height() >= 150);

        QList<QWidget*> controls{scene.screen->categoryField()->box(), scene.screen->supplierField()->box(),
                                 scene.screen->statusField()->box()};
        controls += scene.screen->quickChips()->chips();
        // Three drop-downs and seven quick chips. A chip added to the screen changes this number,
        // which also shows that the loop covers the chips.
        QCOMPARE(controls.size(), 10);
        const QRect screenArea = scene.screen->rect();
        for (QWidget* control : controls) {
            top->ensureWidgetVisible(control, 0, 0);
            // Where the control stands inside the viewport after scrolling. The whole rectangle
            // must fit, so a control that is cut off fails too, and the message gives its position
            // and the sizes around it.
            const QRect shown(control->mapTo(top->viewport(), QPoint(0, 0)), control->size());
            QVERIFY2(top->viewport()->rect().contains(shown),
                     qPrintable(QStringLiteral("%1: %2,%3 %4x%5 in %6x%7 (area %8, content %9)")
                                    .arg(controls.indexOf(control))
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(shown.width())
                                    .arg(shown.height())
                                    .arg(top->viewport()->width())
                                    .arg(top->viewport()->height())
                                    .arg(top->height())
                                    .arg(top->widget()->height())));
            // The viewport itself could reach past the screen's edge, so the control is checked
            // against the screen as well.
            const QRect onScreen(control->mapTo(scene.screen, QPoint(0, 0)), control->size());
            QVERIFY(screenArea.contains(onScreen));
        }
    }

    // The wheel turned down over a long list folds the top block away by as much as the list has
    // moved, until the list has the whole height; turned back up to the list's top, the block
    // returns whole. A list too short to scroll past twice the block's height leaves it in place.
    void theTopBlockFoldsAwayWhileTheListScrolls()
    {
        downloadOnce();
        Scene scene(inputs(true));
        scene.window.resize(1000, 720);
        // The wheel turns below go to a window that has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
        QTRY_VERIFY(scene.settled() && scene.screen->listModel()->rowCount() == kProducts);
        CappedScrollArea* top = scene.screen->topScroll();
        CatalogListView* list = scene.screen->listView();
        QScrollBar* bar = list->verticalScrollBar();
        QTRY_VERIFY(top->height() > 100 && bar->maximum() > 0);
        // The two heights with nothing folded. Their sum stays the same throughout the test: what
        // the block gives up, the list gains.
        const int whole = top->height();
        const int listHeight = list->height();
        QCOMPARE(top->collapsedBy(), 0);

        // One notch down: the block gives up what the list moved, and the list takes it.
        testinput::wheelOver(list->viewport());
        QTRY_VERIFY(bar->value() > 0);
        // One notch must move less than the block's height. Folding stops at that height, so a
        // longer step would break the equality below.
        QVERIFY(bar->value() < whole);
        QCOMPARE(top->collapsedBy(), bar->value());
        QCOMPARE(top->height(), whole - bar->value());
        // The list gets its new height from a later layout pass, so this one is awaited.
        QTRY_COMPARE(list->height(), listHeight + top->collapsedBy());

        // On down until the block has gone; the list stands where the block stood.
        for (int turn = 0; turn < 40 && top->height() > 0; ++turn)
            testinput::wheelOver(list->viewport());
        // The loop above stops at 40 turns, so a block that does not fold fails here instead of
        // hanging the test.
        QCOMPARE(top->height(), 0);
        QCOMPARE(top->collapsedBy(), whole);
        QTRY_COMPARE(list->height(), listHeight + whole);
        // Compared in window coordinates, because the two widgets need not share a parent.
        QCOMPARE(list->mapTo(&scene.window, QPoint()).y(), top->mapTo(&scene.window, QPoint()).y());
        const int deep = bar->value();
        testinput::wheelOver(list->viewport());
        QTRY_VERIFY(bar->value() > deep);
        QCOMPARE(top->height(), 0);  // folded it stays, deeper down

        // Back up to the top: the block returns whole, and the list to its own height.
        for (int turn = 0; turn < 200 && bar->value() > 0; ++turn)
            testinput::wheelOver(list->viewport(), +3);
        // The upward loop is bounded too, so a list that sticks on the way fails here.
        QCOMPARE(bar->value(), 0);
        QCOMPARE(top->collapsedBy(), 0);
        QCOMPARE(top->height(), whole);
        QTRY_COMPARE(list->height(), listHeight);

        // Ten products (codes PH-000010 to PH-000019): the list scrolls, but by less than twice
        // the block's height, so the block stays whole to the list's end.
        scene.screen->setSearchText(QStringLiteral("PH-00001"));
        QTRY_COMPARE(scene.screen->listModel()->rowCount(), 10);
        QTRY_VERIFY(bar->maximum() > 0);
        // States the condition the last part rests on; the number is printed if another font or
        // height breaks it.
        QVERIFY2(bar->maximum() < 2 * whole, qPrintable(QString::number(bar->maximum())));
        for (int turn = 0; turn < 40 && bar->value() < bar->maximum(); ++turn)
            testinput::wheelOver(list->viewport());
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(top->collapsedBy(), 0);
        QCOMPARE(top->height(), whole);
    }

    // Sets a search text, a quick filter and the open panel, then changes the language alone. The
    // three must survive while the labels and the layout direction change.
    void languageChangeKeepsTheState()
    {
        downloadOnce();
        Scene scene(inputs());
        QTRY_VERIFY(scene.settled() && !scene.controller().products().empty());
        QTest::keyClicks(scene.screen->searchField(), QStringLiteral("vit"));
        scene.screen->setQuickFilter(QStringLiteral("low_stock"));
        scene.screen->toggleFilters();
        // A copy of the visible rows from before the switch, to compare with those after it.
        const std::vector<int> shown = scene.screen->visibleRows();
        scene.screen->applyLanguage(PemuLanguage::kurdish);
        QCOMPARE(scene.screen->searchField()->text(), QStringLiteral("vit"));
        QCOMPARE(scene.screen->visibleRows(), shown);
        QVERIFY(scene.screen->showFilters());
        QCOMPARE(scene.screen->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(scene.screen->titleLabel()->text(), QStringLiteral("بەرهەمەکان"));
        QCOMPARE(scene.screen->countLabel()->text(), QStringLiteral("%1 بەرهەم").arg(shown.size()));
        QCOMPARE(scene.screen->quickChips()->chip(QStringLiteral("low_stock"))->text(), QStringLiteral("کەمی کۆگا"));
        QCOMPARE(scene.screen->categoryField()->box()->itemText(0), QStringLiteral("هەموو"));
    }

    // Switched from English to Arabic with the list open, the tiles paint as those of a list
    // opened in Arabic: nothing painted for the left-to-right tiles is used again.
    void tilesSwitchedToArabicPaintAsAFreshArabicList()
    {
        // Both screens read this one saved copy offline, so they list the same products and differ
        // only in how they came to Arabic.
        downloadOnce();
        // A view may have no model yet, so the pointer is tested before the row count.
        const auto listed = [](Scene& scene) {
            return scene.settled() && scene.screen->listView()->model() != nullptr
                   && scene.screen->listView()->model()->rowCount() > 0;
        };
        // Pending layout and paint work is handled first, so that the picture shows the finished
        // state.
        const auto picture = [](Scene& scene) {
            QCoreApplication::processEvents();
            return scene.screen->listView()->viewport()->grab().toImage();
        };
        Scene switched(inputs(true));
        QTRY_VERIFY_WITH_TIMEOUT(listed(switched), 20000);
        // Must stay before the language change: it makes the list paint its English tiles, so that
        // pictures kept from that painting would exist to be wrongly used again.
        const QImage english = picture(switched);  // the left-to-right tiles, painted
        switched.screen->applyLanguage(PemuLanguage::arabic);

        ProductCatalogInputs arabicInputs = inputs(true);
        arabicInputs.language = PemuLanguage::arabic;
        Scene fresh(arabicInputs);
        QTRY_VERIFY_WITH_TIMEOUT(listed(fresh), 20000);
        // Equal sizes come first, because the loop below reads both images with the same
        // coordinates.
        QTRY_COMPARE(picture(switched).size(), picture(fresh).size());
        const QImage arabic = picture(fresh);
        // Guards the comparison itself: if the two languages looked alike, a switch that changed
        // nothing would pass.
        QVERIFY(english != arabic);
        const QImage shown = picture(switched);
        // The differing pixels are counted rather than stopping at the first, so a failure tells
        // how large the difference is.
        int differing = 0;
        for (int y = 0; y < arabic.height(); ++y) {
            for (int x = 0; x < arabic.width(); ++x)
                differing += shown.pixel(x, y) != arabic.pixel(x, y) ? 1 : 0;
        }
        QCOMPARE(differing, 0);
    }

    // The only report of changes lost with a damaged file stays until the user closes it: its
    // display time ends again and again and it is still there, a message asked for meanwhile
    // waits behind it, and a click closes it for good. Each product it names is isolated.
    void aLostChangesNoticeStaysUntilClosed()
    {
        downloadOnce();
        RetailCatalogStore store;
        // Kept for the whole test, because the product names are needed after the file has been
        // damaged.
        const CatalogSnapshot saved = test::awaitTask(store.readSnapshot(1, 1, 1));
        // Queues a deactivation for the second and third product straight in the store, with the
        // ids op-1 and op-2, so the file holds two waiting changes without a screen being
        // involved.
        for (std::size_t place : {1, 2}) {
            test::awaitTask(store.enqueue(1, 1, 1, *deactivationOperation(saved.data()[place], "op-" + std::to_string(place))));
        }
        // The file of user 1, company 1 and branch 1, the ones inputs() gives the screen.
        const QString file = QDir(PlatformServices::applicationSupportFolder()).filePath(QStringLiteral("pemu_retail/catalog/u1_c1_b1.json"));
        QFile read(file);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QByteArray bytes = read.readAll();
        read.close();
        // Cut in the first waiting change: both changes are lost, their products named.
        bytes.truncate(bytes.indexOf("\"pending_operations\":") + 24);
        // Opened with Truncate because the new content is shorter. The cut kept 24 bytes from the
        // start of the key: 21 for the quoted name and its colon and three of the value, which
        // leaves the JSON unclosed.
        QFile write(file);
        QVERIFY(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
        write.write(bytes);
        write.close();
        // The next read must come from the damaged file, not from a copy held in memory.
        CatalogFileCache::clear();

        // Short, so that the display time runs out several times within the test. It applies to
        // the second message further down as well.
        SnackBar::setDisplayDuration(50ms);
        // Offline, so no download puts a new catalog in place of the damaged one.
        Scene scene(inputs(true));
        QTRY_VERIFY_WITH_TIMEOUT(SnackBar::current() && SnackBar::current()->isVisible(), 20000);
        const QString notice = SnackBar::current()->text();
        QVERIFY2(notice.startsWith(QStringLiteral("The catalog saved on this device was damaged.")), qPrintable(notice));
        for (std::size_t place : {1, 2}) {
            const QString name = QString::fromStdString(saved.data()[place]["name"].get<std::string>());
            QVERIFY2(notice.contains(bidi::isolated(name)), qPrintable(name));
        }
        // Each round waits for the bar on show to end, whether hidden or already deleted, and then
        // for one with the same text to be visible.
        for (int ended = 0; ended < 5; ++ended) {
            const QPointer<SnackBar> shown = SnackBar::current();
            QTRY_VERIFY(!shown || !shown->isVisible());
            QTRY_VERIFY(SnackBar::current() && SnackBar::current()->isVisible());
            QCOMPARE(SnackBar::current()->text(), notice);
        }
        // The screen hidden and shown again (another section and back): the notice is back too.
        scene.screen->hide();
        QVERIFY(!SnackBar::current());
        scene.screen->show();
        QTRY_VERIFY(SnackBar::current() && SnackBar::current()->isVisible());
        QCOMPARE(SnackBar::current()->text(), notice);
        // The empty result says that the message was not put on show. It is queued behind the
        // notice and appears after the click below.
        QVERIFY(!SnackBar::show(scene.screen, QStringLiteral("Saved on this device.")));

        testinput::clickCentre(SnackBar::current());
        QTRY_VERIFY(SnackBar::current() && SnackBar::current()->text() == QStringLiteral("Saved on this device."));
        // An ordinary message ends by itself after the 50 ms, unlike the notice.
        QTRY_VERIFY(!SnackBar::current());
        // Gone for good: hiding and showing the screen does not bring it back.
        scene.screen->hide();
        scene.screen->show();
        // Lets work posted by show() run, so that a returning notice would be seen by the check
        // below.
        QCoreApplication::processEvents();
        QVERIFY(!SnackBar::current());
    }

    void aLargeListIsIndexedAsideAndSwappedInWithItsSnapshot()
    {
        // Above the size indexed on the UI thread: the list appears once its index is ready.
        Json products = Json::array();
        for (int id = 1; id <= 2500; ++id)
            products.push_back(Json{{"id", id}, {"name", "Item " + std::to_string(id)}, {"stock_quantity", 5.0}});
        const RetailCatalogStore store;
        // The task is kept in a variable and polled while the event loop runs, since the write may
        // finish later than this call.
        QCoro::Task<> saving = store.saveSync(1, 1, 1, true, std::move(products), Json("2026-03-01T10:00:00Z"));
        QTRY_VERIFY(saving.isReady());
        Scene scene(inputs(true));
        QTRY_COMPARE_WITH_TIMEOUT(scene.screen->listModel()->rowCount(), 2500, 20000);
        QCOMPARE(scene.screen->countLabel()->text(), QStringLiteral("2500 products"));
        // Compares addresses, not contents: the model must point at the controller's current list,
        // so that its rows and its index belong to the same snapshot.
        QCOMPARE(scene.screen->listModel()->products(), &scene.controller().products());

        QTest::keyClicks(scene.screen->searchField(), QStringLiteral("item 250"));
        QCOMPARE(scene.screen->listModel()->rowCount(), 2);  // 250 and 2500

        // An update as the editor would queue it, put together by hand. Its local_product is what
        // the list shows for id 250 while the change waits.
        Json changed = Json{{"operation_uuid", "op-1"}, {"action", "update"}, {"product_id", 250}, {"state", "pending"},
                            {"local_product", Json{{"id", 250}, {"name", "Renamed"}, {"local_pending", true}}}};
        QCoro::Task<> queuing = store.enqueue(1, 1, 1, std::move(changed));
        QTRY_VERIFY(queuing.isReady());
        // Reads the saved catalog and its queue again, because the change was put into the store
        // without the controller.
        QCoro::Task<> reloading = scene.controller().reloadLocal();
        QTRY_VERIFY(reloading.isReady());
        // The new list is indexed aside too, so it reaches the model some time after the reload
        // itself is done.
        QTRY_COMPARE(scene.screen->listModel()->products(), &scene.controller().products());
        // The search text "item 250" is still set, so this also shows that the new index is
        // searched without typing again.
        QCOMPARE(scene.screen->listModel()->rowCount(), 1);  // 2500 only: 250 is renamed
        scene.screen->setSearchText(QStringLiteral("renamed"));
        QCOMPARE(scene.screen->listModel()->rowCount(), 1);
    }

    // The category and supplier filters hold ids from the lookups loaded for a branch, so they
    // return to "all" when the branch changes. The status means the same in each branch and is
    // kept.
    void anotherBranchResetsTheLookupFilters()
    {
        downloadOnce();
        Scene scene(inputs());
        QTRY_VERIFY(scene.settled() && !scene.controller().products().empty());
        scene.screen->setCategoryFilter(QStringLiteral("1"));
        scene.screen->setSupplierFilter(QStringLiteral("1"));
        scene.screen->setStatusFilter(QStringLiteral("inactive"));
        ProductCatalogInputs other = inputs();
        other.branchId = 2;
        scene.screen->setInputs(other);
        // Read right after setInputs(), with no waiting: the filters are reset in that call,
        // before the other branch's products have arrived.
        QCOMPARE(scene.screen->filters().category, std::string("all"));
        QCOMPARE(scene.screen->filters().supplier, std::string("all"));
        QCOMPARE(scene.screen->filters().status, std::string("inactive"));
        // Nothing is saved for branch 2 yet, so this waits for its own download, which also ends
        // before the Scene is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(scene.settled() && !scene.controller().products().empty(), 20000);
    }
};

// Creates the application object and runs the test slots. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(CatalogScreenTest)
#include "tst_catalogscreen.moc"
