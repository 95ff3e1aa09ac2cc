/*
 * Drives the product editor dialog and the two functions behind it: productEditorValues turns a
 * stored product into field texts, and productEditorResult turns field texts into the JSON to
 * save. Most dialog tests go through Scene, which opens the editor over a shown window and holds
 * its pending result. A test then types, clicks and saves or closes, and awaits that result once.
 * A save that fails its checks leaves the editor open with errors under the fields, so result()
 * belongs after a successful save or a close.
 */
#include "features/catalog/widgets/ProductEditorDialog.h"
#include "features/catalog/widgets/ProductEditorParts.h"
#include "support/AwaitTask.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace pemu;

// The data tables below carry Json columns, which need the type known to Qt's meta-type system.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<Json>)

namespace {

// With "Not set" at index 0 of the drop-down, Pain (id 5) is index 1 and Vitamins (id 9) is index
// 2; tests that pick by index rely on this order.
const Json kCategories = Json::array({Json{{"id", 5}, {"name", "Pain"}}, Json{{"id", 9}, {"name", "Vitamins"}}});
const Json kSuppliers = Json::array({Json{{"id", 3}, {"name", "Rafidain"}}});

// A product with a default unit and two more.
Json threeUnitProduct()
{
    // The default unit stands second in the list, and its price and barcode (350, C1) differ from
    // the product's own (300, 000), so a test can tell which source was used and that position
    // does not decide. Box has no barcode, which covers a missing key.
    return Json{{"id", 40},
                {"name", "Amoxicillin"},
                {"code", "AMX"},
                {"barcode", "000"},
                {"base_unit_name", "Capsule"},
                {"cost_price", 1500.0},
                {"sale_price", 300},
                {"category_id", 5},
                {"supplier_id", 3},
                {"units", Json::array({Json{{"id", 71}, {"name", "Strip"}, {"factor", 10}, {"sale_price", 2800.0}, {"barcode", "S1"}},
                                       Json{{"id", 70}, {"name", "Capsule"}, {"is_default", true}, {"sale_price", 350}, {"barcode", "C1"}},
                                       Json{{"id", 72}, {"name", "Box"}, {"factor", 20}, {"sale_price", 5500}}})}};
}

// An editor over a shown window; its result is awaited from the start.
struct Scene {
    // Passing std::nullopt as the product opens the editor for a new one.
    explicit Scene(std::optional<Json> product, Json categories = kCategories, Json suppliers = kSuppliers,
                   PemuLanguage language = PemuLanguage::english)
    {
        window.resize(900, 800);
        window.show();
        editor = new ProductEditorDialog(&window, PemuStrings(language), std::move(categories), std::move(suppliers),
                                         std::move(product));
        editor->open();
        // The task is taken right after opening, before a test can close the dialog, so no way of
        // closing is missed. It sits behind a pointer because it is created in the constructor
        // body and moved out later.
        waiting = std::make_unique<QCoro::Task<std::optional<ProductEditorResult>>>(editor->result());
    }

    // Moves the task out, so it can be called once per scene.
    std::optional<ProductEditorResult> result() { return test::awaitTask(std::move(*waiting)); }

    QWidget window;
    // Turns null when the dialog is deleted, which lets a test watch it go; the window is its
    // parent.
    QPointer<ProductEditorDialog> editor;
    std::unique_ptr<QCoro::Task<std::optional<ProductEditorResult>>> waiting;
};

// Whether the whole of a part of the form is inside the visible part of its scroll area.
bool inView(QScrollArea* scroll, QWidget* part)
{
    // Viewport coordinates already include the scrolling: a part scrolled 10 pixels above the top
    // edge gets y = -10 and is not contained, even if the rest of it shows.
    const QRect shown(part->mapTo(scroll->viewport(), QPoint(0, 0)), part->size());
    return scroll->viewport()->rect().contains(shown);
}

// Clears the field before typing, so prefilled texts such as "0" do not mix with the new one. An
// empty text just clears the field.
void type(EditorField* field, const QString& text)
{
    field->edit()->clear();
    QTest::keyClicks(field->edit(), text);
}

}  // namespace

class ProductEditorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fillsANewProduct_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << PemuLanguage::english << "Piece" << "Add product";
        QTest::newRow("Arabic") << PemuLanguage::arabic << "قطعة" << "إضافة منتج";
        QTest::newRow("Kurdish") << PemuLanguage::kurdish << "دانە" << "زیادکردنی بەرهەم";
    }

    void fillsANewProduct()
    {
        QFETCH(PemuLanguage, language);
        QFETCH(QString, piece);
        QFETCH(QString, title);
        // Without a product the texts are defaults: the base unit name follows the language, while
        // cost and price are "0" in each of the three.
        const ProductEditorValues values = productEditorValues(std::nullopt, language);
        QCOMPARE(values.name, QString());
        QCOMPARE(values.code, QString());
        QCOMPARE(values.baseUnit, piece);
        QCOMPARE(values.cost, QStringLiteral("0"));
        QCOMPARE(values.price, QStringLiteral("0"));
        QVERIFY(!values.categoryId && !values.supplierId);
        QVERIFY(values.units.empty());
        Scene scene(std::nullopt, kCategories, kSuppliers, language);
        QCOMPARE(scene.editor->title(), title);
        QVERIFY(scene.editor->unitCards().isEmpty());
    }

    void fillsFromTheDefaultUnit()
    {
        const ProductEditorValues values = productEditorValues(threeUnitProduct(), PemuLanguage::english);
        QCOMPARE(values.barcode, QStringLiteral("C1"));
        QCOMPARE(values.price, QStringLiteral("350"));
        // 1500.0 keeps its decimal part while the whole number 350 above has none, so the text
        // shows how the number was stored.
        QCOMPARE(values.cost, QStringLiteral("1500.0"));  // the stored value's own text form
        QCOMPARE(values.categoryId, std::optional<long long>(5));
        // The texts are id, name, factor, price and barcode. Capsule is missing because the
        // default unit fills the main fields instead of a card; Strip and Box keep their stored
        // order.
        const std::vector<EditorUnitTexts> cards{{"71", "Strip", "10", "2800.0", "S1"}, {"72", "Box", "20", "5500", ""}};
        QCOMPARE(values.units, cards);
    }

    void fillRules_data()
    {
        QTest::addColumn<Json>("product");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("cards");
        const Json plain{{"barcode", "P"}, {"sale_price", 10}};
        Json noDefault = plain;
        // The units have barcodes and prices of their own, yet without a default mark the
        // product's P and 10 must win.
        noDefault["units"] = Json::array({Json{{"name", "A"}, {"barcode", "UA"}, {"sale_price", 1}}, Json{{"name", "B"}}});
        QTest::newRow("no unit marked default: all become cards") << noDefault << "P" << "10" << 2;
        Json twoDefaults = plain;
        twoDefaults["units"] = Json::array({Json{{"is_default", true}, {"barcode", "D1"}, {"sale_price", 7}},
                                            Json{{"is_default", true}, {"barcode", "D2"}, {"sale_price", 8}}});
        QTest::newRow("two defaults: the first supplies, neither is a card") << twoDefaults << "D1" << "7" << 0;
        Json defaultWithout = plain;
        // The default unit lacks both values, so the product's are used. The text entry is no
        // object and must be passed over, not turned into a card or an error.
        defaultWithout["units"] = Json::array({Json{{"is_default", true}, {"name", "Base"}}, "junk"});
        QTest::newRow("a default unit without barcode or price") << defaultWithout << "P" << "10" << 0;
        // An empty object is a product without any keys, unlike std::nullopt: the barcode is empty
        // and the price falls back to 0.
        QTest::newRow("nothing stored") << Json::object() << "" << "0" << 0;
    }

    void fillRules()
    {
        QFETCH(Json, product);
        QFETCH(QString, barcode);
        QFETCH(QString, price);
        QFETCH(int, cards);
        const ProductEditorValues values = productEditorValues(product, PemuLanguage::english);
        QCOMPARE(values.barcode, barcode);
        QCOMPARE(values.price, price);
        QCOMPARE(int(values.units.size()), cards);
    }

    void checksRunOnSaveOnly()
    {
        Scene scene(std::nullopt);
        type(scene.editor->priceField(), QStringLiteral("abc"));
        QCOMPARE(scene.editor->priceField()->error(), QString());  // typing shows nothing
        // The first press checks the whole form at once. Name and code are required and empty;
        // barcode may be empty, and cost still holds its valid 0.
        scene.editor->save();
        QCOMPARE(scene.editor->nameField()->error(), QStringLiteral("This field is required"));
        QCOMPARE(scene.editor->codeField()->error(), QStringLiteral("This field is required"));
        QCOMPARE(scene.editor->priceField()->error(), QStringLiteral("Enter a valid number"));
        QCOMPARE(scene.editor->barcodeField()->error(), QString());
        QCOMPARE(scene.editor->costField()->error(), QString());
        // An error stays until the next press, also after the text was corrected.
        type(scene.editor->nameField(), QStringLiteral("Panadol"));
        QCOMPARE(scene.editor->nameField()->error(), QStringLiteral("This field is required"));
        QVERIFY(scene.editor->isVisible());
        scene.editor->save();
        // The second press clears the corrected name, but the code is still empty and the price
        // still "abc", so the editor stays open.
        QCOMPARE(scene.editor->nameField()->error(), QString());
        QVERIFY(scene.editor->isVisible());
    }

    void numberCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        const QString invalid = QStringLiteral("Enter a valid number");
        QTest::newRow("comma") << "12,5" << invalid;
        QTest::newRow("letters") << "abc" << invalid;
        QTest::newRow("negative") << "-3" << invalid;
        // Above the largest double, about 1.8e308, so it cannot be read as a finite number even
        // though its form is valid.
        QTest::newRow("too large to be finite") << "1e400" << invalid;
        QTest::newRow("infinity") << "inf" << invalid;
        QTest::newRow("not a number") << "nan" << invalid;
        // Blanks are trimmed first, so two spaces count as empty and give the required message,
        // not the number one.
        QTest::newRow("empty but required") << "  " << "This field is required";
        QTest::newRow("zero") << "0" << "";
        QTest::newRow("decimal") << "12.5" << "";
        // Exponent form is accepted: 1e3 stands for 1000.
        QTest::newRow("exponent") << "1e3" << "";
        QTest::newRow("blanks around") << " 7 " << "";
    }

    void numberCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        Scene scene(std::nullopt);
        // A new product has no cards, so one is added to bring a factor field into the form.
        scene.editor->addUnitButton()->click();
        UnitCard* card = scene.editor->unitCards().front();
        type(scene.editor->priceField(), typed);
        // The same text goes into a price and a factor, which must be judged alike.
        type(card->factorField(), typed);
        // Name and code are left empty, so this save fails in every row. The editor and the card
        // therefore stay alive, and their errors can be read even for valid numbers.
        scene.editor->save();
        QCOMPARE(scene.editor->priceField()->error(), error);
        QCOMPARE(card->factorField()->error(), error);
    }

    void savesANewProduct()
    {
        Scene scene(std::nullopt);
        // The blanks around the name, the cost and the unit name must be gone from the result
        // below.
        type(scene.editor->nameField(), QStringLiteral("  Panadol Extra "));
        type(scene.editor->codeField(), QStringLiteral("PAN-1"));
        type(scene.editor->costField(), QStringLiteral(" 1e3 "));
        type(scene.editor->priceField(), QStringLiteral("12.5"));
        scene.editor->addUnitButton()->click();
        UnitCard* card = scene.editor->unitCards().front();
        QCOMPARE(card->caption(), QStringLiteral("Selling unit 1"));
        QCOMPARE(card->factorField()->text(), QStringLiteral("1"));
        QCOMPARE(card->priceField()->text(), QStringLiteral("0"));
        type(card->nameField(), QStringLiteral(" Box "));
        // A factor of 0 passes the check and is saved as 0.0; it is not replaced by the default 1.
        type(card->factorField(), QStringLiteral("0"));
        scene.editor->categoryBox()->setCurrentIndex(2);
        // QComboBox emits activated for a choice by the user, not for setCurrentIndex, so the
        // signal is sent by hand to have the editor take the pick as the user's.
        Q_EMIT scene.editor->categoryBox()->activated(2);
        scene.editor->saveButton()->click();

        const std::optional<ProductEditorResult> result = scene.result();
        QVERIFY(result);
        // The product's own cost and price stay text as typed, 1e3 and 12.5, while prices and
        // factors of extra units become numbers. The new unit has no id key, and the untouched
        // supplier gives null.
        const Json expected = Json::parse(R"({"name":"Panadol Extra","code":"PAN-1","barcode":"","base_unit_name":"Piece",
            "cost_price":"1e3","sale_price":"12.5","category_id":9,"supplier_id":null,
            "extra_units":[{"name":"Box","factor":0.0,"sale_price":0.0,"barcode":""}]})");
        // Comparing the written-out text also tells 0.0 from 0, and a failure prints both sides in
        // full.
        QCOMPARE(QString::fromStdString(result->dump()), QString::fromStdString(expected.dump()));
        // The deletion may come after the result, so the check waits for the pointer to turn null.
        QTRY_VERIFY(!scene.editor);  // it goes once closed
    }

    void deletingRenumbersAndKeepsIds()
    {
        Scene scene(threeUnitProduct());
        QCOMPARE(scene.editor->title(), QStringLiteral("Edit product"));
        QList<UnitCard*> cards = scene.editor->unitCards();
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards.at(0)->caption(), QStringLiteral("Selling unit 1"));
        QCOMPARE(cards.at(1)->caption(), QStringLiteral("Selling unit 2"));
        // Strip goes and Box moves up: its caption changes from 2 to 1, but its id must stay 72,
        // or the save would name the wrong unit.
        cards.at(0)->deleteButton()->click();
        // The earlier list is a copy that still holds the deleted card, so it is read again.
        cards = scene.editor->unitCards();
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.at(0)->caption(), QStringLiteral("Selling unit 1"));
        QCOMPARE(cards.at(0)->nameField()->text(), QStringLiteral("Box"));
        scene.editor->save();
        const std::optional<ProductEditorResult> result = scene.result();
        QVERIFY(result);
        QCOMPARE(QString::fromStdString((*result)["extra_units"].dump()),
                 QStringLiteral(R"([{"id":72,"name":"Box","factor":20.0,"sale_price":5500.0,"barcode":""}])"));
        // Barcode and price come back from the default unit that filled the fields, C1 and 350,
        // not from the product's own 000 and 300.
        QCOMPARE((*result)["barcode"], Json("C1"));
        QCOMPARE((*result)["sale_price"], Json("350"));
        QCOMPARE((*result)["category_id"], Json(5));
        QCOMPARE((*result)["supplier_id"], Json(3));
    }

    void lookups_data()
    {
        QTest::addColumn<Json>("categories");
        QTest::addColumn<Json>("categoryId");
        QTest::addColumn<int>("pick");  // -1: leave the drop-down alone
        QTest::addColumn<Json>("returned");
        // 5.7 is cut to 5, not rounded to 6. With no drop-down the user cannot choose, so the
        // stored category must survive the save.
        QTest::newRow("no categories: no drop-down, the id kept as a whole number")
            << Json::array() << Json(5.7) << -1 << Json(5);
        QTest::newRow("no categories, none stored") << Json::array() << Json() << -1 << Json();
        QTest::newRow("Not set gives null") << kCategories << Json(5) << 0 << Json();
        // No item can show id 42, but saving without touching the drop-down must not lose it; the
        // next row shows that a real pick replaces it.
        QTest::newRow("an id not among the items is kept") << kCategories << Json(42) << -1 << Json(42);
        QTest::newRow("an id not among the items, then a pick") << kCategories << Json(42) << 1 << Json(5);
        // The text 9 matches the id of Vitamins and comes back as a number.
        QTest::newRow("a stored id as text") << kCategories << Json("9") << -1 << Json(9);
    }

    void lookups()
    {
        QFETCH(Json, categories);
        QFETCH(Json, categoryId);
        QFETCH(int, pick);
        QFETCH(Json, returned);
        Json product{{"name", "x"}, {"code", "y"}};
        // A null in the table means nothing stored, so the key is left out of the product
        // altogether.
        if (!categoryId.is_null())
            product["category_id"] = categoryId;
        Scene scene(product, categories);
        // An empty category list gives no drop-down at all, and categoryBox() is then null; the
        // checks below depend on that.
        QCOMPARE(scene.editor->categoryBox() != nullptr, !categories.empty());
        if (scene.editor->categoryBox()) {
            QCOMPARE(scene.editor->categoryBox()->itemText(0), QStringLiteral("Not set"));
            if (pick >= 0) {
                scene.editor->categoryBox()->setCurrentIndex(pick);
                Q_EMIT scene.editor->categoryBox()->activated(pick);
            }
        }
        scene.editor->save();
        const std::optional<ProductEditorResult> result = scene.result();
        QVERIFY(result);
        QCOMPARE((*result)["category_id"], returned);
    }

    // Calls productEditorResult directly, past the form's checks, so its own fallbacks for
    // unreadable texts show.
    void unitIdsReadBack()
    {
        ProductEditorValues values;
        // Unit A reads back as it is. For B, "12.0" is no whole-number text and gives a null id,
        // "x" falls back to factor 1.0, "y" to price 0.0, and the barcode is trimmed to 9. C has
        // an empty id and so no id key. The last unit has a blank name and is dropped, although it
        // has an id.
        values.units = {{"12", "A", "2", "5", ""}, {"12.0", "B", "x", "y", " 9 "}, {"", "C", "1", "0", ""}, {"13", "  ", "1", "0", ""}};
        const Json units = productEditorResult(values)["extra_units"];
        QCOMPARE(QString::fromStdString(units.dump()),
                 QStringLiteral(R"([{"id":12,"name":"A","factor":2.0,"sale_price":5.0,"barcode":""},)"
                                R"({"id":null,"name":"B","factor":1.0,"sale_price":0.0,"barcode":"9"},)"
                                R"({"name":"C","factor":1.0,"sale_price":0.0,"barcode":""}])"));
    }

    void closingWithoutSaving_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("click outside") << 2;
        QTest::newRow("window goes") << 3;
    }

    void closingWithoutSaving()
    {
        QFETCH(int, how);
        auto scene = std::make_unique<Scene>(threeUnitProduct());
        // An unsaved change is in the form, so an empty result shows that it was thrown away.
        type(scene->editor->nameField(), QStringLiteral("changed"));
        switch (how) {
        case 0: scene->editor->cancelButton()->click(); break;
        // The key goes to the line edit that would have the focus, so Escape has to work from
        // inside a field.
        case 1: QTest::keyClick(scene->editor->nameField()->edit(), Qt::Key_Escape); break;
        // A point near the dialog widget's top left corner, which counts as outside the form.
        case 2: QTest::mouseClick(scene->editor, Qt::LeftButton, {}, QPoint(3, 3)); break;
        // Deleted without being closed first: the awaited result must still arrive, empty, and not
        // leave the caller waiting forever.
        case 3: delete scene->editor.data(); break;
        }
        QCOMPARE(scene->result(), std::optional<ProductEditorResult>());
    }

    // On a short window the form scrolls: a new selling unit comes into view, ready to type in.
    void addingAUnitBringsItsCardIntoView()
    {
        Scene scene(threeUnitProduct());
        // Shorter than the 800 the scene starts with, so the form no longer fits; the next line
        // waits until there is something to scroll.
        scene.window.resize(900, 520);
        QTRY_VERIFY(scene.editor->formScroll()->verticalScrollBar()->maximum() > 0);
        scene.editor->formScroll()->verticalScrollBar()->setValue(0);
        // The second click follows at once, so the view must end at the newest card even if the
        // first move has not settled.
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(scene.editor->addUnitButton(), Qt::LeftButton);
        QTest::qWait(100);  // what the user sees once the form has settled
        UnitCard* added = scene.editor->unitCards().constLast();
        // Two stored cards plus two added ones make this the fourth.
        QCOMPARE(added->caption(), QStringLiteral("Selling unit 4"));
        QScrollArea* scroll = scene.editor->formScroll();
        // On failure the message gives the scroll position and sizes, enough to see how far off
        // the field was.
        QVERIFY2(inView(scroll, added->nameField()),
                 qPrintable(QStringLiteral("value %1 of %2, field at %3, viewport %4, form %5")
                                .arg(scroll->verticalScrollBar()->value())
                                .arg(scroll->verticalScrollBar()->maximum())
                                .arg(added->nameField()->mapTo(scroll->widget(), QPoint(0, 0)).y())
                                .arg(scroll->viewport()->height())
                                .arg(scroll->widget()->height())));
        // Asks the window for its focus widget, which does not need the window to be active.
        QCOMPARE(scene.window.focusWidget(), added->nameField()->edit());
    }

    void aFailedSaveShowsTheFirstFieldInError_data()
    {
        QTest::addColumn<bool>("emptyName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a price in the last card") << false << "last card price";
        QTest::newRow("the name above everything") << true << "name";
    }

    void aFailedSaveShowsTheFirstFieldInError()
    {
        QFETCH(bool, emptyName);
        QFETCH(QString, expected);
        Scene scene(threeUnitProduct());
        scene.window.resize(900, 520);
        QTRY_VERIFY(scene.editor->formScroll()->verticalScrollBar()->maximum() > 0);
        // The wrong price is there in both rows. With the name emptied as well there are two
        // errors, and the one higher in the form must be shown.
        type(scene.editor->unitCards().constLast()->priceField(), QStringLiteral("abc"));
        if (emptyName)
            type(scene.editor->nameField(), QString());
        // Scrolled away from the wrong field before pressing Save.
        QScrollBar* bar = scene.editor->formScroll()->verticalScrollBar();
        // Starts at the end away from the expected field: the bottom when it is the name, the top
        // when it is the last card. Otherwise the field could be in view without any scrolling.
        bar->setValue(emptyName ? bar->maximum() : 0);
        QTest::mouseClick(scene.editor->saveButton(), Qt::LeftButton);
        // Lets the scrolling settle before positions are measured.
        QTest::qWait(100);
        QVERIFY(scene.editor);  // still open
        EditorField* field = expected == QLatin1String("name") ? scene.editor->nameField()
                                                               : scene.editor->unitCards().constLast()->priceField();
        QVERIFY(!field->error().isEmpty());
        QVERIFY(inView(scene.editor->formScroll(), field));
        QCOMPARE(scene.window.focusWidget(), field->edit());
    }
};

QTEST_MAIN(ProductEditorTest)
#include "tst_producteditor.moc"
