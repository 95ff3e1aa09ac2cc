#pragma once

#include "core/util/Json.h"

#include <QPushButton>
#include <QWidget>

#include <vector>

class QLabel;
class QScrollArea;
class QSpacerItem;
class QToolButton;

namespace pemu {

class CircularSpinner;
class RetailSalesCart;
class RetailSalesController;
class SalesCartColumn;

// One line of the cart: the product name over its unit price, currency and unit, the minus
// button, the quantity, the plus button and the line total. The line is one Tab stop: on it the
// + and − keys (of the row or the number pad) step the quantity as the buttons do, which the
// pointer still presses but Tab passes by. The row paints its texts itself: a long cart holds
// hundreds of rows, and every widget of theirs is made, styled, hidden and deleted with them.
class SalesCartRow : public QWidget {
    Q_OBJECT
public:
    explicit SalesCartRow(QWidget* parent = nullptr);

    void setLine(const Json& line, const RetailSalesController& controller);
    QToolButton* minusButton() const { return m_minus; }
    QToolButton* plusButton() const { return m_plus; }
    const QString& nameText() const { return m_name; }
    const QString& detailText() const { return m_detail; }
    const QString& quantityText() const { return m_quantity; }
    const QString& lineTotalText() const { return m_lineTotal; }

Q_SIGNALS:
    void stepped(double step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Sizes the slots for the texts in the present font.
    void fitSlots();
    // The slots the row's layout keeps for the texts, beside the buttons.
    QSpacerItem* m_textsSlot = nullptr;
    QSpacerItem* m_quantitySlot = nullptr;
    QSpacerItem* m_totalSlot = nullptr;
    QToolButton* m_minus = nullptr;
    QToolButton* m_plus = nullptr;
    QString m_name;
    QString m_detail;
    QString m_quantity;
    QString m_lineTotal;
};

// The cart as the wide screen's side panel or the narrow screen's sheet shows it: the title
// with the number of lines, the rows (or the empty text), the total and the Checkout button.
// The panel has the clear button; the sheet a close button. It follows the state on its own.
class SalesCartView : public QWidget {
    Q_OBJECT
public:
    enum class Form { panel, sheet };

    SalesCartView(Form form, RetailSalesController& controller, RetailSalesCart& cart, QWidget* parent = nullptr);

    // Follows the state; a cart of many new lines gets its rows over a few turns of the event loop.
    void refresh();
    // A fixed height (the sheet's share of the window) is the height at every width.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    QLabel* titleLabel() const { return m_title; }
    QPushButton* clearButton() const { return m_clear; }
    QToolButton* closeButton() const { return m_close; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* totalLabel() const { return m_totalLabel; }
    QLabel* totalAmount() const { return m_totalAmount; }
    QPushButton* checkoutButton() const { return m_checkout; }
    CircularSpinner* checkoutBusy() const { return m_checkoutBusy; }
    // A row per line, in cart order; null for a line whose row is still to be made.
    const std::vector<SalesCartRow*>& rows() const { return m_rows; }
    // Every line of the cart has its row.
    bool rowsComplete() const;

Q_SIGNALS:
    // The panel's Checkout button; the sheet closes itself with a confirming result instead.
    void checkoutRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Form m_form;
    RetailSalesController& m_controller;
    RetailSalesCart& m_cart;
    QLabel* m_title = nullptr;
    QPushButton* m_clear = nullptr;
    QToolButton* m_close = nullptr;
    QScrollArea* m_scroll = nullptr;
    SalesCartColumn* m_column = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_totalLabel = nullptr;
    QLabel* m_totalAmount = nullptr;
    QPushButton* m_checkout = nullptr;
    CircularSpinner* m_checkoutBusy = nullptr;
    // Makes the row of the line at `index` unless it is there; true when made.
    bool makeRow(std::size_t index);
    // Deletes the rows of positions from `lines` on.
    void dropRowsPast(std::size_t lines);

    std::vector<SalesCartRow*> m_rows;  // reused: a step changes texts, not widgets
    std::vector<Json> m_rowShown;       // the line each row shows (null: to be drawn anew)
    QString m_rowTextsFor;              // the language and number format the rows' texts are in
    bool m_moreRowsPending = false;     // rows still to make on the next turn
    bool m_tabsOrdered = false;
};

// The bar under the products on narrow screens: "Current sale: <items>", the total, a basket
// and "Checkout". Enabled whenever the cart has a line; it then opens the cart sheet.
class SalesCartBar : public QPushButton {
    Q_OBJECT
public:
    SalesCartBar(RetailSalesController& controller, RetailSalesCart& cart, QWidget* parent = nullptr);

    void refresh();
    QLabel* countLabel() const { return m_count; }
    QLabel* totalLabel() const { return m_total; }
    QLabel* checkoutLabel() const { return m_checkoutText; }

private:
    RetailSalesController& m_controller;
    RetailSalesCart& m_cart;
    QLabel* m_count = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_basket = nullptr;
    QLabel* m_checkoutText = nullptr;
};

}  // namespace pemu
