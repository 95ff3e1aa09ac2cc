// Return on a focused button of every kind of dialog card, delivered as the window system
// delivers the key: it presses that button and no other, whether or not it is the card's
// default one ("Return items" in a past sale's detail, "Cancel" beside a default "Confirm").
#include "app/CloseQuestion.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/DatePickerDialog.h"
#include "core/widgets/DateRangeDialog.h"
#include "core/widgets/DialogFrame.h"
#include "features/purchases/widgets/OcrReviewDialog.h"
#include "features/purchases/widgets/PurchaseLineDialogs.h"
#include "features/sales/SaleHistory.h"
#include "features/sales/SaleReturn.h"
#include "features/sales/widgets/SaleCompleteDialog.h"
#include "features/sales/widgets/SaleHistoryDialogs.h"
#include "features/sales/widgets/SaleQueueDialog.h"
#include "features/sales/widgets/SalesDialogs.h"

#include "support/FakePlatform.h"
#include "support/WindowSystemInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using MakeCard = std::function<pemu::DialogFrame*(QWidget* window)>;

// Shared by the sale and session cards below, and declared at namespace level so that the lambdas
// can use it without capturing it.
const Json kOptions = Json::parse(R"({"base_currency":"IQD","can_print":true,"can_return":true})");

// Every kind of dialog card the app opens, with the content that shows all of its buttons.
QList<std::pair<const char*, MakeCard>> cardKinds()
{
    // The lambdas capture by value because they are called after this function has returned and
    // its locals are gone.
    const PemuLanguage language = PemuLanguage::english;
    const PemuStrings strings(language);
    return {
        {"sale detail",
         [=](QWidget* window) {
             const Json detail = Json::parse(R"({"invoice_no":"S-1-5901","currency":"IQD","total":3000,"due_amount":0,
                 "items":[{"name":"Amoxil","quantity":2,"price":1500,"line_total":3000}]})");
             return new pemu::SaleDetailDialog(window, language, pemu::sales::saleDetailTexts(strings, detail, 5901, kOptions),
                                               true, true);
         }},
        {"return",
         [=](QWidget* window) {
             pemu::sales::ReturnDialogInputs inputs;
             inputs.saleId = 5901;
             inputs.branchId = 1;
             inputs.invoiceText = QStringLiteral("S-1-5901");
             inputs.items = Json::parse(R"([{"sale_item_id":1,"name":"Amoxil","remaining_quantity":3,"unit":"box"}])");
             return new pemu::SaleReturnDialog(window, language, inputs);
         }},
        {"sale complete",
         [=](QWidget* window) {
             pemu::SaleCompleteInputs inputs;
             inputs.language = language;
             inputs.receipt = Json{{"invoice_no", "S-1-5902"}, {"total", 27500}, {"currency", "IQD"}};
             inputs.options = kOptions;
             return new pemu::SaleCompleteDialog(window, inputs);
         }},
        {"amount",
         [=](QWidget* window) {
             return new pemu::SalesAmountDialog(window, language, strings.saleSessionOpen(), QStringLiteral("IQD"));
         }},
        {"session summary",
         [=](QWidget* window) {
             return new pemu::SessionSummaryDialog(window, language, Json::parse(R"({"opening_cash":50000})"), kOptions);
         }},
        {"sales waiting",
         [=](QWidget* window) {
             return new pemu::SaleQueueDialog(window, language, Json::array({Json{{"uuid", "u-1"}, {"state", "queued"}}}));
         }},
        {"manual item", [=](QWidget* window) { return new pemu::ManualItemDialog(window, language); }},
        {"purchase line",
         [=](QWidget* window) {
             const Json line{{"type", "product"}, {"name", "Cetirizine 20 mg Syrup"}, {"quantity", 5}, {"cost", 1200}};
             return new pemu::PurchaseLineDialog(window, language, line);
         }},
        {"invoice review",
         [=](QWidget* window) {
             return new pemu::OcrReviewDialog(window, language, Json::array({Json{{"product_name", "Amoxil"}}}), Json::array());
         }},
        {"close question",
         [=](QWidget* window) { return new pemu::CloseQuestion(window, language, pemu::UnsavedCount{2, 1, 2}); }},
        {"date",
         [=](QWidget* window) {
             // The chosen day lies inside the allowed range of 2000 to 2030.
             return new pemu::DatePickerDialog(window, language, QDate(2026, 12, 1), QDate(2000, 1, 1), QDate(2030, 12, 31));
         }},
        {"date range",
         [=](QWidget* window) {
             // Opens without a range chosen, so the buttons tried are those available in that
             // state.
             return new pemu::DateRangeDialog(window, language, std::nullopt, QDate(2000, 1, 1), QDate(2030, 12, 31));
         }},
    };
}

