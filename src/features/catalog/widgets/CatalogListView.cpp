/*
 * Feeds the catalog's column of products to a Qt list view and reports which tile the user picked.
 * The model holds a shared product list and the positions in it to show, so a row number passes
 * through those positions to reach its product. A click and an activating key both end in
 * productActivated with the model row, which a receiver turns back into a product through the same
 * model.
 */
#include "features/catalog/widgets/CatalogListView.h"

#include "core/util/NumberText.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace pemu {

void CatalogProductModel::setRows(std::shared_ptr<const ProductList> products, std::vector<int> rows)
{
    // The list and its positions change inside one reset, so no view reads new positions against
    // the old list.
    beginResetModel();
    m_products = std::move(products);
    m_rows = std::move(rows);
    endResetModel();
}

int CatalogProductModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CatalogProductModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const Json& product = productAt(index.row());
    const auto name = product.find("name");
    return name == product.end() || name->is_null() ? QString() : QString::fromStdString(valueText(*name));
}

// With rows {4, 9}, row 1 gives the product at position 9. A row outside the rows throws from
// at(), but the position itself is not checked, so it must fit the list.
const Json& CatalogProductModel::productAt(int row) const
{
    return (*m_products)[std::size_t(m_rows.at(std::size_t(row)))];
}

CatalogListView::CatalogListView(QWidget* parent) : QListView(parent)
{
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    verticalScrollBar()->setSingleStep(24);
    // Space above the first tile and below the last.
    setViewportMargins(0, 4, 0, 14);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT productActivated(index.row());
    });
}

void CatalogListView::keyPressEvent(QKeyEvent* event)
{
    const bool activate = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (activate && currentIndex().isValid()) {
        Q_EMIT productActivated(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace pemu
