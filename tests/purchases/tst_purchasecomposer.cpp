/*
 * Drives the composer page with key presses and clicks against a server in the test process. Tests
 * compare the page's state and texts, the requests the server received and the value the page
 * finished with. init() builds the server and the API client for each test and data row, open()
 * adds a window with the page and records its result in m_result, and cleanup() takes them apart,
 * page first. Faults queued before a send decide how the server answers. Options and products come
 * from the two JSON texts below, so expected sums can be worked out from them.
 */
#include "core/api/RetailApi.h"
#include "core/theme/AppFonts.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/ScanWatch.h"
#include "core/widgets/SnackBar.h"
#include "devserver/Faults.h"
#include "features/purchases/widgets/ComposerParts.h"
#include "features/purchases/widgets/PurchaseComposer.h"
#include "features/purchases/widgets/PurchaseItemsSection.h"
#include "features/purchases/widgets/PurchaseLineDialogs.h"

#include "support/AccessibilityWalk.h"
#include "support/DevServerFixture.h"
#include "support/ScreenReaderBridge.h"
#include "support/WindowSystemInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using pemu::PurchaseComposer;
using pemu::PurchaseComposerInputs;
using pemu::devserver::Fault;

namespace {

// Rates are dinars for one unit of the currency, so 2000 IQD at 1310 become 1.5267 USD. The second
// supplier has its currency in small letters, and a test expects the page to hold it as USD.
const char* kOptions = R"({"base_currency":"IQD",
    "currencies":[{"code":"IQD","name":"Iraqi dinar","rate_to_base":1},{"code":"USD","name":"US dollar","rate_to_base":1310}],
    "suppliers":[{"id":3,"name":"مذخر الشفاء","currency":"IQD"},{"id":4,"name":"Gulf Pharma","currency":"usd"}]})";

// The first product has a default unit of 12 strips, so its line costs 12 x 1500 = 18000. It also
// tracks batches and expiry, which the line dialog test needs. The other two have no units and
// keep their plain cost. "Pan" matches the first two, and only the third has the barcode 6281999.
const char* kProducts = R"([
    {"id":11,"name":"Panadol Extra","sku":"PAN-1","barcode":"6281001","cost_price":1500,"base_unit_name":"strip",
     "units":[{"id":90,"name":"box","factor":12,"sale_price":22000,"is_default":true}],"track_batches":true,"track_expiry":true},
    {"id":12,"name":"Panadol Cold","sku":"PAN-2","cost_price":2000,"base_unit_name":"strip"},
    {"id":13,"name":"أموكسيل ٥٠٠","barcode":"6281999","cost_price":3250,"base_unit_name":"علبة"}])";

// Gives the first visible dialog of the type, or null while there is none, so callers poll it
// until one has opened or closed. A hidden dialog that has not been deleted yet does not count.
template <typename Dialog>
Dialog* openDialog()
{
    // Dialogs are drawn inside their window: look among all widgets, not only windows.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// No bar and a hidden bar both give an empty string, so a comparison fails with readable text
// instead of following a null pointer.
QString snackText()
{
    pemu::SnackBar* bar = pemu::SnackBar::current();
    return bar != nullptr && bar->isVisible() ? bar->text() : QString();
}

}  // namespace