// The card's buttons that Tab reaches.
QList<QPushButton*> buttonsOf(const pemu::DialogFrame* dialog)
{
    QList<QPushButton*> found;
    // The search goes through all levels below the card and returns a stable order, so the same
    // index means the same button on two cards built alike.
    for (QPushButton* button : dialog->card()->findChildren<QPushButton*>()) {
        // isVisible() also depends on the parents, so the dialog has to be open before this is
        // called. The focus policy is a set of bits: StrongFocus contains TabFocus and passes,
        // ClickFocus alone does not.
        if (button->isVisible() && button->isEnabled() && (button->focusPolicy() & Qt::TabFocus))
            found << button;
    }
    return found;
}

}  // namespace

// Each data row names one kind of card, and for it the test opens one card per button, focuses
// that button, sends Return through the window and records which buttons were clicked. The window
// and the fake platform are renewed for each row.
class TestDialogReturnKey : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    std::unique_ptr<QWidget> m_window;

    // Reports whether the window became active. Without an active window no widget has the
    // keyboard focus, and the key presses below would prove nothing.
    bool openWindow()
    {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->addWidget(new QLineEdit(m_window.get()));
        layout->addStretch(1);
        m_window->resize(1000, 760);
        m_window->show();
        m_window->activateWindow();
        return QTest::qWaitForWindowActive(m_window.get());
    }

private Q_SLOTS:
    // As in the app: the theme's key rules for buttons are in force.
    void initTestCase() { PemuTheme::build().applyToApplication(); }
    void init() { m_platform = std::make_unique<pemu::test::FakePlatform>(); }
    // Destroying the window takes its remaining child dialogs along. Objects that were only marked
    // with deleteLater() are then deleted at once, while the platform still exists, since no event
    // loop runs here to do it.
    void cleanup()
    {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_platform.reset();
    }

    void returnPressesTheFocusedButtonOfEveryCard_data()
    {
        QTest::addColumn<int>("kind");
        // The rows carry an index into this list instead of the factory itself; the test builds
        // the list again and picks its entry.
        const auto kinds = cardKinds();
        for (int k = 0; k < kinds.size(); ++k)
            QTest::newRow(kinds.at(k).first) << k;
    }
    // Looks at a first card only to count its buttons, then gives each button a card of its own.
    void returnPressesTheFocusedButtonOfEveryCard()
    {
        QFETCH(int, kind);
        // The factory is copied out, because the list it comes from is a temporary that ends with
        // this statement.
        const MakeCard make = cardKinds().at(kind).second;
        QVERIFY(openWindow());
        // The native window exists only once the widget has been shown, so this has to follow
        // openWindow().
        QWindow* window = m_window->windowHandle();

        // A fresh card for each of its buttons, since a press may close it.
        QPointer<pemu::DialogFrame> probe = make(m_window.get());
        probe->open();
        QTRY_VERIFY(probe->isVisible());
        // Counted only after the card is visible, because buttonsOf() skips hidden buttons.
        const int count = int(buttonsOf(probe).size());
        QVERIFY2(count >= 1, "the card shows no button");
        bool sawNonDefault = false;
        probe->reject();
        // If reject() has already deleted the card, the QPointer is null and this delete does
        // nothing.
        delete probe.data();

        for (int b = 0; b < count; ++b) {
            QPointer<pemu::DialogFrame> dialog = make(m_window.get());
            dialog->open();
            QTRY_VERIFY(dialog->isVisible());
            const QList<QPushButton*> buttons = buttonsOf(dialog);
            // If a fresh card showed another number of buttons, index b could mean a different
            // button than intended.
            QCOMPARE(int(buttons.size()), count);
            QList<QPushButton*> pressed;
            // Every button is watched, not just the target, so a press that lands on the default
            // button instead is seen. The lambdas refer to this round's list, and the connections
            // end with the card, which is gone before the next round.
            for (QPushButton* button : buttons)
                QObject::connect(button, &QPushButton::clicked, m_window.get(), [&pressed, button] { pressed << button; });
            QPushButton* target = buttons.at(b);
            sawNonDefault = sawNonDefault || !target->isDefault();
            target->setFocus(Qt::TabFocusReason);
            // Focus may arrive late, and a key sent too early would go to another widget.
            QTRY_COMPARE(QApplication::focusWidget(), target);
            // Read beforehand, since the press may close the card and delete the button. After the
            // key, target is compared as a pointer and no longer used as an object.
            const QString name = target->text();
            pemu::testinput::key(window, Qt::Key_Return, QStringLiteral("\r"), 600);
            // The list must hold the target exactly once, which rules out no press, a wrong button
            // and a double press alike.
            QVERIFY2(pressed == QList<QPushButton*>{target},
                     qPrintable(QStringLiteral("Return on \"%1\" pressed %2 button(s)").arg(name).arg(pressed.size())));
            // A press may or may not have deleted the card. If it is still there it is closed
            // here, so that it cannot take the focus from the next one.
            if (dialog) {
                dialog->reject();
                delete dialog.data();
            }
            // Finishes pending deleteLater() calls, so that each round starts without leftovers of
            // the last card.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Return on the default button works without any special handling, so a card with several
        // buttons must have had at least one other tried. A card with a single button is exempt.
        QVERIFY2(sawNonDefault || count == 1, "no button but the default one was tried");
    }
};

QTEST_MAIN(TestDialogReturnKey)
#include "tst_dialogreturnkey.moc"
