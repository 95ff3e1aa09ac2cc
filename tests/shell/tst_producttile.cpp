/*
 * Checks how catalog products become text, list tiles and a details sheet, from plain number
 * formatting up to painted rows that fetch pictures over HTTP. The early slots pass product JSON
 * to the text builders and compare the resulting lines, mostly after shown() has taken out the
 * direction marks. The middle slots open ProductDetailsView over a real window and measure its
 * widgets. The last ones ask ProductTileDelegate for heights and boxes, paint it in a list view,
 * and follow ProductImageCache through arrivals and failures against a local server. The test
 * class has no fields, so each slot builds the windows, caches and servers it needs and does not
 * depend on an earlier one.
 */
#include "core/theme/AppFonts.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/ElidedTextLabel.h"
#include "features/catalog/widgets/CatalogListView.h"
#include "features/catalog/widgets/CatalogTexts.h"
#include "features/catalog/widgets/ProductDetailsSheet.h"
#include "features/catalog/widgets/ProductImageCache.h"
#include "features/catalog/widgets/ProductTileDelegate.h"
#include "support/DevServerFixture.h"

#include <QBuffer>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <httplib.h>

#include <cmath>
#include <limits>

using namespace pemu;

namespace {

// A joined line as the user reads it, without its directional isolates.
QString shown(const QString& line) { return bidi::withoutMarks(line); }

// Strips both halves of each row and keeps the row order, so a whole list of units or batches can
// be compared with plain literals in one QCOMPARE.
std::vector<DetailRowTexts> shown(const std::vector<DetailRowTexts>& rows)
{
    std::vector<DetailRowTexts> plain;
    for (const DetailRowTexts& row : rows)
        plain.push_back({shown(row.caption), shown(row.value)});
    return plain;
}

}  // namespace

// QTest::addColumn and QFETCH pass values through QVariant, so both types must be known to the
// meta-type system. The macro specialises a template in the global namespace, which is why it
// stands between the two unnamed namespaces and not inside one.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(PemuLanguage)

namespace {

// Hands the delegate the real current time. The expiry dates in the tests are counted from the
// real date too, so the two stay in step on whatever day the tests run.
class FixedClock : public Clock {
public:
    UtcTime now() const override { return UtcTime::now(); }
};

// Encodes a plain red picture in memory, so the picture test needs no file on disk. The buffer
// writes straight into bytes and has to be open before save() can use it.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A batch with this expiry date is past its date on any day the tests run, where a fixed date in
// the data would tie the result to the calendar.
QString yesterday() { return QDate::currentDate().addDays(-1).toString(Qt::ISODate); }

}  // namespace

