// The inventory screen offscreen: the permission text, cards below 760 pixels and the table
// from 760, paging, sorting by the column headings, the print action and its failure notice,
// the product sheet, the empty states, and a name for every control.
#include "core/widgets/BidiText.h"
#include "../catalog/CatalogTestSupport.h"

#include "core/widgets/SnackBar.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/inventory/InventoryController.h"
#include "features/inventory/widgets/InventoryProductSheet.h"
#include "features/inventory/widgets/RetailInventoryScreen.h"
#include "features/inventory/widgets/InventoryRowsModel.h"
#include "support/AccessibilityWalk.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using pemu::RetailInventoryScreen;
using pemu::inventory::InventoryRowsModel;
using pemu::test::awaitTask;

Q_DECLARE_METATYPE(PemuLanguage)

namespace {

QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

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
    list[0]["batches"] = Json::array({Json{{"batch_no", "EXP-1"}, {"expiry_date", day(10).toStdString()}, {"quantity", 4}}});
    list[1]["stock_quantity"] = 3;
    list[1]["units"] = Json::array({Json{{"name", "Strip"}, {"factor", 10}, {"barcode", "STRIP-1"}}});
    list[1]["batches"] = Json::array({Json{{"batch_no", "B-LATE"}, {"expiry_date", day(400).toStdString()}, {"quantity", 2}},
                                      Json{{"batch_no", "B-OLD"}, {"expiry_date", day(-5).toStdString()}, {"quantity", 1}},
                                      Json{{"batch_no", ""}, {"quantity", 0}}});
    return list;
}

}  // namespace

class InventoryScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    RetailCatalogStore m_store;

    void seed(int count)
    {
        awaitTask(m_store.saveSync(1, 1, 1, true, catalogOf(count), Json(pemu::UtcTime::now().toIsoString()),
                                   Json::array({Json{{"id", 1}, {"name", "Shelf 1"}}, Json{{"id", 2}, {"name", "Shelf 2"}},
                                                Json{{"id", 3}, {"name", "Shelf 3"}}}),
                                   Json::array()));
    }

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

    std::unique_ptr<RetailInventoryScreen> shown(int width, RetailInventoryInputs in = inputs())
    {
        auto screen = std::make_unique<RetailInventoryScreen>(in);
        screen->resize(width, 900);
        screen->show();
        if (!QTest::qWaitFor([&] { return !screen->controller().loading(); }, 20000))
            QTest::qFail("the screen did not load", __FILE__, __LINE__);
        return screen;
    }

    template <typename T>
    static T* child(QWidget* screen, const char* name)
    {
        return screen->findChild<T*>(QString::fromLatin1(name));
    }

    static void saveShot(QWidget* widget, const QString& name)
    {
        const QByteArray folder = qgetenv("PEMU_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QTest::qWait(400);  // let the layout settle and a sheet slide up
        widget->window()->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        pemu::CatalogFileCache::clear();
    }

    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_platform.reset();
    }

    void withoutThePermissionOnlyItsTextShows()
    {
        seed(5);
        auto screen = shown(1000, inputs(PemuLanguage::english, false));
        QVERIFY(!child<QWidget>(screen.get(), "inventoryScroll")->isVisible());
        QVERIFY(!screen->controller().hasProducts());
        const auto labels = screen->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
            return l->isVisible() && l->text() == QStringLiteral("You do not have permission to view inventory.");
        }));
    }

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
        QCOMPARE(child<QListView>(screen.get(), "inventoryCards")->isVisible(), compact);
        QCOMPARE(child<QTableView>(screen.get(), "inventoryTable")->isVisible(), !compact);
        auto* print = child<QPushButton>(screen.get(), "inventoryPrint");
        QCOMPARE(print->text().isEmpty(), compact);
        QCOMPARE(print->accessibleName(), QStringLiteral("Print report"));
    }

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
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(range->text(), QStringLiteral("101–120 of 120"));
        QCOMPARE(page->text(), QStringLiteral("3 / 3"));
        QVERIFY(!next->isEnabled());
        QVERIFY(previous->isEnabled());
        QCOMPARE(child<QTableView>(screen.get(), "inventoryTable")->model()->rowCount(), 20);
        QVERIFY(child<QLabel>(screen.get(), "inventoryCount")->text().startsWith(QStringLiteral("120 items  ·  Updated ")));
        saveShot(screen.get(), QStringLiteral("inventory-wide-en"));
    }

    void columnHeadingsSort()
    {
        seed(30);
        auto screen = shown(1100);
        auto* table = child<QTableView>(screen.get(), "inventoryTable");
        QHeaderView* header = table->horizontalHeader();
        auto stockAt = [&](int row) { return table->model()->index(row, InventoryRowsModel::stockColumn).data().toString().toDouble(); };
        auto clickHeading = [&](int column) {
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
        clickHeading(InventoryRowsModel::categoryColumn);  // not a sort column
        QCOMPARE(screen->controller().filters().sortKey, QStringLiteral("name"));
        QCOMPARE(header->sortIndicatorSection(), int(InventoryRowsModel::productColumn));
    }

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
        QCOMPARE(table->model()->index(2, InventoryRowsModel::expiryColumn).data().toString(), QStringLiteral("—"));
        QCOMPARE(table->model()->index(1, InventoryRowsModel::batchesColumn).data().toString(), QStringLiteral("3"));
    }

    void printingIsOffWithoutVisibleRowsAndAFailureIsNoticed()
    {
        seed(10);
        auto screen = shown(1100);
        auto* print = child<QPushButton>(screen.get(), "inventoryPrint");
        QVERIFY(print->isEnabled());
        child<QLineEdit>(screen.get(), "inventorySearch")->setText(QStringLiteral("nothing like this"));
        QVERIFY(!print->isEnabled());
        QCOMPARE(child<QLabel>(screen.get(), "inventoryMessage")->text(), QStringLiteral("No items match this search or filter."));
        awaitTask(screen->printReport());
        QVERIFY(m_platform->printing->jobs().isEmpty());

        child<QToolButton>(screen.get(), "inventoryClearSearch")->click();
        QVERIFY(print->isEnabled());
        awaitTask(screen->printReport());
        QCOMPARE(m_platform->printing->jobs().size(), 1);
        QCOMPARE(m_platform->printing->jobs().at(0).name, QStringLiteral("pemu-inventory-1.pdf"));

        m_platform->printing->setFailure(QStringLiteral("printer gone"));
        const int pageBefore = screen->controller().page();
        awaitTask(screen->printReport());
        QVERIFY(pemu::SnackBar::current() != nullptr);
        QCOMPARE(pemu::SnackBar::current()->text(), QStringLiteral("Could not print the report."));
        QCOMPARE(screen->controller().page(), pageBefore);
        QCOMPARE(screen->controller().visible().size(), std::size_t(10));
    }

    void chipsAndDropDownsFilter()
    {
        seed(30);
        auto screen = shown(1100);
        auto* categories = child<QComboBox>(screen.get(), "inventoryCategories");
        QCOMPARE(categories->count(), 4);
        QCOMPARE(categories->itemText(0), QStringLiteral("All categories"));
        categories->setCurrentIndex(2);
        Q_EMIT categories->activated(2);
        QCOMPARE(screen->controller().filters().category, QStringLiteral("2"));
        QCOMPARE(screen->controller().visible().size(), std::size_t(10));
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
        QVERIFY(texts.indexOf(QStringLiteral("B-LATE")) < texts.indexOf(QStringLiteral("No batch number")));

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
        sheet->resize(480, 900);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        const bool rtl = language != PemuLanguage::english;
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
        const QRect nameBox(name->mapTo(sheet.get(), QPoint()), name->size());
        const QRect barcodeBox(barcode->mapTo(sheet.get(), QPoint()), barcode->size());
        QVERIFY(rtl ? barcodeBox.right() < middle : barcodeBox.left() > middle);
        // Where the name's ink is: against the start edge of its label.
        const QImage image = name->grab().toImage();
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
        if (rtl)
            QVERIFY2(nameBox.left() + last > sheet->width() - 60, qPrintable(QString::number(nameBox.left() + last)));
        else
            QVERIFY2(nameBox.left() + first < 60, qPrintable(QString::number(nameBox.left() + first)));
    }

    void tappingACardOpensTheSheet()
    {
        seed(3);
        auto screen = shown(600);
        auto* cards = child<QListView>(screen.get(), "inventoryCards");
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualRect(cards->model()->index(1, 0)).center());
        QTRY_VERIFY_WITH_TIMEOUT(screen->window()->findChild<QWidget*>(QStringLiteral("inventoryProductSheet")) != nullptr, 10000);
        saveShot(screen.get(), QStringLiteral("inventory-sheet-en"));
    }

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

    void everyControlHasAName()
    {
        QFETCH(int, width);
        QFETCH(int, language);
        seed(60);
        auto screen = shown(width, inputs(PemuLanguage(language)));
        child<QLineEdit>(screen.get(), "inventorySearch")->setText(QStringLiteral("Product"));
        const QStringList unnamed = pemu::test::unnamedControls(screen.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
        saveShot(screen.get(), QStringLiteral("inventory-%1-%2").arg(width).arg(language));
    }
};

QTEST_MAIN(InventoryScreenTest)
#include "tst_inventoryscreen.moc"
