/*
 * Keeps a list view exactly as high as its rows and lets the scroll area around it do the
 * scrolling. Changes in the model lead to fit(), and a new current row leads to follow(). The
 * object is a child of the list and goes with it.
 */
#include "core/widgets/RowsHighList.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QScrollArea>

namespace pemu {

RowsHighList* RowsHighList::install(QListView* list)
{
    return new RowsHighList(list);
}

RowsHighList::RowsHighList(QListView* list) : QObject(list), m_list(list)
{
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Connected once, here: the list needs its model before install() is called.
    if (QAbstractItemModel* model = list->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, &RowsHighList::fit);
        connect(model, &QAbstractItemModel::rowsInserted, this, &RowsHighList::fit);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &RowsHighList::fit);
        connect(model, &QAbstractItemModel::layoutChanged, this, &RowsHighList::fit);
    }
    if (QItemSelectionModel* selection = list->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, this, &RowsHighList::follow);
    fit();
}

int RowsHighList::fittingHeight() const
{
    const QAbstractItemModel* model = m_list->model();
    const int rows = model ? model->rowCount() : 0;
    // The first row stands for all, with the spacing on both sides. Five rows of 40 with spacing 2
    // and a frame of 1 give 5 * 44 + 2 = 222; an empty list is just its frame.
    const int rowHeight = rows > 0 ? m_list->sizeHintForRow(0) + 2 * m_list->spacing() : 0;
    return rows * rowHeight + 2 * m_list->frameWidth();
}

void RowsHighList::fit()
{
    const int height = fittingHeight();
    if (m_list->minimumHeight() != height || m_list->maximumHeight() != height)
        m_list->setFixedHeight(height);
}

void RowsHighList::follow()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    for (QWidget* up = m_list->parentWidget(); up; up = up->parentWidget()) {
        auto* page = qobject_cast<QScrollArea*>(up);
        if (page && page->widget() && page->widget()->isAncestorOf(m_list)) {
            const QRect item = m_list->visualRect(current);
            const QPoint centre = m_list->viewport()->mapTo(page->widget(), item.center());
            // The margin is measured from the row's centre: a row 40 high asks for 24 each way, so
            // it shows whole with 4 pixels to spare.
            page->ensureVisible(centre.x(), centre.y(), 0, item.height() / 2 + 4);
            return;
        }
    }
}

}  // namespace pemu
