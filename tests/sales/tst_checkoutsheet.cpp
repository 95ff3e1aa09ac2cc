// The checkout sheet as the cashier uses it, with the customer search against the stand-in
// server: fields per payment type, the amount and change, picking a customer, late answers,
// and closing with the payment or with nothing.
#include "SalesTestScene.h"

#include "core/theme/AppFonts.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/CircularSpinner.h"
#include "devserver/Faults.h"
#include "features/sales/CustomerSearch.h"
#include "features/sales/widgets/CheckoutSheet.h"
#include "support/AccessibilityWalk.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextLayout>

using namespace std::chrono_literals;
using pemu::CheckoutSheet;
using pemu::CheckoutSheetInputs;
using pemu::CustomerSearch;
using pemu::PaymentResult;
using pemu::devserver::Fault;
using pemu::test::SalesScene;

namespace {

// The dinar is the base currency at rate 1, and one dollar is worth 1500 of them, so a total of
// 150000 is 100.00 dollars. The order counts: the cash test expects the currency box to list the
// two in this order.
const Json kCurrencies = Json::parse(R"([{"code":"IQD","name":"دينار عراقي","rate_to_base":1},
                                          {"code":"USD","name":"دولار أمريكي","rate_to_base":1500}])");

// Reads the drop-down's rows in the order shown, so a test can compare labels and order in one go.
QStringList itemTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Picks a row by its data and not by its label, so the same call works in every language. Setting
// the index from code does not make QComboBox emit activated, which it keeps for the user's own
// choice, so the helper emits it after the index has changed.
void choose(QComboBox* box, const QString& value)
{
    const int index = box->findData(value);
    // A value the box does not list gives -1. QVERIFY returns from this helper only: the failure
    // is recorded, but the calling test runs on.
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// Selecting the old text first makes the first typed character replace it. The text arrives as one
// key event per character, so the field changes once per character, as under a cashier's hands.
// Only Latin text is typed this way; Arabic names are put in with setText.
void retype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// The x of the caret before the character at `index` of a label's text, laid out as the label
// paints it: in the label's direction, in its font.
qreal caretX(const QLabel* label, qsizetype index)
{
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setTextDirection(label->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Only one line is created, so it must be wide enough to hold the whole text; a narrower one
    // would wrap and leave the later characters without a position.
    line.setLineWidth(100000);
    layout.endLayout();
    return line.cursorToX(int(index));
}

// Takes the first label found in each result row as the customer's name, so a row needs at least
// one label, and the name has to stay the first of them.
QStringList rowNames(const CheckoutSheet* sheet)
{
    QStringList names;
    for (QPushButton* row : sheet->resultRows())
        names << row->findChildren<QLabel*>().value(0)->text();
    return names;
}

}  // namespace

// Drives a CheckoutSheet in a bare window, without the sales screen around it. For every test
// function, and every row of its data, init() builds a new scene and window and cleanup() drops
// them. A test opens the sheet through open(), works its widgets, and waits on m_closedWith to
// learn how it closed.
class TestCheckoutSheet : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SalesScene> m_scene;
    std::unique_ptr<QWidget> m_window;
    // Two levels tell three states apart: the outer optional empty means the sheet has not closed
    // yet, the outer set with the inner empty means it closed with nothing, and both set means it
    // closed with a payment.
    std::optional<std::optional<PaymentResult>> m_closedWith;

    // Needs m_scene, as the token comes from it. The branch set here is the one the search test
    // expects in the server's log as branch_id=1.
    CheckoutSheetInputs inputs(double total, PemuLanguage language = PemuLanguage::english) const
    {
        CheckoutSheetInputs in;
        in.language = language;
        in.total = total;
        in.baseCurrency = QStringLiteral("IQD");
        in.currencies = kCurrencies;
        in.api = std::make_shared<RetailApi>();
        in.token = m_scene->token;
        in.branchId = 1;
        return in;
    }

    // Opens the sheet and starts a coroutine that records its result in m_closedWith. Tests that
    // search more than once pass a short delay such as 10 ms to save the wait after typing.
    CheckoutSheet* open(CheckoutSheetInputs in, std::chrono::milliseconds searchDelay = CheckoutSheet::kSearchDelay)
    {
        CheckoutSheet* sheet = CheckoutSheet::open(m_window.get(), std::move(in), searchDelay);
        // Cleared on every opening, so that a second sheet in the same test is not taken for
        // closed because the first one was.
        m_closedWith.reset();
        // The lambda captures nothing on purpose: the coroutine outlives this function, and
        // captures would die with the lambda object, while parameters are copied into the
        // coroutine's own frame. The pointer to m_closedWith stays good because the test object
        // outlives each sheet.
        auto waiting = [](CheckoutSheet* content, auto* closedWith) -> QCoro::Task<> {
            QCoro::Task<std::optional<PaymentResult>> result = content->result();
            // Emplacing sets the outer optional even when the result is empty, which is how
            // closing with nothing becomes visible to the tests.
            closedWith->emplace(co_await result);
        };
        // The task starts running at once and stops at its co_await. Letting go of the task object
        // when open() returns does not cancel it; it resumes when the sheet has its result.
        [[maybe_unused]] QCoro::Task<> watching = waiting(sheet, &m_closedWith);
        return sheet;
    }

    bool closedWithNothing() const { return m_closedWith.has_value() && !m_closedWith->has_value(); }

private Q_SLOTS:
    void init()
    {
        m_scene = std::make_unique<SalesScene>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        m_window->show();
        m_window->activateWindow();
        // Focus checks such as amountField()->hasFocus() hold only in an active window, so no test
        // starts before the window is one.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup()
    {
        // The window goes first and takes the sheet and its customer search with it, while the
        // scene and the server they talk to still stand.
        m_window.reset();
        m_scene.reset();
    }

    // One row per language. The column name must match the one in QFETCH, and
    // amountsReadNumberThenCode uses the same table.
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
        open(inputs(19500, language));
        // The sheet must sit in its BottomSheet before the walk, which covers the whole window.
        // The names of failing controls go into the failure message.
        QTRY_VERIFY(pemu::BottomSheet::of(m_window->findChild<CheckoutSheet*>()) != nullptr);
        const QStringList unnamed = pemu::test::unnamedControls(m_window.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    }

    void cashOpensWithTheTotalAndShowsTheChange()
    {
        CheckoutSheet* sheet = open(inputs(19500));
        QCOMPARE(sheet->titleLabel()->text(), QStringLiteral("Checkout"));
        // The label's text can carry invisible direction marks, so they are stripped before
        // comparing with plain text.
        QCOMPARE(pemu::bidi::withoutMarks(sheet->totalLabel()->text()), QStringLiteral("Total: 19500 IQD"));
        QVERIFY(!sheet->totalRefusalLabel()->isVisible());
        QCOMPARE(itemTexts(sheet->paymentBox()), QStringList({"Cash", "Card", "Credit", "Partial payment"}));
        QCOMPARE(itemTexts(sheet->currencyBox()), QStringList({"دينار عراقي (IQD)", "دولار أمريكي (USD)"}));
        QCOMPARE(sheet->amountField()->text(), QStringLiteral("19500"));
        QCOMPARE(sheet->amountCurrency()->text(), QStringLiteral("IQD"));
        QVERIFY(sheet->amountField()->isVisible());
        QVERIFY(sheet->amountField()->hasFocus());
        QVERIFY(!sheet->changeLabel()->isVisible());
        QVERIFY(!sheet->searchField()->isVisible());
        QVERIFY(sheet->completeButton()->isEnabled());

        // 19000 is 500 short of the total, and cash must cover all of it, so the sale cannot be
        // completed. With 20000 the change is 20000 - 19500 = 500 and nothing is left due.
        retype(sheet->amountField(), QStringLiteral("19000"));
        QVERIFY(!sheet->completeButton()->isEnabled());
        retype(sheet->amountField(), QStringLiteral("20000"));
        QVERIFY(sheet->changeLabel()->isVisible());
        QCOMPARE(pemu::bidi::withoutMarks(sheet->changeLabel()->text()), QStringLiteral("Change: 500 • Balance due: 0 IQD"));

        // Enter does not complete the sale: a barcode scanned into the field ends with one.
        QTest::keyClick(sheet->amountField(), Qt::Key_Return);
        QVERIFY(!m_closedWith.has_value());
        QTest::mouseClick(sheet->completeButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_closedWith.has_value(), 20000);
        // The inner optional is checked before the double dereference below, which needs both
        // levels set.
        QVERIFY(m_closedWith->has_value());
        const PaymentResult& paid = **m_closedWith;
        QCOMPARE(paid.paymentType, QStringLiteral("cash"));
        QCOMPARE(paid.paidCurrency, QStringLiteral("IQD"));
        QCOMPARE(paid.amount, 20000.0);
        // No customer was picked, so the payment carries no id.
        QVERIFY(!paid.customerId);
    }

    // The total and the balance due read as the cart and the sale-complete card write amounts,
    // "15000 IQD", in every language: on the painted line the number stands left of its code.
    void amountsReadNumberThenCode_data() { everyControlHasAName_data(); }
    void amountsReadNumberThenCode()
    {
        QFETCH(PemuLanguage, language);
        CheckoutSheet* sheet = open(inputs(15000, language));
        // caretX lays the text out in the label's direction, so that direction has to be the
        // language's own for the comparison below to mean anything.
        QCOMPARE(sheet->totalLabel()->layoutDirection(), pemu::textDirection(language));
        retype(sheet->amountField(), QStringLiteral("20000"));
        QVERIFY(sheet->changeLabel()->isVisible());
        for (const QLabel* label : {sheet->totalLabel(), sheet->changeLabel()}) {
            // The last "IQD" is the one after the final amount, as the change label holds two
            // numbers. In "Total: 15000 IQD", counted without marks, the code starts at 13, the
            // amount's last digit is at 11, and the carets compared are those at 12 and 14.
            const qsizetype code = label->text().lastIndexOf(QStringLiteral("IQD"));
            QVERIFY(code >= 2);
            QCOMPARE(label->text().at(code - 2), QLatin1Char('0'));  // the last digit of the amount
            // Carets inside the amount's own run: after its last digit, and after the "I".
            QVERIFY2(caretX(label, code - 1) < caretX(label, code + 1), qPrintable(label->text()));
        }
    }

    // A total no till takes is refused under the total for every payment type, in words about
    // the total (card and credit have no amount received); Complete sale stays off and a click
    // on it closes nothing.
    void aTotalBeyondTheLimitIsRefusedForEveryType()
    {
        // 1.3e13 is thirteen times the 10^12 dinars that the limits tests treat as the most a
        // payment may be worth.
        CheckoutSheet* sheet = open(inputs(1.3e13));
        const QString tooLarge = QStringLiteral("This total is too large for one sale. Check the quantities and prices in the cart.");
        for (const QString& type : QStringList{"cash", "card", "credit", "partial"}) {
            choose(sheet->paymentBox(), type);
            // These two types also need a customer. With a name filled in, the total is the only
            // thing left that can keep Complete sale off.
            if (type == QLatin1String("credit") || type == QLatin1String("partial"))
                sheet->nameField()->setText(QStringLiteral("Ali"));
            QVERIFY(sheet->totalRefusalLabel()->isVisible());
            QCOMPARE(sheet->totalRefusalLabel()->text(), tooLarge);
            QVERIFY(!sheet->amountRefusalLabel()->isVisible());  // said once, under the total
            QVERIFY(!sheet->completeButton()->isEnabled());
            QTest::mouseClick(sheet->completeButton(), Qt::LeftButton);
            QVERIFY(!m_closedWith.has_value());
        }
    }

    void aForeignCurrencySetsTheAmountInIt()
    {
        CheckoutSheet* sheet = open(inputs(150000));
        // 150000 dinars at 1500 to the dollar fill the field with 100.00, which covers the total
        // exactly.
        choose(sheet->currencyBox(), QStringLiteral("USD"));
        QCOMPARE(sheet->amountField()->text(), QStringLiteral("100.00"));
        QCOMPARE(sheet->amountCurrency()->text(), QStringLiteral("USD"));
        QVERIFY(sheet->completeButton()->isEnabled());

        // Card shows no currency or amount; back to cash the amount stays, now in dinars.
        choose(sheet->paymentBox(), QStringLiteral("card"));
        QVERIFY(!sheet->amountField()->isVisible());
        QVERIFY(!sheet->currencyBox()->isVisible());
        QVERIFY(sheet->completeButton()->isEnabled());
        choose(sheet->paymentBox(), QStringLiteral("cash"));
        // The way through card has put the currency back to the base one, but the number was not
        // converted: 100.00 is now 100 dinars against a total of 150000, so the button is off.
        QCOMPARE(sheet->currencyBox()->currentData().toString(), QStringLiteral("IQD"));
        QCOMPARE(sheet->amountField()->text(), QStringLiteral("100.00"));
        QVERIFY(!sheet->completeButton()->isEnabled());
    }

    void creditAsksForACustomer()
    {
        CheckoutSheet* sheet = open(inputs(5000));
        choose(sheet->paymentBox(), QStringLiteral("credit"));
        QVERIFY(!sheet->amountField()->isVisible());
        QVERIFY(sheet->searchField()->isVisible());
        QVERIFY(sheet->nameField()->isVisible());
        QVERIFY(!sheet->completeButton()->isEnabled());
        // A phone number alone does not name a customer; the button comes on only once the name is
        // filled in.
        retype(sheet->phoneField(), QStringLiteral("07700000000"));
        QVERIFY(!sheet->completeButton()->isEnabled());
        retype(sheet->nameField(), QStringLiteral("Walk-in"));
        QVERIFY(sheet->completeButton()->isEnabled());
        QTest::mouseClick(sheet->completeButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_closedWith.has_value(), 20000);
        const PaymentResult& paid = **m_closedWith;
        QCOMPARE(paid.paymentType, QStringLiteral("credit"));
        // Nothing is received on credit, so the amount is 0 and not the total of 5000.
        QCOMPARE(paid.amount, 0.0);
        QCOMPARE(paid.customerName, QStringLiteral("Walk-in"));
        QCOMPARE(paid.customerPhone, QStringLiteral("07700000000"));
    }

    void theCustomerSearchAsksTheServerAndAPickFillsTheFields()
    {
        CheckoutSheet* sheet = open(inputs(5000));
        choose(sheet->paymentBox(), QStringLiteral("partial"));
        retype(sheet->amountField(), QStringLiteral("2000"));
        // The amount is in order for a partial payment; the button is off because no customer is
        // given yet.
        QVERIFY(!sheet->completeButton()->isEnabled());

        QSignalSpy requested(sheet->customerSearch(), &CustomerSearch::requested);
        sheet->searchField()->setFocus();
        QTest::keyClicks(sheet->searchField(), QStringLiteral("s"));
        QTest::keyClicks(sheet->searchField(), QStringLiteral("a"));
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, 20000);
        // The timer starts just after the last key has been handled, so it can read slightly less
        // than the real wait; 340 leaves 10 ms for that. The single request shows that the second
        // key restarted the wait and "s" was never searched alone.
        QVERIFY2(sinceLastKey.elapsed() >= 340, "the search waits 350 ms after the last keystroke");
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->resultRows().isEmpty(), 20000);
        // The match is anywhere in the name: "sa" is inside "Hassan" as well as at the start of
        // "Sara".
        QCOMPARE(rowNames(sheet), QStringList({"Ali Hassan", "Sara Ahmed"}));
        const auto asked = m_scene->server->requests("GET", "/sales/customers");
        QCOMPARE(asked.size(), std::size_t(1));
        QCOMPARE(asked[0].query, std::string("branch_id=1&q=sa"));

        // By phone, in Arabic script names too.
        retype(sheet->searchField(), QStringLiteral("0780"));
        QTRY_COMPARE_WITH_TIMEOUT(rowNames(sheet), QStringList({"حسين علي", "فاطمة حسين"}), 20000);
        QPushButton* second = sheet->resultRows().at(1);
        QCOMPARE(second->accessibleName(), QStringLiteral("فاطمة حسين, 07801234000"));

        QTest::mouseClick(second, Qt::LeftButton);
        QCOMPARE(sheet->nameField()->text(), QStringLiteral("فاطمة حسين"));
        QCOMPARE(sheet->phoneField()->text(), QStringLiteral("07801234000"));
        QCOMPARE(sheet->searchField()->text(), QStringLiteral("فاطمة حسين"));
        // The pick itself empties the list, before the search for the picked name has been
        // answered.
        QVERIFY(sheet->resultRows().isEmpty());
        QVERIFY(sheet->completeButton()->isEnabled());
        // The picked name is searched again like any change of the text.
        QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 3, 20000);
        // This is the third request, after "sa" and "0780".
        QTRY_COMPARE_WITH_TIMEOUT(rowNames(sheet), QStringList({"فاطمة حسين"}), 20000);

        // The picked customer holds even with the name field cleared.
        sheet->nameField()->clear();
        QVERIFY(sheet->completeButton()->isEnabled());
        QTest::mouseClick(sheet->completeButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_closedWith.has_value(), 20000);
        const PaymentResult& paid = **m_closedWith;
        // The id comes from the pick and not from the text, so it is still there though the name
        // is sent empty.
        QCOMPARE(paid.customerId, std::optional<long long>(308));
        QCOMPARE(paid.customerName, QString());
        QCOMPARE(paid.customerPhone, QStringLiteral("07801234000"));
        QCOMPARE(paid.amount, 2000.0);
    }

    void anAnswerToAnOlderTextThatArrivesLateIsDropped()
    {
        // The server holds the first answer back; the order of the answers is the server's (the
        // scripted search test covers both orders), the list shows the latest text's either way.
        m_scene->server->faults().addNext("GET", "/sales/customers", {Fault::delayed(1500ms)});
        // With a 10 ms delay the second search goes out well within the 1500 ms for which the
        // first answer is held.
        CheckoutSheet* sheet = open(inputs(5000), 10ms);
        choose(sheet->paymentBox(), QStringLiteral("credit"));
        QSignalSpy answered(sheet->customerSearch(), &CustomerSearch::answered);
        QSignalSpy requested(sheet->customerSearch(), &CustomerSearch::requested);
        retype(sheet->searchField(), QStringLiteral("07"));
        // The first request must be out before the text changes again; otherwise the new text
        // would replace it during the delay and only one search would be made.
        QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, 20000);
        QVERIFY(sheet->searchSpinner()->isVisible());
        retype(sheet->searchField(), QStringLiteral("0750"));
        // The dropped answer is counted too. Waiting for both gives the late one its chance to
        // overwrite the list before the rows are checked.
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 2, 20000);
        QCOMPARE(rowNames(sheet), QStringList({"Ali Hassan", "هەورێ عەزیز"}));
        QVERIFY(!sheet->searchSpinner()->isVisible());
    }

    void aFailedSearchEmptiesTheListWithoutAMessage()
    {
        CheckoutSheet* sheet = open(inputs(5000), 10ms);
        choose(sheet->paymentBox(), QStringLiteral("credit"));
        retype(sheet->searchField(), QStringLiteral("omar"));
        // The list is filled first, so that finding it empty later is the work of the failed
        // search.
        QTRY_COMPARE_WITH_TIMEOUT(rowNames(sheet), QStringList({"Omar Khalid"}), 20000);
        m_scene->server->faults().addEvery("GET", "/sales/customers", Fault::failure(500));
        // Created after the first search was answered, so the one answer it counts belongs to the
        // search that fails.
        QSignalSpy answered(sheet->customerSearch(), &CustomerSearch::answered);
        retype(sheet->searchField(), QStringLiteral("omar k"));
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
        QVERIFY(sheet->resultRows().isEmpty());
        QVERIFY(!sheet->searchSpinner()->isVisible());
    }

    void escapeOrAClickOutsideClosesWithNothing()
    {
        CheckoutSheet* sheet = open(inputs(5000));
        QTest::keyClick(sheet->amountField(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(closedWithNothing(), 20000);

        sheet = open(inputs(5000));
        // The point lies in the top left corner of the BottomSheet, away from the panel with the
        // controls, so the click lands outside the sheet's content.
        QTest::mouseClick(pemu::BottomSheet::of(sheet), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(closedWithNothing(), 20000);
    }

    // Not a check: PEMU_CHECKOUT_SHOTS=<folder> saves the sheet as PNGs in the three languages,
    // with cash and change, and with credit and search results, to be looked at.
    void lookAtTheSheet()
    {
        const QString folder = qEnvironmentVariable("PEMU_CHECKOUT_SHOTS");
        if (folder.isEmpty())
            QSKIP("set PEMU_CHECKOUT_SHOTS to a folder to save the pictures");
        // The folder has to exist, as saving a picture does not create it.
        QDir().mkpath(folder);
        pemu::AppFonts::registerFrom(qEnvironmentVariable("PEMU_TEST_DATA"));
        for (PemuLanguage language : {PemuLanguage::arabic, PemuLanguage::english, PemuLanguage::kurdish}) {
            (language == PemuLanguage::english ? PemuTheme::build() : PemuTheme::light()).applyToApplication();
            QPalette page = m_window->palette();
            page.setColor(QPalette::Window, QColor(0xF4, 0xF7, 0xFA));
            m_window->setPalette(page);
            m_window->setAutoFillBackground(true);
            const QString code = pemu::localeCode(language);
            auto save = [&](const QString& name) {
                QTest::qWait(300);  // the sheet has slid up
                QVERIFY(m_window->grab().save(QDir(folder).filePath(code + QLatin1Char('_') + name + QStringLiteral(".png"))));
            };

            CheckoutSheet* sheet = open(inputs(19500, language), 10ms);
            retype(sheet->amountField(), QStringLiteral("20000"));
            save(QStringLiteral("cash"));
            pemu::BottomSheet::of(sheet)->dismiss();
            // Each sheet must be fully closed before the next one opens, or both could be in the
            // next picture.
            QTRY_VERIFY(m_closedWith.has_value());

            sheet = open(inputs(7500, language), 10ms);
            // As an amount this is over 6 x 10^12 dinars, past the limit, so the picture shows the
            // refusal.
            retype(sheet->amountField(), QStringLiteral("6260000007841"));
            save(QStringLiteral("refused"));
            pemu::BottomSheet::of(sheet)->dismiss();
            QTRY_VERIFY(m_closedWith.has_value());

            sheet = open(inputs(64000, language), 10ms);
            choose(sheet->paymentBox(), QStringLiteral("credit"));
            retype(sheet->searchField(), QStringLiteral("07"));
            // Without this wait the picture could be taken before the search results are listed.
            QTRY_VERIFY_WITH_TIMEOUT(!sheet->resultRows().isEmpty(), 20000);
            save(QStringLiteral("credit"));
            pemu::BottomSheet::of(sheet)->dismiss();
            QTRY_VERIFY(m_closedWith.has_value());

            sheet = open(inputs(150000, language), 10ms);
            choose(sheet->paymentBox(), QStringLiteral("partial"));
            choose(sheet->currencyBox(), QStringLiteral("USD"));
            // 40 dollars are 60000 dinars, which leaves 90000 of the 150000 for the customer to
            // owe.
            retype(sheet->amountField(), QStringLiteral("40"));
            sheet->nameField()->setText(QStringLiteral("سارة محمود"));
            save(QStringLiteral("partial"));
            pemu::BottomSheet::of(sheet)->dismiss();
            QTRY_VERIFY(m_closedWith.has_value());
        }
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestCheckoutSheet)
#include "tst_checkoutsheet.moc"
