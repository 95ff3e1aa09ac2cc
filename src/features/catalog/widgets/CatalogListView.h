#pragma once

#include "features/catalog/CatalogSnapshot.h"

#include <QAbstractListModel>
#include <QListView>

#include <vector>

namespace pemu {

// The visible products of the catalog screen: positions into the product list it shares with
// the snapshot the screen shows.
class CatalogProductModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(std::shared_ptr<const ProductList> products, std::vector<int> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the product's name.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const Json& productAt(int row) const;
    const ProductList* products() const { return m_products.get(); }
    const std::vector<int>& rows() const { return m_rows; }

private:
    std::shared_ptr<const ProductList> m_products;
    std::vector<int> m_rows;
};

// One column of product tiles, all of one height, so a list of 50,000 lays out and scrolls as
// fast as a short one. A click or Enter on a tile reports it.
class CatalogListView : public QListView {
    Q_OBJECT
public:
    explicit CatalogListView(QWidget* parent = nullptr);

Q_SIGNALS:
    void productActivated(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace pemu
