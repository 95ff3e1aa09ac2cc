#pragma once

#include "core/util/Json.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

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
// A scanner types a code within a few milliseconds: keys that follow one another closer than a
// person types hold the search back until the burst has passed, so a scan does not search the
// catalog once for every digit before its Enter arrives.
class SalesProductsPane : public QWidget {
    Q_OBJECT
public:
    // Keys closer than this (by their event times) belong to one burst.
    static constexpr int kBurstGapMs = 30;
    // A held-back search runs once the keys have paused this long.
    static constexpr int kSettleMs = 60;

    // A key that types text into the search field: printable, not a blank, no shortcut.
    static bool typesText(const QKeyEvent& event);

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
    // The search field takes the focus back (after a card tap, a sheet, a dialog, a sale), unless
    // a sheet or dialog is open over the window; a dialog window of its own (the system's print
    // dialog) gives it back when it closes.
    void returnFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(int row, bool chooseUnit);
    QCoro::Task<> addAndReturn(Json product, bool chooseUnit);
    void searchEdited(const QString& text);

    RetailSalesController& m_controller;
    RetailSalesCart& m_cart;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_empty = nullptr;
    SalesProductGrid* m_grid = nullptr;
    bool m_compact = false;
    QTimer m_settle;
    quint64 m_lastKeyAt = 0;
    bool m_inBurst = false;
    QPointer<QWidget> m_focusAfter;  // the dialog window that the focus returns after
};

}  // namespace pemu
