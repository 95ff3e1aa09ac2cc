#pragma once

#include <QWidget>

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
class SalesProductsPane : public QWidget {
    Q_OBJECT
public:
    SalesProductsPane(RetailSalesController& controller, RetailSalesCart& cart, QWidget* parent = nullptr);

    // The whole screen is narrower than 600 logical pixels.
    void setCompact(bool compact);
    // Card texts, direction and the field's texts from the present state and language.
    void refresh();

    QLineEdit* searchField() const { return m_search; }
    SalesProductGrid* grid() const { return m_grid; }
    QLabel* emptyLabel() const { return m_empty; }

private:
    void choose(int row, bool chooseUnit);

    RetailSalesController& m_controller;
    RetailSalesCart& m_cart;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_empty = nullptr;
    SalesProductGrid* m_grid = nullptr;
    bool m_compact = false;
};

}  // namespace pemu
