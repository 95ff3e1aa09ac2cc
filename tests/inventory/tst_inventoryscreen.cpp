// The inventory screen offscreen: the permission text, cards below 760 pixels and the table
// from 760, paging, sorting by the column headings, the print action and its failure notice,
// the product sheet, the empty states, and a name for every control; the table's heading stays in
// view while its rows scroll, its columns are whole or reachable sideways, and a Latin name cut in
// an Arabic table ends in its ellipsis.
#include "core/widgets/BidiText.h"
#include "../catalog/CatalogTestSupport.h"

#include "core/widgets/SnackBar.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/inventory/InventoryController.h"
#include "features/inventory/InventoryColumnWidths.h"
#include "features/inventory/widgets/InventoryDelegates.h"
#include "features/inventory/widgets/InventoryProductSheet.h"
#include "features/inventory/widgets/RetailInventoryScreen.h"
#include "features/inventory/widgets/InventoryRowsModel.h"
#include "support/AccessibilityWalk.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"
#include "support/WindowSystemInput.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using pemu::RetailInventoryScreen;
using pemu::inventory::InventoryRowsModel;
using pemu::test::awaitTask;

// Drives the inventory screen as a user would, with clicks, wheel turns and typed text, and reads
// the result from its widgets and its controller. A test saves a catalog with seed() or
// seedWith(), opens the screen with shown(), which returns once loading is over, and finds widgets
// by object name with child(). The catalog must be saved before the screen is made, because the
// screen works offline from that copy. Some tests skip the screen and check the product sheet or
// the column arithmetic alone. This declaration lets the test tables carry a language.
Q_DECLARE_METATYPE(PemuLanguage)

namespace {

// Counts from the real current date, because inputs() hands the screen no day of its own. Tests
// therefore state dates as offsets and never as fixed text.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

// Builds products whose values follow from their number, so a test can work out what it should
// see: product 1 has stock 20 + 37 = 57 and belongs to category 2. Stock runs from 20 to 319
// before the changes below, which keeps the others clear of low stock. Names start at 1001 so that
// text order is number order. Callers ask for at least two products, as the first two are
// rewritten.
Json catalogOf(int count)
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i) {
        Json p{{"id", i}, {"name", "Product " + std::to_string(1000 + i)}, {"code", "P" + std::to_string(i)},
               {"category_id", 1 + i % 3}, {"category_name", "Shelf " + std::to_string(1 + i % 3)},
               {"stock_quantity", 20 + (i * 37) % 300}, {"base_unit_name", "Box"}};
        list.push_back(std::move(p));
    }
    // An empty product with an expiring batch, a low one with units, an expired one.
    list[0]["stock_quantity"] = 0;
    // With stock 0 and a batch that expires in 10 days, this product meets two conditions at once
    // and shows which one the status prefers.
    list[0]["batches"] = Json::array({Json{{"batch_no", "EXP-1"}, {"expiry_date", day(10).toStdString()}, {"quantity", 4}}});
    list[1]["stock_quantity"] = 3;
    list[1]["units"] = Json::array({Json{{"name", "Strip"}, {"factor", 10}, {"barcode", "STRIP-1"}}});
    // The batches stand out of date order on purpose: the late one, then the expired one, then one
    // without number, date or stock. The sheet has to sort them, and the nearest expiry has to
    // skip the first.
    list[1]["batches"] = Json::array({Json{{"batch_no", "B-LATE"}, {"expiry_date", day(400).toStdString()}, {"quantity", 2}},
                                      Json{{"batch_no", "B-OLD"}, {"expiry_date", day(-5).toStdString()}, {"quantity", 1}},
                                      Json{{"batch_no", ""}, {"quantity", 0}}});
    return list;
}

}  // namespace