class TestPurchaseComposer : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    std::unique_ptr<RetailApi> m_api;
    std::unique_ptr<QWidget> m_host;
    // Turns null when the page is destroyed, also when its window takes it along, so the delete in
    // cleanup() then does nothing.
    QPointer<PurchaseComposer> m_page;
    // The outer level says whether the page has finished, the inner one whether it gave a value.
    // After Escape the outer is set and the inner empty; while the page is open the outer is
    // empty.
    std::optional<std::optional<Json>> m_result;

    PurchaseComposerInputs inputs(PemuLanguage language = PemuLanguage::english) const
    {
        PurchaseComposerInputs in;
        in.language = language;
        in.accessToken = m_server->tokenFor(1);
        in.branchId = 1;
        // Parsed anew on each call, so a test can change its copy, such as a rate, without
        // touching the next test.
        in.options = Json::parse(kOptions);
        in.products = pemu::ProductList::fromJson(Json::parse(kProducts));
        return in;
    }

    PurchaseComposer& open(PurchaseComposerInputs in, QSize size = QSize(1100, 820))
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(size);
        m_host->show();
        m_page = new PurchaseComposer(m_host.get(), std::move(in), *m_api);
        // Connected before the page opens, so a finish at any moment after that is recorded.
        connect(m_page, &PurchaseComposer::finished, this, [this](const std::optional<Json>& result) { m_result = result; });
        m_page->open();
        m_host->activateWindow();
        // Tests walk with Tab from the supplier, so the focus has to be there first. A timeout
        // only warns here; the checks of the test itself then decide.
        if (!QTest::qWaitFor([this] { return m_page->supplierChoice()->box()->hasFocus(); }, 30000))
            qWarning("the supplier never took the focus");
        return *m_page;
    }

    // Tab (or Backtab) until `target` has the focus; false when it never does.
    static bool tabTo(QWidget* target, Qt::Key key = Qt::Key_Tab)
    {
        // A target that already has the focus gets no key at all. The limit of 80 steps ends the
        // walk when the target is not in the tab order. Some widget must have the focus at the
        // start, because the keys go to it.
        for (int i = 0; i < 80 && !target->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), key);
        return target->hasFocus();
    }

    static void chooseFirstSupplier(PurchaseComposer& page)
    {
        // The supplier is the first field of the form, so the walk goes backwards from wherever
        // the test stands.
        QVERIFY(tabTo(page.supplierChoice()->box(), Qt::Key_Backtab));
        // With nothing chosen yet, one Down on the closed list takes supplier 3, and a second one
        // would take supplier 4.
        QTest::keyClick(page.supplierChoice()->box(), Qt::Key_Down);
        QVERIFY(page.state().supplierId.has_value());
    }

    // Types into the search field and presses Return, which adds the first match and empties the
    // field. The text may be a barcode, a sku or part of a name, and it is appended to whatever
    // the field already holds. These keys go straight to the field, unlike testinput::scan, which
    // sends them through the window.
    static void addByScanner(PurchaseComposer& page, const QString& code)
    {
        QLineEdit* search = page.items()->searchEdit();
        QVERIFY(tabTo(search));
        QTest::keyClicks(search, code);
        QTest::keyClick(search, Qt::Key_Return);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The fonts come from the folder named by the environment and are registered before the
        // theme is applied.
        pemu::AppFonts::registerFrom(qEnvironmentVariable("PEMU_TEST_DATA"));
        PemuTheme::light().applyToApplication();
    }

    void init()
    {
        m_server = std::make_unique<pemu::test::DevServerFixture>();
        pemu::RetailApiOptions options;
        options.apiBase = m_server->apiBase();
        options.retrySecond = 1ms;
        options.timeLimit = 10s;
        // The defaults have to be in place before the client is made, because it is constructed
        // without options of its own.
        RetailApi::setDefaultOptionsForTesting(options);
        m_api = std::make_unique<RetailApi>();
        m_result.reset();
    }

    void cleanup()
    {
        // The page holds a reference to the API client, so it goes first, then its window, then
        // the client. The server stays until nothing is left that could send to it.
        delete m_page;
        m_host.reset();
        m_api.reset();
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
        m_server.reset();
    }

    // A whole invoice by keyboard alone: a scanned code and Enter add a line, Tab reaches the
    // supplier and Confirm, and the page closes with the server's id.
    void aWholeInvoiceByKeyboard()
    {
        // The queued answer replaces the server's own for the next send, so the id is known to be
        // 900.
        m_server->faults().addNext("POST", "/purchases", {Fault::withBody(201, "application/json", R"({"id":900})")});
        PurchaseComposer& page = open(inputs());
        QCOMPARE(page.title(), QStringLiteral("New purchase invoice"));
        QVERIFY(page.supplierChoice()->box()->hasFocus());  // the first field of the form

        QVERIFY(tabTo(page.items()->searchEdit()));
        // One letter already matches products, so no hint may show. The next call adds "an" to it,
        // and "Pan" with Return takes the first of two matches.
        QTest::keyClick(page.items()->searchEdit(), Qt::Key_P);
        QCOMPARE(page.items()->noMatchText(), QString());
        addByScanner(page, QStringLiteral("an"));
        QCOMPARE(page.state().items.size(), std::size_t(1));
        // The line takes the default unit, a box of 12 strips at 1500, which makes 18000. The cost
        // is kept as text with its decimal, as it stands in the field.
        QCOMPARE(page.state().items[0]["cost"], Json("18000.0"));
        QCOMPARE(page.items()->searchEdit()->text(), QString());
        QTRY_VERIFY(page.items()->searchEdit()->hasFocus());

        // Enter without a match adds nothing and shows the hint.
        QTest::keyClicks(page.items()->searchEdit(), QStringLiteral("zz"));
        QTest::keyClick(page.items()->searchEdit(), Qt::Key_Return);
        QCOMPARE(page.state().items.size(), std::size_t(1));
        QCOMPARE(page.items()->noMatchText(), QStringLiteral("No matching product; you can add it manually."));
        page.items()->searchEdit()->clear();

        // Quantity and cost of the quick entry come first, then Add item.
        QTest::keyClicks(page.items()->searchEdit(), QStringLiteral("6281999"));
        QVERIFY(tabTo(page.items()->quantityField()->edit()));
        page.items()->quantityField()->edit()->selectAll();
        QTest::keyClicks(page.items()->quantityField()->edit(), QStringLiteral("3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(page.items()->costField()->edit()->hasFocus());
        // Typed without clearing the field, because reaching it with Tab has selected the
        // suggested 3250. The sum below shows that the text was replaced.
        QTest::keyClicks(page.items()->costField()->edit(), QStringLiteral("3000"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(page.items()->addItemButton()->hasFocus());
        QTest::keyClick(page.items()->addItemButton(), Qt::Key_Space);
        QCOMPARE(page.state().items.size(), std::size_t(2));
        QCOMPARE(page.items()->subtitle(), QStringLiteral("2 items"));
        // 1 x 18000 for the box and 3 x 3000 for the second line make 27000.
        QCOMPARE(page.items()->subtotalText(), QStringLiteral("27000.00 IQD"));

        // The rows come next in the tab order, before the discounts.
        QVERIFY(tabTo(page.items()->rows().at(1)->costField()->edit()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        // Taking the last digit off 3000 leaves 300, so the total becomes 18000 + 3 x 300 = 18900.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QCOMPARE(page.state().items[1]["cost"], Json("300"));
        QCOMPARE(page.totalText(), QStringLiteral("18900.00 IQD"));

        chooseFirstSupplier(page);
        QVERIFY(tabTo(page.confirmButton()));
        QTest::keyClick(page.confirmButton(), Qt::Key_Space);
        QTRY_VERIFY(m_result.has_value());
        QCOMPARE(m_result->value().dump(), std::string(R"({"draft":false,"purchase_id":900})"));
        const auto sent = m_server->requests("POST", "/purchases");
        QCOMPARE(sent.size(), std::size_t(1));
        const Json body = Json::parse(sent.front().body);
        // The payment type was left at cash, so the whole total is sent as paid.
        QCOMPARE(body["paid_amount"], Json("18900.00"));
        QCOMPARE(body["items"].size(), std::size_t(2));
        // The line keeps this product flag for the page's own use, and it has to be dropped before
        // sending.
        QVERIFY(!body["items"][0].contains("track_batches"));
    }

    // Lines costed in dinars, then a supplier who bills in dollars: the costs go to the server
    // converted at the company rate, and the page says so. A wheel turn over a drop-down the user
    // has not clicked into changes nothing on the way.
    void aSupplierInAnotherCurrencyConvertsTheCosts()
    {
        m_server->faults().addNext("POST", "/purchases", {Fault::withBody(201, "application/json", R"({"id":901})")});
        PurchaseComposer& page = open(inputs());
        addByScanner(page, QStringLiteral("PAN-2"));
        QCOMPARE(page.state().items[0]["cost"], Json("2000.0"));

        QVERIFY(!page.paymentChoice()->box()->hasFocus());
        // The index is read before the wheel turns, so the check does not depend on which entry
        // comes first.
        const int payment = page.paymentChoice()->box()->currentIndex();
        pemu::testinput::wheelOver(page.paymentChoice()->box());
        QCOMPARE(page.paymentChoice()->box()->currentIndex(), payment);
        QCOMPARE(page.state().paymentType, QStringLiteral("cash"));
        QVERIFY(!page.paymentChoice()->box()->hasFocus());

        QVERIFY(tabTo(page.supplierChoice()->box(), Qt::Key_Backtab));
        QTest::keyClick(page.supplierChoice()->box(), Qt::Key_Down);
        // The first Down passes over supplier 3, who bills in dinars like the invoice, so nothing
        // is converted until supplier 4 is reached.
        QTest::keyClick(page.supplierChoice()->box(), Qt::Key_Down);
        QCOMPARE(page.state().supplierId, std::optional<long long>(4));
        QCOMPARE(page.state().currency, QStringLiteral("USD"));
        QCOMPARE(snackText(),
                 QStringLiteral("The amounts were converted from IQD to USD at the company rates. Check them before saving."));
        // 2000 / 1310 = 1.52671..., kept to four places.
        QCOMPARE(page.items()->rows().at(0)->costField()->edit()->text(), QStringLiteral("1.5267"));

        QVERIFY(tabTo(page.confirmButton()));
        QTest::keyClick(page.confirmButton(), Qt::Key_Space);
        QTRY_VERIFY(m_result.has_value());
        const auto sent = m_server->requests("POST", "/purchases");
        QCOMPARE(sent.size(), std::size_t(1));
        const Json body = Json::parse(sent.front().body);
        QCOMPARE(body["currency"], Json("USD"));
        QCOMPARE(body["exchange_rate"], Json(1310.0));
        // The page holds the cost as text, but it is sent as a number, already converted. The paid
        // amount is sent as text with two places, so 1.5267 becomes 1.53.
        QCOMPARE(body["items"][0]["cost"], Json(1.5267));
        QCOMPARE(body["paid_amount"], Json("1.53"));
    }

    // Another currency chosen in the invoice currency drop-down, as the user does it (its list
    // opened with a click and the entry clicked): a cost typed in dinars follows at the
    // company rate, 2000 IQD at 1500 giving 1.3333 USD, and the page says so.
    void theCurrencyDropDownConvertsTheCosts()
    {
        PurchaseComposerInputs in = inputs();
        // Changed before the page opens. Any result other than 1.3333, such as the 1.5267 of the
        // usual rate, would show that the page took its rate from elsewhere.
        in.options["currencies"][1]["rate_to_base"] = 1500;
        PurchaseComposer& page = open(std::move(in));
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        addByScanner(page, QStringLiteral("PAN-2"));
        QCOMPARE(page.state().items[0]["cost"], Json("2000.0"));
        QCOMPARE(page.state().currency, QStringLiteral("IQD"));

        QComboBox* box = page.currencyChoice()->box();
        QVERIFY(box->isVisible());
        // The click goes to a place on the screen, so the box has to be scrolled into view first.
        page.scrollArea()->ensureWidgetVisible(box);
        pemu::testinput::clickCentre(box);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr && box->view()->isVisible());
        // The entry is found by its currency code, not by its place or its shown name, and the
        // result is negative when there is none.
        const int usd = box->findData(QStringLiteral("USD"));
        QVERIFY(usd >= 0);
        QAbstractItemView* list = box->view();
        // The rectangle of an entry is measured in the view's viewport, so the click has to go to
        // the viewport and not to the view.
        pemu::testinput::click(list->viewport(), QRectF(list->visualRect(box->model()->index(usd, 0))).center());
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);

        QCOMPARE(page.state().currency, QStringLiteral("USD"));
        QCOMPARE(page.state().rate, 1500.0);
        QCOMPARE(page.items()->rows().at(0)->costField()->edit()->text(), QStringLiteral("1.3333"));
        QCOMPARE(page.state().items[0]["cost"], Json("1.3333"));
        QCOMPARE(snackText(),
                 QStringLiteral("The amounts were converted from IQD to USD at the company rates. Check them before saving."));
    }

    void theChecksSpeakInOrder()
    {
        PurchaseComposer& page = open(inputs());
        // The key is sent to the button itself, without moving the focus there, so the next check
        // shows that the page moved the focus to the supplier.
        QTest::keyClick(page.confirmButton(), Qt::Key_Space);
        QCOMPARE(page.supplierChoice()->error(), QStringLiteral("Choose a supplier"));
        QVERIFY(page.supplierChoice()->box()->hasFocus());
        chooseFirstSupplier(page);
        QTest::keyClick(page.confirmButton(), Qt::Key_Space);
        QCOMPARE(page.supplierChoice()->error(), QString());
        // With a supplier chosen the first check passes and the next one speaks: its error is gone
        // and the missing items are reported instead.
        QTRY_COMPARE(snackText(), QStringLiteral("Add at least one item."));

        addByScanner(page, QStringLiteral("PAN-2"));
        // 1e400 has the form of a number but lies beyond the range of a double, which ends near
        // 1.8e308. It must be refused and not become infinity.
        page.items()->rows().at(0)->costField()->edit()->setText(QStringLiteral("1e400"));
        // setText does not emit textEdited, so the signal is sent by hand to let the page take the
        // value as if it had been typed.
        Q_EMIT page.items()->rows().at(0)->costField()->edit()->textEdited(QStringLiteral("1e400"));
        QTest::keyClick(page.confirmButton(), Qt::Key_Space);
        QTRY_COMPARE(snackText(), QStringLiteral("Enter a valid amount"));

        page.items()->rows().at(0)->costField()->edit()->setText(QStringLiteral("10"));
        Q_EMIT page.items()->rows().at(0)->costField()->edit()->textEdited(QStringLiteral("10"));
        // The line is valid again, so only this expense can stop the save. "inf" is a word some
        // number parsers accept. The draft button is used here to show that drafts go through the
        // amount checks too.
        page.expenseField(0)->edit()->setText(QStringLiteral("inf"));
        QTest::keyClick(page.draftButton(), Qt::Key_Space);
        QCOMPARE(page.expenseField(0)->error(), QStringLiteral("Enter a valid amount"));
        QVERIFY(!m_result.has_value());
        QVERIFY(m_server->requests("POST", "/purchases").empty());
    }

    void anOfflineComposerOnlyKeepsDrafts()
    {
        PurchaseComposerInputs in = inputs();
        in.offline = true;
        PurchaseComposer& page = open(std::move(in));
        chooseFirstSupplier(page);
        addByScanner(page, QStringLiteral("PAN-2"));
        QTest::keyClick(page.confirmButton(), Qt::Key_Space);
        // Supplier and line are both valid, so being offline is the only reason left to refuse.
        QTRY_COMPARE(snackText(), QStringLiteral("Save it as a draft until online."));
        QVERIFY(!m_result.has_value());
        QTest::keyClick(page.draftButton(), Qt::Key_Space);
        QTRY_VERIFY(m_result.has_value());
        const Json& draft = m_result->value()["value"];
        QCOMPARE(m_result->value()["draft"], Json(true));
        // The draft already carries its operation id, so sending it later can use the same one.
        // The edit reason belongs to changes of a stored invoice and is left out.
        QVERIFY(draft["payload"].contains("operation_uuid"));
        QVERIFY(!draft["payload"].contains("edit_reason"));
        QCOMPARE(draft["supplier_name"], Json("مذخر الشفاء"));
        QVERIFY(m_server->log().size() == 0 || m_server->requests("POST", "/purchases").empty());
    }

    // While an invoice is on its way, Back, Escape and closing the window wait for it; the
    // failed send then closes the page with the draft of the same payload.
    void aRunningSendCannotBeLeft()
    {
        Fault slow = Fault::failure(503);
        slow.delay = 700ms;
        // The fault stays for every send, so a repeated try fails as well. The 700ms delay leaves
        // time for the checks below while the first request is still open.
        m_server->faults().addEvery("POST", "/purchases", slow);
        PurchaseComposer& page = open(inputs());
        chooseFirstSupplier(page);
        addByScanner(page, QStringLiteral("PAN-2"));
        QTest::keyClick(page.confirmButton(), Qt::Key_Space);
        QTRY_VERIFY(page.isSaving());
        QVERIFY(!page.backButton()->isEnabled());
        QVERIFY(!page.confirmButton()->isEnabled());
        QVERIFY(!page.draftButton()->isEnabled());
        QTest::keyClick(page.items()->searchEdit(), Qt::Key_Escape);
        page.leave();
        // close() gives false when the page ignores the close event. The window around it has to
        // refuse as well, or it would take the page down with it.
        QVERIFY(!page.close());
        QVERIFY(!m_host->close());
        QVERIFY(page.isVisible());
        QVERIFY(!m_result.has_value());

        // Each try takes at least 700ms, so several of them could outlast the usual five seconds
        // of QTRY_VERIFY.
        QTRY_VERIFY_WITH_TIMEOUT(m_result.has_value(), 20000);
        QCOMPARE(m_result->value()["draft"], Json(true));
        const auto sent = m_server->requests("POST", "/purchases");
        QVERIFY(!sent.empty());
        // The same id in the request and in the draft lets the server recognise the operation if a
        // failed send had in fact reached it.
        QCOMPARE(m_result->value()["value"]["payload"]["operation_uuid"], Json::parse(sent.back().body)["operation_uuid"]);
    }

    void aRefusalKeepsThePageOpen()
    {
        // A 422 is an answer about the invoice itself, so the page shows the server's text and
        // lets the user correct it. The 503 in the test above ends in a draft instead.
        m_server->faults().addNext("POST", "/purchases",
                                   {Fault::failure(422, std::nullopt, std::string("The supplier is inactive."))});
        PurchaseComposer& page = open(inputs());
        chooseFirstSupplier(page);
        addByScanner(page, QStringLiteral("PAN-2"));
        QTest::keyClick(page.confirmButton(), Qt::Key_Space);
        QTRY_COMPARE(snackText(), QStringLiteral("The supplier is inactive."));
        QTRY_VERIFY(!page.isSaving());
        QVERIFY(page.isVisible());
        QVERIFY(!m_result.has_value());
        QCOMPARE(page.state().items.size(), std::size_t(1));
    }

    void escapeLeavesWithNothing()
    {
        PurchaseComposer& page = open(inputs());
        QTest::keyClick(page.items()->searchEdit(), Qt::Key_Escape);
        QTRY_VERIFY(m_result.has_value());
        // The page has finished, but with no value, which tells its owner that there is nothing to
        // store.
        QVERIFY(!m_result->has_value());
    }

    void removingALineShowsTheNextInItsPlace()
    {
        PurchaseComposer& page = open(inputs());
        addByScanner(page, QStringLiteral("PAN-1"));
        addByScanner(page, QStringLiteral("PAN-2"));
        // The quantity marks the second line, so after the first is deleted the row at 0 can be
        // told apart: 7 and 2000.0 belong to PAN-2, while PAN-1 would show 1 and 18000.0.
        page.items()->rows().at(1)->quantityField()->edit()->setText(QStringLiteral("7"));
        Q_EMIT page.items()->rows().at(1)->quantityField()->edit()->textEdited(QStringLiteral("7"));
        QTest::keyClick(page.items()->rows().at(0)->deleteButton(), Qt::Key_Space);
        QTRY_COMPARE(page.items()->rows().size(), 1);
        QCOMPARE(page.items()->rows().at(0)->quantityField()->text(), QStringLiteral("7"));
        QCOMPARE(page.items()->rows().at(0)->costField()->text(), QStringLiteral("2000.0"));
        // The paid quantity has followed the typed quantity, and it moved with its line when the
        // index changed.
        QCOMPARE(page.state().items[0]["paid_quantity"], Json("7"));
    }

    void theLineDialogByKeyboard()
    {
        PurchaseComposer& page = open(inputs());
        addByScanner(page, QStringLiteral("PAN-1"));
        QTest::keyClick(page.items()->rows().at(0)->editButton(), Qt::Key_Space);
        pemu::PurchaseLineDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<pemu::PurchaseLineDialog>()) != nullptr);
        // Batch and expiry show for a product that tracks them.
        QCOMPARE(dialog->fields().size(), 7);
        QTRY_VERIFY(dialog->quantityField()->edit()->hasFocus());
        // The 4 replaces the 1 in the field and is not added to it, as the state below shows.
        QTest::keyClicks(dialog->quantityField()->edit(), QStringLiteral("4"));
        dialog->discountBox()->setCurrentIndex(1);
        // Return in a field accepts the dialog, so the quantity and the discount kind are applied
        // together.
        QTest::keyClick(dialog->quantityField()->edit(), Qt::Key_Return);
        QTRY_COMPARE(page.state().items[0]["quantity"], Json("4"));
        QCOMPARE(page.state().items[0]["line_discount_type"], Json("percent"));
        QCOMPARE(page.items()->rows().at(0)->quantityField()->text(), QStringLiteral("4"));

        // A discount kind chosen in a dialog that is then cancelled is not applied.
        QTest::keyClick(page.items()->rows().at(0)->editButton(), Qt::Key_Space);
        QTRY_VERIFY((dialog = openDialog<pemu::PurchaseLineDialog>()) != nullptr);
        dialog->discountBox()->setCurrentIndex(2);
        QTest::keyClick(dialog->quantityField()->edit(), Qt::Key_Escape);
        QTRY_VERIFY(openDialog<pemu::PurchaseLineDialog>() == nullptr);
        // Still the kind from the first, accepted dialog: the choice made before Escape stayed in
        // the dialog.
        QCOMPARE(page.state().items[0]["line_discount_type"], Json("percent"));
    }

    void theManualItemDialog()
    {
        PurchaseComposer& page = open(inputs());
        QTest::keyClick(page.items()->manualButton(), Qt::Key_Space);
        pemu::ManualItemDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<pemu::ManualItemDialog>()) != nullptr);
        QTRY_VERIFY(dialog->nameField()->edit()->hasFocus());
        QTest::keyClicks(dialog->nameField()->edit(), QStringLiteral("Gloves"));
        // A second value beyond the range of a double. The card reads the field when Return is
        // pressed, so no textEdited is needed, and the error has to show while the card stays
        // open.
        dialog->costField()->edit()->setText(QStringLiteral("1e999"));
        QTest::keyClick(dialog->nameField()->edit(), Qt::Key_Return);
        QCOMPARE(dialog->costField()->error(), QStringLiteral("Enter a valid amount"));
        QVERIFY(dialog->isVisible());
        dialog->costField()->edit()->setText(QStringLiteral("250"));
        QTest::keyClick(dialog->nameField()->edit(), Qt::Key_Return);
        QTRY_COMPARE(page.state().items.size(), std::size_t(1));
        QCOMPARE(page.state().items[0]["description"], Json("Gloves"));
        // The quantity was left at 1, so the total is 1 x 250.
        QCOMPARE(page.totalText(), QStringLiteral("250.00 IQD"));
    }

    // A scan made while the manual item card is open types nothing into it and presses none of
    // its buttons: the card keeps what was typed, and the scanned product is appended once the
    // card has closed. The keys come through the window as a scanner sends them.
    void aScanOverTheManualItemCardWaitsForIt()
    {
        PurchaseComposer& page = open(inputs());
        QWindow* window = m_host->windowHandle();
        // Keys sent through the window only reach a field while that window is active.
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        pemu::testinput::clickCentre(page.items()->manualButton());
        pemu::ManualItemDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<pemu::ManualItemDialog>()) != nullptr);
        QTRY_VERIFY(dialog->nameField()->edit()->hasFocus());
        pemu::testinput::type(window, QStringLiteral("Gloves"));
        QCOMPARE(dialog->nameField()->edit()->text(), QStringLiteral("Gloves"));

        pemu::testinput::scan(window, QStringLiteral("6281999"));
        // Waits a little longer than the quiet time of ScanWatch, so that the scan has been taken
        // as ended before the checks that nothing changed.
        QTest::qWait(int(pemu::ScanWatch::kShortQuiet.count()) + 100);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->nameField()->edit()->text(), QStringLiteral("Gloves"));
        QCOMPARE(dialog->quantityField()->edit()->text(), QStringLiteral("1"));
        QVERIFY(page.state().items.empty());

        // Escape drops the card, so "Gloves" is not added and the one line that appears is the
        // scanned product 13.
        pemu::testinput::key(window, Qt::Key_Escape);
        QTRY_VERIFY(openDialog<pemu::ManualItemDialog>() == nullptr);
        QTRY_COMPARE(page.state().items.size(), std::size_t(1));
        QCOMPARE(page.state().items[0]["product_id"], Json(13));
        QTRY_VERIFY(page.items()->searchEdit()->hasFocus());
        QCOMPARE(page.items()->searchEdit()->text(), QString());
    }

    // A scan adds its line from wherever the focus stands on the page: the closed supplier list
    // right after the page opens (no supplier is chosen by its digits) or a line's field (which
    // keeps its value), whether or not a screen reader listens.
    void aScanFromAnywhereOnThePageAddsItsLine_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("listening");
        // Two places for the focus, each with and without a screen reader, give four rows, and
        // each row gets a new page and server.
        for (const bool listening : {false, true}) {
            const QString heard = listening ? QStringLiteral(", a screen reader listening") : QString();
            QTest::newRow(qPrintable(QStringLiteral("the supplier list") + heard)) << QStringLiteral("supplier") << listening;
            QTest::newRow(qPrintable(QStringLiteral("a line's quantity") + heard)) << QStringLiteral("line") << listening;
        }
    }

    void aScanFromAnywhereOnThePageAddsItsLine()
    {
        QFETCH(QString, focus);
        QFETCH(bool, listening);
        PurchaseComposer& page = open(inputs());
        QWindow* window = m_host->windowHandle();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        QComboBox* supplier = page.supplierChoice()->box();
        QLineEdit* quantity = nullptr;
        if (focus == QLatin1String("line")) {
            // The line has to exist before its field can take the focus, so in this case the scan
            // makes a second line and not the first.
            addByScanner(page, QStringLiteral("PAN-2"));
            QCOMPARE(page.state().items.size(), std::size_t(1));
            quantity = page.items()->rows().value(0)->quantityField()->edit();
            quantity->setFocus();
            QTRY_VERIFY(quantity->hasFocus());
        }
        // In the line case the left side is true at once, so only the supplier case waits for the
        // focus.
        QTRY_VERIFY(focus != QLatin1String("supplier") || supplier->hasFocus());
        const int supplierShown = supplier->currentIndex();
        const QString quantityShown = quantity != nullptr ? quantity->text() : QString();
        const std::size_t lines = page.state().items.size();

        // Made before the scan and kept until the test ends, so it listens while every key
        // arrives. Without a listener the pointer stays null.
        const auto bridge = listening ? std::make_unique<pemu::testinput::ScreenReaderBridge>() : nullptr;
        pemu::testinput::scan(window, QStringLiteral("6281999"));
        QTRY_COMPARE(page.state().items.size(), lines + 1);
        QCOMPARE(page.state().items.back()["product_id"], Json(13));
        QCOMPARE(supplier->currentIndex(), supplierShown);
        // Digits typed into a closed list could select an entry, so the state is checked as well
        // as the shown index. In the other case they could end up in the quantity.
        if (focus == QLatin1String("supplier"))
            QVERIFY(!page.state().supplierId.has_value());
        else
            QCOMPARE(quantity->text(), quantityShown);
    }

    void anEditInArabic()
    {
        PurchaseComposerInputs in = inputs(PemuLanguage::arabic);
        in.editId = 55;
        // The invoice carries its own rate of 1320, while the options say 1310. The rate line
        // below has to show the invoice's rate.
        in.editData = Json::parse(R"({"supplier_id":4,"date":"2026-02-01","currency":"USD","exchange_rate":1320,
            "payment_type":"partial","paid_amount":"100","notes":"INV-77","items":[{"id":1,"product_id":11,"name":"Panadol Extra",
            "quantity":2,"cost":"12.5"}]})");
        PurchaseComposer& page = open(std::move(in));
        QCOMPARE(page.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(page.title(), QStringLiteral("تعديل فاتورة شراء"));
        // An edit offers neither a scan nor a draft button. The pointers are null, so code that
        // uses them for an edit has to check first.
        QVERIFY(page.scanButton() == nullptr);
        QVERIFY(page.draftButton() == nullptr);
        QVERIFY(page.rateLine()->isVisible());
        // Direction marks are invisible but count in a comparison, so they are taken out before
        // the text is compared.
        QCOMPARE(pemu::bidi::withoutMarks(page.rateLine()->text()), QStringLiteral("سعر الصرف المعتمد من الشركة: 1320.0 IQD"));
        QVERIFY(page.paidAmountField()->isVisible());
        // 2 x 12.5 = 25.00, in the currency of the invoice.
        QCOMPARE(page.totalText(), QStringLiteral("25.00 USD"));
        // Two letters are too short for a reason. The error has to stop the send, so no PUT may
        // reach the server.
        page.editReasonField()->edit()->setText(QStringLiteral("ab"));
        QTest::keyClick(page.confirmButton(), Qt::Key_Space);
        QCOMPARE(page.editReasonField()->error(), QStringLiteral("اكتب سبباً مختصراً"));
        QVERIFY(m_server->requests("PUT", "/purchases/55").empty());
    }

    // What a screen reader finds on the page, with a line added, in each interface language.
    void everyControlHasAName_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("arabic") << PemuLanguage::arabic;
        QTest::newRow("english") << PemuLanguage::english;
        QTest::newRow("kurdish") << PemuLanguage::kurdish;
    }
    void everyControlHasAName()
    {
        QFETCH(PemuLanguage, language);
        PurchaseComposer& page = open(inputs(language));
        // The line brings the fields and buttons of a row onto the page, so they are checked for
        // names too.
        addByScanner(page, QStringLiteral("PAN-2"));
        // The walk starts at the window and not at the page, and the failure message lists each
        // control without a name.
        const QStringList unnamed = pemu::test::unnamedControls(m_host.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    }

    // Pictures of the page for looking at it: set PEMU_COMPOSER_SHOTS to a folder.
    void pictures()
    {
        const QString folder = qEnvironmentVariable("PEMU_COMPOSER_SHOTS");
        if (folder.isEmpty())
            QSKIP("PEMU_COMPOSER_SHOTS is not set");
        QDir().mkpath(folder);
        for (PemuLanguage language : {PemuLanguage::arabic, PemuLanguage::english}) {
            (language == PemuLanguage::english ? PemuTheme::build() : PemuTheme::light()).applyToApplication();
            // A wide and a narrow window, both tall, so that more of the form fits into one
            // picture.
            for (int width : {1100, 600}) {
                PurchaseComposer& page = open(inputs(language), QSize(width, 1500));
                chooseFirstSupplier(page);
                addByScanner(page, QStringLiteral("PAN-1"));
                addByScanner(page, QStringLiteral("6281999"));
                page.items()->searchEdit()->setText(QStringLiteral("pan"));
                page.paymentChoice()->box()->setCurrentIndex(2);
                // setCurrentIndex does not emit activated, which is what a user's choice would
                // send, so it is sent by hand.
                Q_EMIT page.paymentChoice()->box()->activated(2);
                QTest::qWait(100);
                const QString name = QStringLiteral("%1/composer_%2_%3.png").arg(folder, pemu::localeCode(language)).arg(width);
                QVERIFY(m_host->grab().save(name));
                // The next round opens a new page in a new window. The reference above is dead
                // from here on and must not be used again.
                delete m_page;
            }
        }
    }
};

QTEST_MAIN(TestPurchaseComposer)
#include "tst_purchasecomposer.moc"
