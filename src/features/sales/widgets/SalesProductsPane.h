#pragma once

#include "core/util/Json.h"
#include "core/util/ScannerInput.h"
#include "features/sales/SearchLookup.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace pemu {

class RetailSalesCart;
class RetailSalesController;
class SalesProductGrid;

// The products pane of the sales screen: the search field, which also takes a barcode
// scanner's input (a whole line ended by Enter), and the grid of the products that match, or
// the empty text. The grid follows the search text and the catalog on its own.
//
// A scanner types a code within a few milliseconds (ScannerInput tells it from typing):
// keys of such a burst hold the search back until the burst has passed, so a scan does not
// search the catalog once for every digit before its Enter arrives; and the scan replaces
// whatever the field held instead of joining it. After a card tap, a scan or a sale the field's
// text is selected, so the next key starts afresh.
class SalesProductsPane : public QWidget {
    Q_OBJECT
public:
    // A held-back search runs once the keys have paused this long.
    static constexpr int kSettleMs = 60;

    // A key that types text into the search field: printable, not a blank, no shortcut.
    static bool typesText(const QKeyEvent& event);
    // Return or the keypad's Enter: what a scanner ends its code with.
    static bool isEnter(const QKeyEvent& event);

    SalesProductsPane(RetailSalesController& controller, RetailSalesCart& cart, QWidget* parent = nullptr);

    // The whole screen is narrower than 600 logical pixels.
    void setCompact(bool compact);
    // Card texts, direction and the field's texts from the present state and language.
    void refresh();

    QLineEdit* searchField() const { return m_search; }
    SalesProductGrid* grid() const { return m_grid; }
    QLabel* emptyLabel() const { return m_empty; }

    // Typed text that reached another control of the screen goes on to the search field, which
    // keeps the focus for what follows (the rest of a scan, its Enter).
    void takeTypedKey(QKeyEvent* event);
    // The search field takes the focus back, its text selected (after a card tap, a sheet, a
    // dialog, a sale, Clear cart), unless a sheet or dialog is open over the window; a dialog
    // window of its own (the system's print dialog) gives it back when it closes.
    void returnFocus();

    // While a sale is being completed (its sheet confirmed, its dialog not yet closed) the look-ups
    // wait: keys typed meanwhile go to the search field whatever holds the focus, Enter's look-up
    // is kept, and the sale's dialog gets no key of a scan. releaseLookups() runs the kept
    // look-ups in order, and those kept over a sheet of the checkout. Holding again while held
    // changes nothing.
    void holdLookups();
    QCoro::Task<> releaseLookups();
    bool holdsLookups() const { return m_holding; }

    // A scan made while a sheet or dialog covers the till: looked up once nothing covers it.
    void takeScan(ScannedCodes codes);
    // A bottom sheet, a dialog card or a dialog window of its own is open over the till.
    bool isCovered() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(int row, bool chooseUnit);
    QCoro::Task<> addAndReturn(Json product, bool chooseUnit);
    void searchEdited(const QString& text);
    void enterPressed(quint64 at);
    QCoro::Task<> lookUp(sales::SearchLookup lookup);
    // The kept look-ups, in order, once nothing holds or covers them.
    void lookUpKept();
    QCoro::Task<> lookUpInOrder(std::vector<sales::SearchLookup> lookups);
    void selectSearchText();
    // Keys of the window that are not the search field's, while the look-ups are held.
    bool divertHeldKey(QObject* receiver, QKeyEvent* key);

    RetailSalesController& m_controller;
    RetailSalesCart& m_cart;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_empty = nullptr;
    SalesProductGrid* m_grid = nullptr;
    bool m_compact = false;
    QTimer m_settle;
    ScannerInput m_scanner;
    QPointer<QWidget> m_focusAfter;  // the dialog window that the focus returns after
    bool m_holding = false;
    std::vector<sales::SearchLookup> m_held;
    std::unique_ptr<QObject> m_heldKeys;  // the application's filter while the look-ups are held
};

}  // namespace pemu