// QtTest uses one object for all the tests, so its members outlive a single test. What must start
// fresh is replaced in init() and released in cleanup(), which run around every test and every
// table row.
class InventoryScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    // Used for writing only: the tests save through it and then read back what the screen has
    // loaded.
    RetailCatalogStore m_store;

    void seed(int count) { seedWith(catalogOf(count)); }

    // Waits until the save has finished, so a screen made on the next line finds the catalog. The
    // leading ones are the same ids that inputs() gives the screen; with others it would look for
    // a different saved copy. The three shelves match the category ids 1 to 3 that catalogOf()
    // hands out.
    void seedWith(Json products)
    {
        awaitTask(m_store.saveSync(1, 1, 1, true, std::move(products), Json(pemu::UtcTime::now().toIsoString()),
                                   Json::array({Json{{"id", 1}, {"name", "Shelf 1"}}, Json{{"id", 2}, {"name", "Shelf 2"}},
                                                Json{{"id", 3}, {"name", "Shelf 3"}}}),
                                   Json::array()));
    }

    // Static, so that shown() can call it as a default argument. A test changes only the language
    // or the permission; the ids stay equal to those in seedWith().
    static RetailInventoryInputs inputs(PemuLanguage language = PemuLanguage::english, bool canView = true)
    {
        RetailInventoryInputs in;
        in.language = language;
        in.userId = 1;
        in.companyId = 1;
        in.branchId = 1;
        in.offline = true;  // the saved copy only: no server in these tests
        in.canView = canView;
        return in;
    }

    // Returns a screen that has finished loading, or marks the test as failed after 20 seconds. It
    // uses qFail because QVERIFY contains a plain return, which does not compile in a function
    // with a result. The screen is handed back even then, so callers need no null check. It has no
    // parent; the caller's pointer destroys it when the test ends, before cleanup() runs.
    std::unique_ptr<RetailInventoryScreen> shown(int width, RetailInventoryInputs in = inputs(), int height = 900)
    {
        auto screen = std::make_unique<RetailInventoryScreen>(in);
        screen->resize(width, height);
        screen->show();
        if (!QTest::qWaitFor([&] { return !screen->controller().loading(); }, 20000))
            QTest::qFail("the screen did not load", __FILE__, __LINE__);
        return screen;
    }

    // Searches all levels below the screen and needs both the object name and the type to match;
    // otherwise the result is null.
    template <typename T>
    static T* child(QWidget* screen, const char* name)
    {
        return screen->findChild<T*>(QString::fromLatin1(name));
    }

    // Does nothing unless the environment variable names a folder, so ordinary runs lose no time
    // on the wait. It grabs the whole window and not just the widget, which brings a sheet lying
    // over the screen into the picture. The folder must exist, as saving does not create it.
    static void saveShot(QWidget* widget, const QString& name)
    {
        const QByteArray folder = qgetenv("PEMU_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QTest::qWait(400);  // let the layout settle and a sheet slide up
        widget->window()->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    // Gives each test a new fake platform and an empty file cache, so no catalog of an earlier
    // test shows up. emptyStates() saves nothing and depends on this.
    void init()
    {
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        pemu::CatalogFileCache::clear();
    }

    void cleanup()
    {
        // Objects released with deleteLater() wait for an event loop, which is not running here.
        // They are destroyed now, while the fake platform still exists, and only then is the
        // platform dropped.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_platform.reset();
    }

    // The catalog is saved first, so an empty controller shows that the products were held back
    // and not that there were none.
    void withoutThePermissionOnlyItsTextShows()
    {
        seed(5);
        auto screen = shown(1000, inputs(PemuLanguage::english, false));
        QVERIFY(!child<QWidget>(screen.get(), "inventoryScroll")->isVisible());
        QVERIFY(!screen->controller().hasProducts());
        const auto labels = screen->findChildren<QLabel*>();
        // The label must be visible as well as have the text, since a hidden label could carry the
        // message all the time.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
            return l->isVisible() && l->text() == QStringLiteral("You do not have permission to view inventory.");
        }));
    }

    // The two widths on either side of the limit: 759 is the last with cards, 760 the first with
    // the table.
    void cardsBelow760AndTheTableFrom760_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::newRow("759") << 759 << true;
        QTest::newRow("760") << 760 << false;
    }

    void cardsBelow760AndTheTableFrom760()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        seed(20);
        auto screen = shown(width);
        QCOMPARE(screen->compact(), compact);
        // Exactly one of the two lists shows at a time; both exist in either layout, so visibility
        // is what tells them apart.
        QCOMPARE(child<QListView>(screen.get(), "inventoryCards")->isVisible(), compact);
        QCOMPARE(child<QTableView>(screen.get(), "inventoryTable")->isVisible(), !compact);
        auto* print = child<QPushButton>(screen.get(), "inventoryPrint");
        // On a narrow screen the button loses its text. Its accessible name has to stay, or a
        // screen reader would have nothing to say for it.
        QCOMPARE(print->text().isEmpty(), compact);
        QCOMPARE(print->accessibleName(), QStringLiteral("Print report"));
    }

    // 120 products make pages of 50, 50 and 20. The model holds just the rows of the current page,
    // so its row count changes with the page, and the buttons switch off at the first and last
    // page.
    void pagesOf50()
    {
        seed(120);
        auto screen = shown(1100);
        auto* range = child<QLabel>(screen.get(), "inventoryRange");
        auto* page = child<QLabel>(screen.get(), "inventoryPage");
        auto* previous = child<QToolButton>(screen.get(), "inventoryPrevious");
        auto* next = child<QToolButton>(screen.get(), "inventoryNext");
        QCOMPARE(range->text(), QStringLiteral("1–50 of 120"));
        QCOMPARE(page->text(), QStringLiteral("1 / 3"));
        QVERIFY(!previous->isEnabled());
        QCOMPARE(child<QTableView>(screen.get(), "inventoryTable")->model()->rowCount(), 50);
        // Two clicks go from page 1 to page 3, whose first row is 2 × 50 + 1 = 101.
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(range->text(), QStringLiteral("101–120 of 120"));
        QCOMPARE(page->text(), QStringLiteral("3 / 3"));
        QVERIFY(!next->isEnabled());
        QVERIFY(previous->isEnabled());
        QCOMPARE(child<QTableView>(screen.get(), "inventoryTable")->model()->rowCount(), 20);
        // Only the start is compared, because the time of the update follows it.
        QVERIFY(child<QLabel>(screen.get(), "inventoryCount")->text().startsWith(QStringLiteral("120 items  ·  Updated ")));
        saveShot(screen.get(), QStringLiteral("inventory-wide-en"));
    }

    // A click on a new sort column starts ascending, and a second click on the same one reverses
    // it. Both the controller's filters and the arrow in the heading are checked, as they are
    // separate state that has to agree.
    void columnHeadingsSort()
    {
        seed(30);
        auto screen = shown(1100);
        auto* table = child<QTableView>(screen.get(), "inventoryTable");
        QHeaderView* header = table->horizontalHeader();
        // Reads the number from the displayed text, so the check covers what the user sees and not
        // only the order in the controller.
        auto stockAt = [&](int row) { return table->model()->index(row, InventoryRowsModel::stockColumn).data().toString().toDouble(); };
        auto clickHeading = [&](int column) {
            // A header receives its mouse events through its viewport. The point lies 10 pixels
            // inside the section, clear of the border where a press could start a resize, and the
            // viewport position allows for sideways scrolling.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
        };
        clickHeading(InventoryRowsModel::stockColumn);
        QCOMPARE(screen->controller().filters().sortKey, QStringLiteral("stock"));
        QVERIFY(screen->controller().filters().ascending);
        QVERIFY(stockAt(0) <= stockAt(1));
        QCOMPARE(header->sortIndicatorSection(), int(InventoryRowsModel::stockColumn));
        clickHeading(InventoryRowsModel::stockColumn);
        QVERIFY(!screen->controller().filters().ascending);
        QVERIFY(stockAt(0) >= stockAt(1));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        clickHeading(InventoryRowsModel::productColumn);
        QCOMPARE(screen->controller().filters().sortKey, QStringLiteral("name"));
        QVERIFY(screen->controller().filters().ascending);
        // A header can move its arrow to the clicked section by itself. After a click on a column
        // that does not sort, the arrow must be back on the column that does.
        clickHeading(InventoryRowsModel::categoryColumn);  // not a sort column
        QCOMPARE(screen->controller().filters().sortKey, QStringLiteral("name"));
        QCOMPARE(header->sortIndicatorSection(), int(InventoryRowsModel::productColumn));
    }

    // The page scrolls as a whole up to the table, whose rows then scroll under its heading:
    // wherever the wheel turns, the heading is in view while any of the rows are.
    void theHeadingStaysInViewWhileTheRowsScroll_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("english") << PemuLanguage::english;
        QTest::newRow("arabic") << PemuLanguage::arabic;
    }

    // Turns the wheel 80 times over the same spot of the page and looks at the geometry after each
    // turn. A height of 600 leaves too little room for 50 rows, so both the page and the table
    // have to scroll.
    void theHeadingStaysInViewWhileTheRowsScroll()
    {
        QFETCH(PemuLanguage, language);
        seed(120);
        auto screen = shown(1000, inputs(language), 600);
        auto* table = child<QTableView>(screen.get(), "inventoryTable");
        // The viewport is the common frame for all positions below: 0 is the upper edge of what
        // can be seen, and a negative value means scrolled out above it.
        QWidget* page = child<QScrollArea>(screen.get(), "inventoryScroll")->viewport();
        QHeaderView* heading = table->horizontalHeader();
        QTRY_VERIFY(heading->isVisible());
        const QModelIndex lastRow = table->model()->index(table->model()->rowCount() - 1, 0);
        bool lastRowSeen = false;
        for (int turn = 0; turn < 80; ++turn) {
            pemu::testinput::wheel(page, QPointF(page->width() / 2.0, page->height() * 0.6));
            const int headingTop = heading->mapTo(page, QPoint()).y();
            const int tableBottom = table->mapTo(page, QPoint(0, table->height())).y();
            // Rows count as in view when the table reaches below its heading and the heading's
            // lower edge is above the bottom of the page. Before that, while the table is still
            // further down, the heading may be out of view.
            const bool rowsInView = tableBottom > headingTop + heading->height() && headingTop + heading->height() < page->height();
            if (rowsInView)
                QVERIFY2(headingTop >= 0 && headingTop + heading->height() <= page->height(),
                         qPrintable(QStringLiteral("turn %1: the heading stands at %2").arg(turn).arg(headingTop)));
            // The rectangle is in the table's own coordinates and lies outside its viewport while
            // the row is scrolled away. The last row counts as seen when it is whole inside the
            // table and its lower edge is also inside the page.
            const QRect last = table->visualRect(lastRow);
            const QPoint lastInPage = table->viewport()->mapTo(page, last.bottomLeft());
            // One turn is enough, so the result is kept once it is true.
            lastRowSeen = lastRowSeen || (table->viewport()->rect().contains(last) && lastInPage.y() <= page->height());
        }
        // Guards against a pass by a table that was simply laid out at full height, where the
        // heading would need no help to stay.
        QVERIFY(table->verticalScrollBar()->value() > 0);  // the rows scrolled inside the table
        QVERIFY(lastRowSeen);
        saveShot(screen.get(), QStringLiteral("inventory-scrolled-") + (language == PemuLanguage::arabic ? "ar" : "en"));
    }

    // Every column shows its heading and cells whole where the table has the room; where it has
    // not, the category is cut first and then the table scrolls sideways with a scroll bar in view.
    void everyColumnIsWholeOrReachable_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("categoriesWhole");
        // About the section's own size in an 800 x 600 window (under the top bar, above the
        // bottom bar), and wider.
        QTest::newRow("english 800") << PemuLanguage::english << 800 << 470 << false;
        QTest::newRow("arabic 800") << PemuLanguage::arabic << 800 << 470 << false;
        QTest::newRow("english 1280") << PemuLanguage::english << 1280 << 640 << true;
        QTest::newRow("arabic 1280") << PemuLanguage::arabic << 1280 << 640 << true;
    }

    // Compares each column's width with what its heading and its cells ask for. The product column
    // is left out, and at 800 pixels the category column too, because it is the one that gives
    // way.
    void everyColumnIsWholeOrReachable()
    {
        QFETCH(PemuLanguage, language);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, categoriesWhole);
        Json products = catalogOf(60);
        // Every third product gets a long category name, Latin for even positions and Arabic for
        // odd ones: 0 Latin, 3 Arabic, 6 Latin. Both scripts are thus measured in both languages.
        for (int i = 0; i < 60; i += 3)
            products[std::size_t(i)]["category_name"] = i % 2 == 0 ? "Analgesics and antipyretics" : "مسكنات وخافضات حرارة";
        seedWith(std::move(products));
        auto screen = shown(width, inputs(language), height);
        auto* table = child<QTableView>(screen.get(), "inventoryTable");
        QHeaderView* heading = table->horizontalHeader();
        // sizeHintForColumn() is public in the base class but protected in QTableView, so it is
        // called through a base pointer.
        const QAbstractItemView* view = table;
        QTRY_VERIFY(table->isVisible());
        QTest::qWait(50);  // the columns are fitted once the table has its width
        for (int c = 0; c < InventoryRowsModel::columnCount_; ++c) {
            const int wanted = std::max(heading->sectionSizeHint(c), view->sizeHintForColumn(c));
            if (c == InventoryRowsModel::productColumn)
                continue;  // one width; long names are cut at their end
            if (c == InventoryRowsModel::categoryColumn && !categoriesWhole)
                continue;
            QVERIFY2(heading->sectionSize(c) >= wanted, qPrintable(QStringLiteral("column %1: %2 of %3").arg(c)
                                                                       .arg(heading->sectionSize(c)).arg(wanted)));
        }
        // Wider than its space, the table scrolls sideways to its last column, the bar in view.
        const int hidden = heading->length() - table->viewport()->width();
        QVERIFY(hidden <= 0 || table->horizontalScrollBar()->isVisible());
        // The bar's range has to cover the hidden pixels, or the last column could not be brought
        // fully into view.
        QVERIFY(table->horizontalScrollBar()->maximum() >= std::max(0, hidden));
        // A table taller than the page would push the scroll bar at its lower edge out of sight.
        QVERIFY(table->height() <= child<QScrollArea>(screen.get(), "inventoryScroll")->viewport()->height());
        saveShot(screen.get(), QStringLiteral("inventory-columns-%1-%2").arg(width).arg(language == PemuLanguage::arabic ? "ar" : "en"));
    }

    // One code of 309 characters widens no column past the bound (it once took 2,360 px, and at
    // 800 × 600 only the name and the code showed): its cell is cut with an ellipsis, and the
    // columns together are as wide as for a catalog of short codes.
    void aLongCodeWidensNoColumnPastItsBound_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("english") << PemuLanguage::english;
        QTest::newRow("arabic") << PemuLanguage::arabic;
    }
    // Opens the same catalog twice, once with an ordinary code and once with the long one, and
    // compares the column widths of the two screens.
    void aLongCodeWidensNoColumnPastItsBound()
    {
        QFETCH(PemuLanguage, language);
        using pemu::inventory::kWidestColumn;
        // Saves a catalog with the given code on the fourth product, opens a screen and returns
        // its column widths. With a list passed in, it also collects the text drawn for the long
        // code. If the table does not appear it returns an empty list, since a QVERIFY inside
        // would not compile with a result; the caller checks the size.
        const auto columnsFor = [&](const std::string& code, QStringList* shownCode) {
            Json products = catalogOf(20);
            products[3]["code"] = code;
            seedWith(std::move(products));
            // Without this the second screen could be given the first catalog from the file cache
            // and the two results would be the same.
            pemu::CatalogFileCache::clear();
            auto screen = shown(800, inputs(language), 470);
            auto* table = child<QTableView>(screen.get(), "inventoryTable");
            QHeaderView* heading = table->horizontalHeader();
            if (!QTest::qWaitFor([&] { return table->isVisible() && heading->length() > 0; }))
                return QList<int>();
            QTest::qWait(50);  // the columns are fitted once the table has its width
            QList<int> widths;
            for (int c = 0; c < InventoryRowsModel::columnCount_; ++c)
                widths << heading->sectionSize(c);
            // A null list ends the loop before its first row, so the run with the short code skips
            // this part.
            for (int row = 0; shownCode && row < table->model()->rowCount(); ++row) {
                const QModelIndex cell = table->model()->index(row, InventoryRowsModel::codeColumn);
                // The model still returns the whole code; it is shortened when drawn. The length
                // of its data therefore finds the cell.
                if (cell.data().toString().size() < 300)
                    continue;
                QStyleOptionViewItem option;
                // Rebuilds the option the view would pass when painting, with the font of the
                // viewport and the cell's real rectangle, so the text is cut at the width the user
                // sees.
                option.initFrom(table->viewport());
                option.widget = table;
                option.rect = table->visualRect(cell);
                auto* delegate = qobject_cast<pemu::inventory::InventoryBadgeDelegate*>(table->itemDelegate());
                *shownCode << pemu::bidi::withoutMarks(delegate->shownText(option, cell));
            }
            return widths;
        };
        const std::string longCode = "CODE-" + std::string(304, 'X');
        QCOMPARE(longCode.size(), std::size_t(309));
        // "P4" is the code the fourth product has anyway, which makes this run the plain catalog.
        const QList<int> shortWidths = columnsFor("P4", nullptr);
        QStringList shownCode;
        const QList<int> longWidths = columnsFor(longCode, &shownCode);
        QCOMPARE(longWidths.size(), int(InventoryRowsModel::columnCount_));
        QVERIFY2(longWidths.at(InventoryRowsModel::codeColumn) <= kWidestColumn,
                 qPrintable(QString::number(longWidths.at(InventoryRowsModel::codeColumn))));
        int longTotal = 0;
        int shortTotal = 0;
        for (int c = 0; c < InventoryRowsModel::columnCount_; ++c) {
            longTotal += longWidths.at(c);
            shortTotal += shortWidths.at(c);
        }
        // What the code column may take beyond a short code's width, and nothing more.
        QVERIFY2(longTotal <= std::max(shortTotal, 800) + kWidestColumn,
                 qPrintable(QStringLiteral("%1 px of columns, %2 for short codes").arg(longTotal).arg(shortTotal)));
        QCOMPARE(shownCode.size(), 1);
        // The end must be the single ellipsis character U+2026. Fewer than 60 of the 309
        // characters left shows that the code was really cut.
        QVERIFY2(shownCode.first().startsWith(QStringLiteral("CODE-X")) && shownCode.first().endsWith(QChar(0x2026))
                     && shownCode.first().size() < 60,
                 qPrintable(shownCode.first()));
    }

    // No cell text widens its column past the bound; a heading is always whole.
    void aColumnWantsItsCellsUpToTheBound_data()
    {
        QTest::addColumn<int>("heading");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("wanted");
        QTest::newRow("cells wider than the heading") << 60 << 120 << 120;
        QTest::newRow("heading wider than the cells") << 90 << 40 << 90;
        QTest::newRow("a cell past the bound") << 60 << 2360 << pemu::inventory::kWidestColumn;
        QTest::newRow("a heading past the bound stays whole") << 300 << 2360 << 300;
    }
    // The result is the larger of the heading and the cells, with the cells limited to the bound
    // first. For 60 and 2360 that gives the bound, and for a heading of 300 it gives 300.
    void aColumnWantsItsCellsUpToTheBound()
    {
        QFETCH(int, heading);
        QFETCH(int, cells);
        QFETCH(int, wanted);
        QCOMPARE(pemu::inventory::wantedColumnWidth(heading, cells), wanted);
    }

    // A column has the width it wants and the least it can take; the difference is its slack.
    // Spare room goes to the last column, a shortage is shared out by slack, and when even the
    // least widths do not fit they are used as they are and the table scrolls.
    void columnWidthsFitTheirRoom_data()
    {
        QTest::addColumn<QList<int>>("wanted");
        QTest::addColumn<QList<int>>("least");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<int>>("widths");
        // The wishes add up to 380, so 20 of the 400 are left and the last column grows from 80 to
        // 100.
        QTest::newRow("room to spare goes to the last") << QList<int>{200, 100, 80} << QList<int>{200, 60, 80} << 400
                                                        << QList<int>{200, 100, 100};
        QTest::newRow("exactly") << QList<int>{200, 100, 80} << QList<int>{200, 60, 80} << 380 << QList<int>{200, 100, 80};
        // 30 pixels are missing. Only the second column has slack, 100 - 60 = 40, so it alone
        // shrinks, to 70.
        QTest::newRow("the narrowable column gives way") << QList<int>{200, 100, 80} << QList<int>{200, 60, 80} << 350
                                                         << QList<int>{200, 70, 80};
        // 300 wanted and 260 available leaves 40 to save. The slacks are 60, 0 and 20, together
        // 80, so each column gives half of its own: 30, 0 and 10.
        QTest::newRow("in proportion to the slack") << QList<int>{100, 100, 100} << QList<int>{40, 100, 80} << 260
                                                    << QList<int>{70, 100, 90};
        // The least widths need 340 and only 300 are there. No column goes below its least, and
        // the total stays wider than the room.
        QTest::newRow("too narrow: least widths, scrolling") << QList<int>{200, 100, 80} << QList<int>{200, 60, 80} << 300
                                                             << QList<int>{200, 60, 80};
    }

    void columnWidthsFitTheirRoom()
    {
        QFETCH(QList<int>, wanted);
        QFETCH(QList<int>, least);
        QFETCH(int, available);
        QFETCH(QList<int>, widths);
        // Works on std::vector while the table holds QList, so the values are copied over by
        // iterator range here and back again for the comparison.
        const std::vector<int> fitted = pemu::inventory::fitColumnWidths({wanted.begin(), wanted.end()},
                                                                         {least.begin(), least.end()}, available, 2);
        QCOMPARE(QList<int>(fitted.begin(), fitted.end()), widths);
    }

    // A Latin name too long for its column in an Arabic table: it starts at the right, the
    // reading edge, and its ellipsis stands at its own end, on its right, where it was cut.
    void aLatinNameCutInAnArabicTableEndsInItsEllipsis()
    {
        const QString name = QStringLiteral("Paracetamol 500 mg film-coated tablets for adults and children");
        Json products = catalogOf(5);
        products[2]["name"] = name.toStdString();
        seedWith(std::move(products));
        auto screen = shown(1100, inputs(PemuLanguage::arabic));
        auto* table = child<QTableView>(screen.get(), "inventoryTable");
        QTRY_VERIFY(table->isVisible());
        // Found by its full name, because the model hands out the uncut text and the row depends
        // on the sort.
        QModelIndex cell;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (table->model()->index(row, InventoryRowsModel::productColumn).data().toString() == name)
                cell = table->model()->index(row, InventoryRowsModel::productColumn);
        }
        QVERIFY(cell.isValid());

        QStyleOptionViewItem option;
        option.initFrom(table->viewport());
        option.widget = table;
        option.rect = table->visualRect(cell);
        auto* delegate = qobject_cast<pemu::inventory::InventoryBadgeDelegate*>(table->itemDelegate());
        QVERIFY(delegate);
        const QString shownText = delegate->shownText(option, cell);
        // The direction marks are invisible but take up characters; they are removed before the
        // start, end and length are compared.
        const QString read = pemu::bidi::withoutMarks(shownText);
        QVERIFY2(read.startsWith(QStringLiteral("Paracetamol")) && read.endsWith(QChar(0x2026)) && read.size() < name.size(),
                 qPrintable(read));
        QVERIFY(shownText.startsWith(pemu::bidi::kFirstStrongIsolate));  // its own direction inside the line

        // The ink: from the cell's right edge, and at its right end the low dots of the ellipsis,
        // not the tall figures of the name.
        const QImage image = table->viewport()->grab(option.rect).toImage();
        // Text is taken to be the dark pixels; anything with a grey value of 140 or more is
        // background or a faint edge.
        auto ink = [&](int x, int y) { return qGray(image.pixel(x, y)) < 140; };
        // The bounds start inside out, so the first dark pixel sets all four. If there is none,
        // right stays at -1 and the next check fails.
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (ink(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        QVERIFY(right > 0);
        QVERIFY2(image.width() - right < 24, qPrintable(QStringLiteral("the name ends %1 px from the right edge").arg(image.width() - right)));
        QVERIFY(left > 10);  // the cut line leaves its cell's far side
        // Looks for the highest dark pixel in the last two columns of ink. The search starts from
        // the bottom because y grows downwards and a smaller value is higher up.
        int endTop = bottom;
        for (int x = right - 1; x <= right; ++x) {
            for (int y = top; y <= bottom; ++y) {
                if (ink(x, y))
                    endTop = std::min(endTop, y);
            }
        }
        // Dots lie in the lower half of the line, tall characters reach above it. With ink from 10
        // to 20, the right end has to start below 15.
        QVERIFY2(endTop > top + (bottom - top) / 2, qPrintable(QStringLiteral("ink from %1 to %2; at its right end from %3")
                                                                   .arg(top).arg(bottom).arg(endTop)));
    }

    // Rows are in name order, so row 0 is the empty product and row 1 the one with the expired
    // batch. Stock 0 outranks the expiring batch and gives "Out"; the expired batch outranks the
    // low stock of 3 and gives "Expired".
    void statusAndBadgesOfAnEmptyProductWithAnExpiringBatch()
    {
        seed(3);
        auto screen = shown(1100);
        auto* table = child<QTableView>(screen.get(), "inventoryTable");
        const QModelIndex status = table->model()->index(0, InventoryRowsModel::statusColumn);
        QCOMPARE(table->model()->index(0, InventoryRowsModel::productColumn).data().toString(), QStringLiteral("Product 1001"));
        QCOMPARE(status.data().toString(), QStringLiteral("Out"));
        QCOMPARE(table->model()->index(1, InventoryRowsModel::statusColumn).data().toString(), QStringLiteral("Expired"));
        QCOMPARE(table->model()->index(1, InventoryRowsModel::expiryColumn).data().toString(), day(-5));
        // A product without dated stock shows a dash, not the far date that stands for "none" when
        // sorting.
        QCOMPARE(table->model()->index(2, InventoryRowsModel::expiryColumn).data().toString(), QStringLiteral("—"));
        // All three batches count here, even the one with quantity 0 that the expiry column leaves
        // aside.
        QCOMPARE(table->model()->index(1, InventoryRowsModel::batchesColumn).data().toString(), QStringLiteral("3"));
    }

    // Follows the print action through three states: nothing visible, a successful job and a
    // failing printer. Search text takes effect at once, which is why the button is checked
    // without waiting.
    void printingIsOffWithoutVisibleRowsAndAFailureIsNoticed()
    {
        seed(10);
        auto screen = shown(1100);
        auto* print = child<QPushButton>(screen.get(), "inventoryPrint");
        QVERIFY(print->isEnabled());
        child<QLineEdit>(screen.get(), "inventorySearch")->setText(QStringLiteral("nothing like this"));
        QVERIFY(!print->isEnabled());
        QCOMPARE(child<QLabel>(screen.get(), "inventoryMessage")->text(), QStringLiteral("No items match this search or filter."));
        // Called directly, past the disabled button: with no visible rows the report itself must
        // also create no job.
        awaitTask(screen->printReport());
        QVERIFY(m_platform->printing->jobs().isEmpty());

        child<QToolButton>(screen.get(), "inventoryClearSearch")->click();
        QVERIFY(print->isEnabled());
        awaitTask(screen->printReport());
        QCOMPARE(m_platform->printing->jobs().size(), 1);
        QCOMPARE(m_platform->printing->jobs().at(0).name, QStringLiteral("pemu-inventory-1.pdf"));

        // From here on the fake printer fails. The user gets a notice, and the page and the
        // visible rows stay as they were.
        m_platform->printing->setFailure(QStringLiteral("printer gone"));
        const int pageBefore = screen->controller().page();
        awaitTask(screen->printReport());
        QVERIFY(pemu::SnackBar::current() != nullptr);
        QCOMPARE(pemu::SnackBar::current()->text(), QStringLiteral("Could not print the report."));
        QCOMPARE(screen->controller().page(), pageBefore);
        QCOMPARE(screen->controller().visible().size(), std::size_t(10));
    }

    // The list has one entry for each of the three shelves and one for all of them, so index 2 is
    // shelf 2.
    void chipsAndDropDownsFilter()
    {
        seed(30);
        auto screen = shown(1100);
        auto* categories = child<QComboBox>(screen.get(), "inventoryCategories");
        QCOMPARE(categories->count(), 4);
        QCOMPARE(categories->itemText(0), QStringLiteral("All categories"));
        categories->setCurrentIndex(2);
        // Setting the index in code does not send activated(), which QComboBox keeps for choices
        // by the user, so the test sends it to stand in for one.
        Q_EMIT categories->activated(2);
        QCOMPARE(screen->controller().filters().category, QStringLiteral("2"));
        // Category 2 holds the products whose number leaves 1 when divided by 3: 1, 4 and so on to
        // 28, ten of the 30.
        QCOMPARE(screen->controller().visible().size(), std::size_t(10));
        // The chip is found by its label among all the buttons, and the check for null below
        // catches a changed text before the click.
        const auto chips = screen->findChildren<QAbstractButton*>();
        QAbstractButton* lowChip = nullptr;
        for (QAbstractButton* chip : chips)
            if (chip->text() == QStringLiteral("Low stock"))
                lowChip = chip;
        QVERIFY(lowChip != nullptr);
        lowChip->click();
        QCOMPARE(screen->controller().filters().stock, QStringLiteral("low"));
        QCOMPARE(screen->controller().page(), 0);
    }

    // Builds the sheet's content without a screen or a saved catalog; the product, the day and the
    // language are all it is given. The label texts are collected without direction marks so that
    // they can be compared as plain words.
    void theProductSheet()
    {
        const Json products = catalogOf(2);
        std::unique_ptr<QWidget> sheet(pemu::inventory::productSheetContent(products[1], QDate::currentDate(), PemuLanguage::english));
        QStringList texts;
        for (QLabel* label : sheet->findChildren<QLabel*>())
            texts << pemu::bidi::withoutMarks(label->text());
        QVERIFY(texts.contains(QStringLiteral("Current quantity in this branch")));
        QVERIFY(texts.contains(QStringLiteral("3")));
        QVERIFY(texts.contains(QStringLiteral("Selling units")));
        QVERIFY(texts.contains(QStringLiteral("Pack factor: 10")));
        QVERIFY(texts.contains(QStringLiteral("STRIP-1")));
        QVERIFY(texts.contains(QStringLiteral("Batches and expiry")));
        QVERIFY(texts.contains(QStringLiteral("No batch number")));
        QVERIFY(texts.contains(QStringLiteral("Expiry: ") + day(-5) + QStringLiteral("  ·  Expired")));
        QVERIFY(texts.contains(QStringLiteral("Expiry: —")));
        // By expiry text: the expired batch first, the undated one last.
        QVERIFY(texts.indexOf(QStringLiteral("B-OLD")) < texts.indexOf(QStringLiteral("B-LATE")));
        // The batch without a date has to come last and not first, where an empty text would sort
        // by itself.
        QVERIFY(texts.indexOf(QStringLiteral("B-LATE")) < texts.indexOf(QStringLiteral("No batch number")));

        // A product with nothing but a name: the batch section says that it is empty, while the
        // section for units is left out altogether.
        std::unique_ptr<QWidget> none(pemu::inventory::productSheetContent(Json{{"name", "x"}}, QDate::currentDate(), PemuLanguage::english));
        QStringList noneTexts;
        for (QLabel* label : none->findChildren<QLabel*>())
            noneTexts << pemu::bidi::withoutMarks(label->text());
        QVERIFY(noneTexts.contains(QStringLiteral("No batches are recorded for this product.")));
        QVERIFY(!noneTexts.contains(QStringLiteral("Selling units")));
    }

    void sheetRowsReadFromTheStartEdge_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::addColumn<QString>("unitName");
        QTest::newRow("Latin unit in Arabic") << PemuLanguage::arabic << QStringLiteral("Strip");
        QTest::newRow("Arabic unit in English") << PemuLanguage::english << QStringLiteral("شريط");
    }

    // Each unit and batch row keeps its parts on the reading side: name and pack factor (and the
    // batch's mark) at the start edge, barcode and quantity at the end edge, and a name in the
    // other script than the interface is drawn from the start edge too.
    void sheetRowsReadFromTheStartEdge()
    {
        QFETCH(PemuLanguage, language);
        QFETCH(QString, unitName);
        Json product = catalogOf(2)[1];
        product["units"] = Json::array({Json{{"name", unitName.toStdString()}, {"factor", 10}, {"barcode", "STRIP-1"}}});
        std::unique_ptr<QWidget> sheet(pemu::inventory::productSheetContent(product, QDate::currentDate(), language));
        // Positions mean nothing until the layout has run, so the sheet is sized and shown and the
        // test waits until it is on screen.
        sheet->resize(480, 900);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        // Of the languages used here, everything but English reads from right to left, so the
        // start edge is on the right.
        const bool rtl = language != PemuLanguage::english;
        // Returns the first label with this text, or null. The result type is written out because
        // the two returns, a label and nullptr, would not agree on one.
        const auto find = [&](const QString& text) -> QLabel* {
            for (QLabel* label : sheet->findChildren<QLabel*>()) {
                if (pemu::bidi::withoutMarks(label->text()) == text)
                    return label;
            }
            return nullptr;
        };
        QLabel* name = find(unitName);
        QLabel* barcode = find(QStringLiteral("STRIP-1"));
        QVERIFY(name && barcode);
        const int middle = sheet->width() / 2;
        // Both boxes are brought into the sheet's coordinates, as each label's own position is
        // relative to its direct parent.
        const QRect nameBox(name->mapTo(sheet.get(), QPoint()), name->size());
        const QRect barcodeBox(barcode->mapTo(sheet.get(), QPoint()), barcode->size());
        QVERIFY(rtl ? barcodeBox.right() < middle : barcodeBox.left() > middle);
        // Where the name's ink is: against the start edge of its label.
        const QImage image = name->grab().toImage();
        // The label may be wider than its text, so its box does not tell where the name is drawn.
        // These become the first and last columns with dark pixels.
        int first = image.width(), last = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qGray(image.pixel(x, y)) < 128) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        QVERIFY(last >= 0);
        // The name's ink has to come within 60 pixels of the start edge: past 420 on a sheet 480
        // wide when reading from the right, before 60 when reading from the left.
        if (rtl)
            QVERIFY2(nameBox.left() + last > sheet->width() - 60, qPrintable(QString::number(nameBox.left() + last)));
        else
            QVERIFY2(nameBox.left() + first < 60, qPrintable(QString::number(nameBox.left() + first)));
    }

    // At 600 pixels the screen shows cards, and a click in the middle of the second one stands in
    // for the tap.
    void tappingACardOpensTheSheet()
    {
        seed(3);
        auto screen = shown(600);
        auto* cards = child<QListView>(screen.get(), "inventoryCards");
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualRect(cards->model()->index(1, 0)).center());
        // Searched from the window, as the sheet may lie over the screen and not inside it. The
        // wait allows for the sheet opening after the click has returned.
        QTRY_VERIFY_WITH_TIMEOUT(screen->window()->findChild<QWidget*>(QStringLiteral("inventoryProductSheet")) != nullptr, 10000);
        saveShot(screen.get(), QStringLiteral("inventory-sheet-en"));
    }

    // Nothing is saved beforehand, so the offline screen finds no copy. The message differs from
    // the one for a search without a match, and printing is off.
    void emptyStates()
    {
        auto offline = shown(1000);
        QCOMPARE(child<QLabel>(offline.get(), "inventoryMessage")->text(), QStringLiteral("No saved inventory snapshot exists for this branch."));
        QVERIFY(!child<QPushButton>(offline.get(), "inventoryPrint")->isEnabled());
    }

    void everyControlHasAName_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("language");
        QTest::newRow("wide English") << 1100 << int(PemuLanguage::english);
        QTest::newRow("narrow Arabic") << 600 << int(PemuLanguage::arabic);
        QTest::newRow("wide Kurdish") << 1100 << int(PemuLanguage::kurdish);
    }

    // Runs the walk over both layouts and three languages, since a name can be absent in just one
    // of them. The rows carry the language as a number, which also ends up in the picture's file
    // name.
    void everyControlHasAName()
    {
        QFETCH(int, width);
        QFETCH(int, language);
        seed(60);
        auto screen = shown(width, inputs(PemuLanguage(language)));
        // Text in the search field puts the screen into its searching state before the controls
        // are walked; all the products match, so the list stays filled.
        child<QLineEdit>(screen.get(), "inventorySearch")->setText(QStringLiteral("Product"));
        const QStringList unnamed = pemu::test::unnamedControls(screen.get());
        // The message lists the controls without a name, one on each line, so a failure says where
        // to look.
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
        saveShot(screen.get(), QStringLiteral("inventory-%1-%2").arg(width).arg(language));
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(InventoryScreenTest)
#include "tst_inventoryscreen.moc"