// Qt Test runs each private slot as a test, and a slot named with _data first fills the table for
// its partner, which then runs once per row. A failing QCOMPARE or QVERIFY returns from the slot
// at once, so later checks may rely on the earlier ones, such as a pointer already found to be
// set.
class ProductTileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Money has two decimals and a quantity three, but a whole amount shows none: 1500 stays
    // "1500", while 1500.5 gives "1500.50" and "1500.500".
    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("whole") << 1500.0 << "1500" << "1500";
        QTest::newRow("half") << 1500.5 << "1500.50" << "1500.500";
        // 0.125 is exact in binary, so this is a true tie between 0.12 and 0.13, and it goes away
        // from zero. Rounding half to even would give 0.12.
        QTest::newRow("half away from zero") << 0.125 << "0.13" << "0.125";
        // The double nearest to 2.675 is slightly smaller, about 2.67499999999999982, so two
        // decimals give 2.67. Scaling by 100 before rounding could land on 267.5 and wrongly give
        // 2.68.
        QTest::newRow("stored just below") << 2.675 << "2.67" << "2.675";
        // The sign of a negative zero must not reach the text; a plain printf-style format would
        // write "-0".
        QTest::newRow("negative zero") << -0.0 << "0" << "0";
        QTest::newRow("negative whole") << -3.0 << "-3" << "-3";
        QTest::newRow("negative half") << -2.5 << "-2.50" << "-2.500";
        // The sum is 0.30000000000000004 in binary. It is not whole, so it keeps its decimals, and
        // the tiny excess vanishes in the rounding.
        QTest::newRow("sum of tenths") << 0.1 + 0.2 << "0.30" << "0.300";
        // Also stored slightly nearer to zero than written, so two decimals give -1.00 and not
        // -1.01. The result keeps its minus sign and its decimals because the amount itself is
        // neither zero nor whole.
        QTest::newRow("negative rounds away") << -1.005 << "-1.00" << "-1.005";
        QTest::newRow("a third") << 0.3333 << "0.33" << "0.333";
        QTest::newRow("not a number") << std::nan("") << "NaN" << "NaN";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "Infinity" << "Infinity";
        // A signed 64-bit integer ends near 9.22e18, so a whole number of this size cannot be
        // formatted by way of such a cast. 1e19 itself is exact as a double, so every digit can be
        // checked.
        QTest::newRow("beyond 2^63 stays exact") << 1e19 << "10000000000000000000" << "10000000000000000000";
    }

    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, money);
        QFETCH(QString, quantity);
        QCOMPARE(catalogMoney(amount), money);
        QCOMPARE(catalogQuantity(amount), quantity);
    }

    void tilePrice_data()
    {
        QTest::addColumn<Json>("product");
        QTest::addColumn<QString>("money");
        // Four prices compete here: 1000, a discount of 900, 5 on a unit that is not the default,
        // and 2500 on the default unit. The default unit is found by its flag and not by its
        // place, as it comes second in the list.
        QTest::newRow("the default unit's price wins")
            << Json{{"sale_price", 1000}, {"discount_price", 900},
                    {"units", Json::array({Json{{"is_default", false}, {"sale_price", 5}},
                                           Json{{"is_default", true}, {"sale_price", 2500}}})}}
            << "2500 IQD";
        // Zero is a value and must not be taken for a missing discount; the null in the "no
        // discount" row below is what falls back to sale_price.
        QTest::newRow("a discount of 0 is a price") << Json{{"discount_price", 0}, {"sale_price", 1000}} << "0 IQD";
        QTest::newRow("a discount above the price is used") << Json{{"discount_price", 1200}, {"sale_price", 1000}}
                                                            << "1200 IQD";
        QTest::newRow("no discount") << Json{{"discount_price", nullptr}, {"sale_price", 1000}} << "1000 IQD";
        // A default unit that carries no price passes the choice back to the product's own price.
        // Compare the last row, where the unit has a price that is refused.
        QTest::newRow("default unit without a price")
            << Json{{"sale_price", 750.5}, {"units", Json::array({Json{{"is_default", true}}})}} << "750.50 IQD";
        // Only a JSON boolean marks the default unit. The text "true" does not, so the unit's 99
        // is ignored and the product's 10 is used.
        QTest::newRow("is_default as text is not default")
            << Json{{"sale_price", 10}, {"units", Json::array({Json{{"is_default", "true"}, {"sale_price", 99}}})}}
            << "10 IQD";
        // Missing prices count as 0, which is still a price. "No price" is kept for values that
        // are present but refused.
        QTest::newRow("no prices at all") << Json::object() << "0 IQD";
        // Read as the till reads prices: what it refuses to sell at is no price here either.
        QTest::newRow("the largest price a till takes") << Json{{"sale_price", 1e12}} << "1000000000000 IQD";
        // Text that holds a number is accepted, and the blanks around it are ignored.
        QTest::newRow("a price text") << Json{{"sale_price", " 1500 "}} << "1500 IQD";
        QTest::newRow("above the limit") << Json{{"sale_price", 5e12}} << "No price";
        QTest::newRow("1e308") << Json{{"sale_price", 1e308}} << "No price";
        QTest::newRow("negative") << Json{{"sale_price", -1}} << "No price";
        // The discount is chosen first and judged afterwards, so a refused discount gives "No
        // price" and does not fall back to the valid 1000.
        QTest::newRow("a negative discount") << Json{{"discount_price", -1}, {"sale_price", 1000}} << "No price";
        QTest::newRow("NaN as text") << Json{{"sale_price", "NaN"}} << "No price";
        // A number too large for a double is kept in the catalog file as its text.
        QTest::newRow("a raw 1e400") << Json{{"sale_price", "1e400"}} << "No price";
        QTest::newRow("a word") << Json{{"sale_price", "free"}} << "No price";
        // The same order holds for units: the default unit's price is picked, then refused, and
        // the product's 10 is not used in its place.
        QTest::newRow("a default unit of 1e308")
            << Json{{"sale_price", 10}, {"units", Json::array({Json{{"is_default", true}, {"sale_price", 1e308}}})}}
            << "No price";
    }

    void tilePrice()
    {
        QFETCH(Json, product);
        QFETCH(QString, money);
        const ProductTileTexts texts = productTileTexts(product, PemuStrings(PemuLanguage::english));
        QCOMPARE(shown(texts.money), money);
        QVERIFY(shown(texts.compactLine).startsWith(money + QStringLiteral("  ·  ")));
        // One isolate around amount and code: an Arabic tile reads "2500 IQD", not "IQD 2500".
        if (money != QLatin1String("No price"))
            QCOMPARE(texts.money, bidi::isolated(money));
        // The qualifier is needed because this slot has the same name and would hide the free
        // function. The optional has to be empty in exactly the rows that read "No price", so the
        // text and the number cannot disagree; a product without prices still holds a value, 0.
        QCOMPARE(pemu::tilePrice(product).has_value(), money != QLatin1String("No price"));
    }

    void tileLines_data()
    {
        QTest::addColumn<Json>("product");
        QTest::addColumn<QString>("codeLine");
        QTest::addColumn<QString>("compactLine");
        QTest::addColumn<QString>("stockLine");
        QTest::addColumn<QString>("lookupLine");
        // A quantity that is not whole shows three decimals, so 2.5 becomes "2.500" in both the
        // compact line and the stock line.
        QTest::newRow("everything")
            << Json{{"name", "Panadol"}, {"code", "P-1"}, {"barcode", "629"}, {"sale_price", 1500}, {"stock_quantity", 2.5},
                    {"base_unit_name", "Box"}, {"category_name", "Pain"}, {"supplier_name", "Rafidain"}}
            << QStringLiteral("P-1  •  629") << QStringLiteral("1500 IQD  ·  Available in this branch: 2.500 Box")
            << QStringLiteral("2.500  Box") << QStringLiteral("Pain · Rafidain");
        // An empty code is dropped together with its separator, leaving just "629". A missing unit
        // leaves the blanks that stood before it, so the expected stock text ends in two spaces
        // and the compact line in one.
        QTest::newRow("only a barcode, no unit, no lookups")
            << Json{{"barcode", "629"}, {"code", ""}, {"stock_quantity", 7}, {"category_name", nullptr}}
            << QStringLiteral("629") << QStringLiteral("0 IQD  ·  Available in this branch: 7 ")
            << QStringLiteral("7  ") << QStringLiteral("Uncategorized · No supplier");
        QTest::newRow("neither code nor barcode") << Json{{"name", "x"}} << QString()
                                                  << QStringLiteral("0 IQD  ·  Available in this branch: 0 ")
                                                  << QStringLiteral("0  ") << QStringLiteral("Uncategorized · No supplier");
    }

    void tileLines()
    {
        QFETCH(Json, product);
        QFETCH(QString, codeLine);
        QFETCH(QString, compactLine);
        QFETCH(QString, stockLine);
        QFETCH(QString, lookupLine);
        const ProductTileTexts texts = productTileTexts(product, PemuStrings(PemuLanguage::english));
        QCOMPARE(shown(texts.codeLine), codeLine);
        QCOMPARE(shown(texts.compactLine), compactLine);
        QCOMPARE(shown(texts.stockLine), stockLine);
        QCOMPARE(shown(texts.lookupLine), lookupLine);
    }

    // The words follow the language, while the amount, the digits and the currency code stay the
    // same. A product without a name shows a dash.
    void tileTextsFollowTheLanguage()
    {
        const Json product{{"stock_quantity", 3}, {"base_unit_name", "علبة"}};
        const ProductTileTexts kurdish = productTileTexts(product, PemuStrings(PemuLanguage::kurdish));
        QCOMPARE(shown(kurdish.compactLine), QStringLiteral("0 IQD  ·  بڕی بەردەست لەم لقەدا: 3 علبة"));
        QCOMPARE(shown(kurdish.lookupLine), QStringLiteral("بێ پۆل · بێ دابینکەر"));
        QCOMPARE(productTileTexts(Json::object(), PemuStrings(PemuLanguage::arabic)).name, QStringLiteral("—"));
    }

    void detailsTexts()
    {
        // The five unit entries cover a default unit, a real factor, a unit without a price, an
        // entry that is not an object, and a price out of range.
        const Json product{
            {"id", 12},
            {"name", "Amoxicillin"},
            {"code", "AMX"},
            {"stock_quantity", 40},
            {"base_unit_name", "Capsule"},
            {"category_name", "Antibiotics"},
            {"is_active", false},
            {"units", Json::array({Json{{"name", "Capsule"}, {"is_default", true}, {"sale_price", 250}, {"factor", 1}, {"barcode", "111"}},
                                   Json{{"name", "Box"}, {"sale_price", 4500.5}, {"factor", 12.0}},
                                   Json{{"name", "Strip"}, {"factor", 0.5}, {"barcode", ""}}, "junk",
                                   Json{{"name", "Carton"}, {"factor", 100}, {"sale_price", 1e308}}})},
            {"batches", Json::array({Json{{"batch_no", "B-1"}, {"expiry_date", "2026-01-31"}, {"quantity", 12.5}},
                                     Json{{"batch_no", ""}, {"quantity", 0}}})},
        };
        const ProductDetailsTexts texts = productDetailsTexts(product, PemuStrings(PemuLanguage::english));
        // The sheet keeps a dash in the place of a missing barcode, unlike the tile, which drops
        // the empty part and its separator.
        QCOMPARE(shown(texts.codeLine), QStringLiteral("AMX   •   —"));
        QCOMPARE(shown(texts.lookupLine), QStringLiteral("Antibiotics   •   No supplier"));
        QCOMPARE(shown(texts.stock.value), QStringLiteral("40 Capsule"));
        QCOMPARE(texts.stock.caption, QStringLiteral("Available in this branch"));
        QCOMPARE(texts.status, (DetailRowTexts{"Product status", "Inactive"}));
        // The string "junk" is skipped, so five entries give four rows. The default unit carries a
        // bullet after its name. A factor prints as its JSON type has it: the integer 1 gives
        // "×1", the real 12.0 gives "×12.0". An absent or empty barcode adds nothing to the end of
        // the line.
        const std::vector<DetailRowTexts> units{{"Capsule  •", "250 IQD  ·  ×1  ·  111"},
                                                {"Box", "4500.50 IQD  ·  ×12.0"},
                                                {"Strip", "0 IQD  ·  ×0.5"},
                                                {"Carton", "No price  ·  ×100"}};
        QCOMPARE(shown(texts.units), units);
        // A batch with an empty number and no expiry date still gets its row, with a dash for
        // each, so its quantity is not lost from the sheet.
        const std::vector<DetailRowTexts> batches{{"B-1", "2026-01-31  ·  12.500"}, {"—", "—  ·  0"}};
        QCOMPARE(shown(texts.batches), batches);
    }

    // An Arabic category beside a Latin supplier: each value sits in its own isolate, so the
    // line keeps "<category> · <supplier>" from the start edge in either direction.
    void joinedLinesIsolateEachValue()
    {
        const Json product{{"code", "AMX-500"}, {"barcode", "6291"}, {"category_name", "مضادات حيوية"},
                           {"supplier_name", "Rafidain Pharma"}, {"stock_quantity", 3}, {"base_unit_name", "علبة"}};
        // Each line also opens with a mark of the interface direction, so a label lays it out
        // in the screen's direction although it has no strong letter outside its isolates.
        const QChar open(0x2068);
        // U+2068 opens an isolate whose direction comes from its first strong letter, and U+2069
        // closes it. The separators stay outside, where the values on either side cannot pull them
        // out of order.
        const QChar close(0x2069);
        // U+200F and U+200E are the invisible right-to-left and left-to-right marks. This slot
        // compares the raw strings without shown(), since these marks are the very thing under
        // test.
        const QString rightToLeft(QChar(0x200F));
        const QString leftToRight(QChar(0x200E));
        const ProductTileTexts tile = productTileTexts(product, PemuStrings(PemuLanguage::arabic));
        QCOMPARE(tile.lookupLine, rightToLeft + open + QStringLiteral("مضادات حيوية") + close + QStringLiteral(" · ") + open
                                      + QStringLiteral("Rafidain Pharma") + close);
        QCOMPARE(tile.codeLine, rightToLeft + open + QStringLiteral("AMX-500") + close + QStringLiteral("  •  ") + open
                                    + QStringLiteral("6291") + close);
        QCOMPARE(tile.stockLine,
                 rightToLeft + open + QStringLiteral("3") + close + QStringLiteral("  ") + open + QStringLiteral("علبة") + close);
        QVERIFY(tile.lookupLine.isRightToLeft());
        const ProductDetailsTexts details = productDetailsTexts(product, PemuStrings(PemuLanguage::english));
        QCOMPARE(details.lookupLine, leftToRight + open + QStringLiteral("مضادات حيوية") + close + QStringLiteral("   •   ")
                                         + open + QStringLiteral("Rafidain Pharma") + close);
        // The first value is Arabic, yet the line counts as left to right: the mark in front of it
        // is the first strong character outside an isolate, and it decides.
        QVERIFY(!details.lookupLine.isRightToLeft());
    }

    void detailsOfABareProduct()
    {
        // Only a JSON false makes a product inactive. The text "false" is not a boolean, so the
        // status still reads as active.
        const ProductDetailsTexts texts = productDetailsTexts(Json{{"is_active", "false"}}, PemuStrings(PemuLanguage::arabic));
        QCOMPARE(texts.name, QStringLiteral("—"));
        QCOMPARE(shown(texts.codeLine), QStringLiteral("—   •   —"));
        QCOMPARE(texts.status.value, QStringLiteral("فعال"));
        QCOMPARE(texts.noUnits, QStringLiteral("—"));
        QVERIFY(texts.units.empty());
        QVERIFY(texts.batches.empty());
        // Without a unit list the sheet falls back to the base unit's name, and to the dash
        // checked above when that is missing too.
        QCOMPARE(productDetailsTexts(Json{{"base_unit_name", "Box"}}, PemuStrings(PemuLanguage::english)).noUnits,
                 QStringLiteral("Box"));
    }

    void manageButtons_data()
    {
        // Both buttons need the permission and a numeric id whose whole part is above zero: 3.7
        // counts as 3 and passes, 0.5 counts as 0 and fails. An id given as text fails even though
        // it reads as a number.
        QTest::addColumn<Json>("id");
        QTest::addColumn<bool>("canManage");
        QTest::addColumn<bool>("shown");
        QTest::newRow("server product, may manage") << Json(7) << true << true;
        QTest::newRow("server product, may not manage") << Json(7) << false << false;
        QTest::newRow("made on the device") << Json(-1718000000000000LL) << true << false;
        QTest::newRow("real id above 1") << Json(3.7) << true << true;
        QTest::newRow("whole part 0") << Json(0.5) << true << false;
        QTest::newRow("id as text") << Json("7") << true << false;
        QTest::newRow("no id") << Json() << true << false;
    }

    void manageButtons()
    {
        QFETCH(Json, id);
        QFETCH(bool, canManage);
        // The column's variable hides the helper function of the same name for the rest of this
        // slot, so texts are compared directly here.
        QFETCH(bool, shown);
        QWidget window;
        window.resize(800, 700);
        window.show();
        Json product{{"name", "x"}};
        // The "no id" row carries a null, and the key is then left out altogether, so the sheet
        // sees a product without an id and not one with a null id.
        if (!id.is_null())
            product["id"] = id;
        int edits = 0;
        BottomSheet* sheet = ProductDetailsView::open(&window, {product, PemuLanguage::english, canManage, [&] { ++edits; }, {}});
        auto* view = qobject_cast<ProductDetailsView*>(sheet->content());
        QVERIFY(view);
        // A button that does not apply is not created at all, so its getter returns null; looking
        // for a hidden button would not do.
        QCOMPARE(view->editButton() != nullptr, shown);
        QCOMPARE(view->deactivateButton() != nullptr, shown);
        if (shown) {
            QCOMPARE(view->editButton()->text(), QStringLiteral("Edit product"));
            QCOMPARE(view->deactivateButton()->text(), QStringLiteral("Deactivate product"));
            // Edit closes the sheet first, then runs.
            const QPointer<BottomSheet> watched(sheet);
            // The click runs its handlers before it returns, so the callback has already counted
            // once while the sheet is still on its way out. The sheet object goes later, when
            // events are processed; the QPointer turns null at that moment, which QTRY_VERIFY
            // waits for.
            view->editButton()->click();
            QCOMPARE(edits, 1);
            QVERIFY(sheet->isClosing());
            QTRY_VERIFY(!watched);
        }
    }

    // No text of the sheet pushes it wider than itself, in any language, at the smallest window
    // and a wide one: a 1e308 price reads "No price", and a name, code and barcode without a
    // blank wrap inside the card; the buttons, the branch stock and the status stay in view.
    void detailsSheetKeepsEveryTextInside_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::addColumn<int>("width");
        for (const int width : {800, 1400}) {
            QTest::addRow("arabic %d", width) << PemuLanguage::arabic << width;
            QTest::addRow("english %d", width) << PemuLanguage::english << width;
            QTest::addRow("kurdish %d", width) << PemuLanguage::kurdish << width;
        }
    }

    void detailsSheetKeepsEveryTextInside()
    {
        QFETCH(PemuLanguage, language);
        QFETCH(int, width);
        QWidget window;
        window.resize(width, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 240 digits without a blank give ordinary word wrapping no place to break, and they are
        // far wider than the card in either window.
        const std::string unbroken(240, '7');
        const Json product{{"id", 12},
                           {"name", "Paracetamol" + unbroken},
                           {"code", "CODE-" + unbroken},
                           {"barcode", unbroken},
                           {"sale_price", 1e308},
                           {"stock_quantity", 4},
                           {"base_unit_name", "Box"},
                           {"units", Json::array({Json{{"name", "Box"}, {"is_default", true}, {"sale_price", 1e308},
                                                       {"factor", 1}, {"barcode", unbroken}}})}};
        BottomSheet* sheet = ProductDetailsView::open(&window, {product, language, true, {}, {}});
        auto* view = qobject_cast<ProductDetailsView*>(sheet->content());
        QVERIFY(view);
        // Waits until the bottom edge of the panel rests on the bottom edge of the window.
        // Positions read before that could belong to a panel that is still moving.
        QTRY_COMPARE(sheet->panel()->y() + sheet->panel()->height(), window.height());
        const PemuStrings strings(language);
        // Widgets sit at different depths, so each rectangle is moved into the window's
        // coordinates before it is compared. The same is done for the parts and the buttons below.
        const QRect card = sheet->panel()->rect().translated(sheet->panel()->mapTo(&window, QPoint()));
        QVERIFY(QRect(QPoint(), window.size()).contains(card));
        // The body may scroll down, never across: every widget of it lies within the card's width.
        for (const QWidget* part : view->findChildren<QWidget*>()) {
            // Hidden widgets may keep a stale or default geometry, which says nothing about what
            // the user sees.
            if (!part->isVisible())
                continue;
            const QRect at = part->rect().translated(part->mapTo(&window, QPoint()));
            QVERIFY2(at.left() >= card.left() && at.right() <= card.right(),
                     qPrintable(QStringLiteral("%1 %2 lies at %3..%4 in a card at %5..%6")
                                    .arg(QString::fromLatin1(part->metaObject()->className()), part->objectName())
                                    .arg(at.left()).arg(at.right()).arg(card.left()).arg(card.right())));
            // And every text has room for some of itself: none is squeezed out of view.
            if (const auto* label = qobject_cast<const ElidedTextLabel*>(part))
                QVERIFY2(label->text().isEmpty() || !label->visibleLines().isEmpty(), qPrintable(label->text()));
        }
        for (const QPushButton* button : {view->editButton(), view->deactivateButton()}) {
            QVERIFY(button && button->isVisible());
            const QRect at = button->rect().translated(button->mapTo(&window, QPoint()));
            QVERIFY(card.contains(at));
            // Lying inside the card is not enough, as a layout could have squeezed the button;
            // below its minimum hint the caption would be cut.
            QVERIFY(button->width() >= button->minimumSizeHint().width());
        }
        const QStringList texts = view->shownTexts();
        // filter() matches parts of strings, so the price text is also found inside a longer unit
        // line.
        QVERIFY(!texts.filter(strings.zeroPrice()).isEmpty());
        QVERIFY(texts.filter(QStringLiteral("e+308")).isEmpty());
        QVERIFY(texts.filter(QStringLiteral("100000000000000000000")).isEmpty());
        QVERIFY(texts.contains(strings.active()));
        sheet->dismiss();
    }

    void detailsSheetStaysWithinItsShare()
    {
        QWidget window;
        window.resize(500, 600);
        window.show();
        Json batches = Json::array();
        // Sixty batches, B0 to B59, need far more height than the sheet may take, so the limit is
        // really put to work.
        for (int i = 0; i < 60; ++i)
            batches.push_back(Json{{"batch_no", "B" + std::to_string(i)}, {"expiry_date", "2030-01-01"}, {"quantity", i}});
        BottomSheet* sheet = ProductDetailsView::open(&window, {Json{{"name", "Many"}, {"batches", batches}}, PemuLanguage::kurdish, false, {}, {}});
        auto* view = qobject_cast<ProductDetailsView*>(sheet->content());
        QTRY_COMPARE(sheet->panel()->y() + sheet->panel()->height(), window.height());
        // The share is taken of the window's height of 600, with 12 pixels of leeway on top.
        QVERIFY(sheet->panel()->height() <= int(600 * ProductDetailsView::kHeightShare) + 12);
        // The last batch is still among the texts, so the limit on the height does not cost any
        // rows.
        QVERIFY(view->shownTexts().contains(QStringLiteral("B59")));
        QVERIFY(view->shownTexts().contains(QStringLiteral("باتچ و بەسەرچوون")));
        sheet->dismiss();
    }

    // rowHeight() takes a font and no product, so the height depends on the font and the layout
    // chosen by setCompact(), which has to be set before asking.
    void tilesOfOneLayoutShareAHeight()
    {
        ProductImageCache pictures;
        FixedClock clock;
        ProductTileDelegate delegate(&pictures, clock);
        const QFont font;
        delegate.setCompact(true);
        const int compact = delegate.rowHeight(font);
        delegate.setCompact(false);
        const int wide = delegate.rowHeight(font);
        QVERIFY(compact >= ProductTileDelegate::kPictureSide + ProductTileDelegate::kGapBelow);
        QVERIFY(wide >= ProductTileDelegate::kPictureSide + ProductTileDelegate::kGapBelow);
        delegate.setSideMargin(26);
        // The tile's width is capped at 1380 and centred: (2000 - 1380) / 2 = 310 on each side. In
        // the 700 wide row the margins decide instead, 700 - 2 × 26 = 648. Both heights lose 8 of
        // the row's 90 to the gap below the tile.
        QCOMPARE(delegate.tileRect(QRect(0, 0, 2000, 90)), QRect(310, 0, 1380, 82));
        QCOMPARE(delegate.tileRect(QRect(0, 0, 700, 90)), QRect(26, 0, 648, 82));
    }

    // A wide tile in the app's font of each language, at the widths of an 800 and a 1280 window:
    // low enough for eight tiles in the list of a 1280 × 720 window (632 high once the top block
    // has folded away), with every text whole, inside the tile and clear of the others.
    void aWideTileIsLowAndShowsEveryTextWhole_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<Json>("product");
        const Json english{{"name", "Montelukast 250 mg Tablets (Dar Al Dawa)"}, {"code", "PH-000033"},
                           {"barcode", "6260000002310"}, {"sale_price", 14750}, {"stock_quantity", 302},
                           {"base_unit_name", "Tablet"}, {"category_name", "Allergy medicines"},
                           {"supplier_name", "Al Rafidain Pharmaceuticals"}};
        // Of the three products only this one has a batch, already expired, so its rows are the
        // ones that must also find room for the badge.
        const Json arabic{{"name", "هيدروكورتيزون 100 ملغ كريم - دار الدواء"}, {"code", "PH-000034"},
                          {"barcode", "6260000002389"}, {"sale_price", 6250.5}, {"stock_quantity", 93.25},
                          {"base_unit_name", "أنبوب"}, {"category_name", "أدوية جلدية"},
                          {"supplier_name", "شركة الرافدين للأدوية"},
                          {"batches", Json::array({Json{{"quantity", 2}, {"expiry_date", yesterday().toStdString()}}})}};
        const Json kurdish{{"name", "پاراسیتامۆڵ ٥٠٠ ملگ - کۆمپانیای دەرمانی کوردستان"}, {"code", "PH-000035"},
                           {"barcode", "6260000002457"}, {"sale_price", 2000}, {"stock_quantity", 99},
                           {"base_unit_name", "قوتوو"}, {"category_name", "دەرمانی ئازارشکێن"},
                           {"supplier_name", "کۆگای دەرمانی هەولێر"}};
        for (int width : {748, 968}) {
            QTest::addRow("english %d", width) << PemuLanguage::english << width << english;
            QTest::addRow("arabic %d", width) << PemuLanguage::arabic << width << arabic;
            QTest::addRow("kurdish %d", width) << PemuLanguage::kurdish << width << kurdish;
        }
    }

    void aWideTileIsLowAndShowsEveryTextWhole()
    {
        QFETCH(PemuLanguage, language);
        QFETCH(int, width);
        QFETCH(Json, product);
        // The fonts must be registered before the theme's font is taken and measured, or a
        // substitute font would decide the heights and widths. An empty list is the expected
        // answer.
        QCOMPARE(AppFonts::registerFrom(qEnvironmentVariable("PEMU_TEST_DATA")), QStringList());
        const QFont font = (language == PemuLanguage::english ? PemuTheme::build() : PemuTheme::light()).font();
        ProductImageCache pictures;
        FixedClock clock;
        ProductTileDelegate delegate(&pictures, clock);
        delegate.setCompact(false);
        // Eight rows in 632 pixels leave at most 79 for each, the gap below the tile included.
        QVERIFY2(8 * delegate.rowHeight(font) <= 632, qPrintable(QString::number(delegate.rowHeight(font))));

        const PemuStrings strings(language);
        // The row is 52 wider than the width in the table, to leave room for the side margins: 748
        // makes a row of 800.
        const QRect tile = delegate.tileRect(QRect(0, 0, width + 52, delegate.rowHeight(font)));
        const ProductTileLayout placed =
            delegate.layout(tile, font, productTileTexts(product, strings), product.contains("batches"), strings.expired());
        // Pointers into placed, so the loop can name each text in a failure message; placed has to
        // outlive this list.
        const std::vector<std::pair<const char*, const ProductTileLayout::Text*>> texts{
            {"name", &placed.name}, {"codes", &placed.codeLine}, {"money", &placed.money},
            {"stock", &placed.stock}, {"lookups", &placed.lookups}};
        std::vector<QRect> taken{placed.picture, placed.chevron};
        // The badge's box is checked just for the product that was laid out with one.
        if (product.contains("batches"))
            taken.push_back(placed.badge.box);
        for (const auto& [what, text] : texts) {
            QVERIFY2(text->whole, qPrintable(QStringLiteral("%1 cut to \"%2\"").arg(QLatin1String(what), text->shown)));
            QVERIFY2(tile.contains(text->box), what);
            taken.push_back(text->box);
        }
        // Compares each pair once. In a failure message 0 is the picture and 1 the chevron; then
        // comes the badge, if there is one, and after it the texts in the order listed above.
        for (std::size_t a = 0; a < taken.size(); ++a) {
            for (std::size_t b = a + 1; b < taken.size(); ++b)
                QVERIFY2(!taken[a].intersects(taken[b]), qPrintable(QStringLiteral("boxes %1 and %2 overlap").arg(a).arg(b)));
        }
    }

    void tilePaintsAndAsksForItsPictureOnce()
    {
        test::DevServerFixture server;
        // Twice as wide as high, so the check on the stored size shows that a picture of another
        // shape still ends up square.
        const QByteArray png = pngBytes(400, 200);
        // The path is a pattern, hence the escaped dot. The handler keeps its own copy of the
        // bytes and so does not depend on the local variable.
        server.server().handleOutsideApi("GET", "/pictures/ok\\.png", [png](devserver::RouteContext& context) {
            context.response.set_content(png.toStdString(), "image/png");
        });
        const QString address = server.baseUrl() + QStringLiteral("/pictures/ok.png");

        // One product with a picture and an expired batch, one with neither, so painting takes
        // both ways through the delegate and a single arrival is expected.
        const Json products = Json::array({Json{{"name", "With picture"}, {"image_path", address.toStdString()},
                                                {"batches", Json::array({Json{{"expiry_date", yesterday().toStdString()}, {"quantity", 5}}})}},
                                           Json{{"name", "Without"}}});
        ProductImageCache pictures;
        FixedClock clock;
        CatalogListView view;
        CatalogProductModel model;
        // The delegate is given the cache and the clock from outside, so both are declared before
        // it and are destroyed after it.
        ProductTileDelegate delegate(&pictures, clock);
        model.setRows(pemu::shareProducts(pemu::ProductList::fromJson(products)), {0, 1});
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.setLayoutDirection(Qt::RightToLeft);
        view.resize(600, 400);
        // The spy has to listen before the view is shown, because painting is what asks for the
        // picture and the signal could otherwise be missed.
        QSignalSpy arrived(&pictures, &ProductImageCache::pictureArrived);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(arrived.size(), 1);
        const QImage picture = pictures.picture(address);
        QCOMPARE(picture.size(), QSize(ProductImageCache::kStoredSide, ProductImageCache::kStoredSide));
        // repaint() paints at once, this time with the picture in the cache, so the single request
        // in the log below covers the paints before and after the arrival.
        view.viewport()->repaint();
        QCOMPARE(server.log().matching("GET", "/pictures/ok.png").size(), 1u);
        // A plain request: nothing of the session travels with a picture.
        QVERIFY(!server.log().matching("GET", "/pictures/ok.png").front().header("Authorization"));
    }

    void picturesThatCannotBeLoaded()
    {
        test::DevServerFixture server;
        server.server().handleOutsideApi("GET", "/pictures/text", [](devserver::RouteContext& context) {
            context.response.set_content("not a picture", "text/plain");
        });
        ProductImageCache pictures;
        QSignalSpy failed(&pictures, &ProductImageCache::pictureFailed);
        // Four ways to fail: an address the server has no picture for, a reply that is not an
        // image, a scheme other than HTTP, and a path without a host.
        const QStringList addresses{server.baseUrl() + "/pictures/missing.png", server.baseUrl() + "/pictures/text",
                                    QStringLiteral("file:///etc/hostname"), QStringLiteral("storage/x.png")};
        // The first call returns a null image straight away; the failure is reported later through
        // the signal, so the null alone does not yet mean that loading failed.
        for (const QString& address : addresses)
            QVERIFY(pictures.picture(address).isNull());
        QTRY_COMPARE(failed.size(), addresses.size());
        // Asking again after the failure must give the remembered result, and these calls are what
        // could start a second attempt.
        for (const QString& address : addresses) {
            QVERIFY(pictures.hasFailed(address));
            QVERIFY(pictures.picture(address).isNull());
        }
        // Lets the event loop run for a moment, so that a second attempt would have time to report
        // its failure and raise the count.
        QTest::qWait(50);
        QCOMPARE(failed.size(), addresses.size());  // not asked again
    }
};

// Creates the application object that the widgets and fonts need, then runs the slots. The class
// is declared in this source file, so its generated moc code has to be included after it.
QTEST_MAIN(ProductTileTest)
#include "tst_producttile.moc"
