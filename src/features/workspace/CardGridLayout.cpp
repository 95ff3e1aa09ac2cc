#include "features/workspace/CardGridLayout.h"

#include "features/workspace/DashboardFigures.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pemu::workspace {

namespace {
constexpr int kGap = 12;
}

CardGridLayout::CardGridLayout(ColumnRule columns, QWidget* parent) : QLayout(parent), m_rule(std::move(columns))
{
    setContentsMargins(0, 0, 0, 0);
}

CardGridLayout::~CardGridLayout()
{
    while (!m_items.isEmpty())
        delete m_items.takeFirst();
}

void CardGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* CardGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* CardGridLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int CardGridLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize CardGridLayout::sizeHint() const
{
    return QSize(600, heightForWidth(600));
}

QSize CardGridLayout::minimumSize() const
{
    return QSize(0, 0);
}

void CardGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int CardGridLayout::arrange(const QRect& rect, bool apply) const
{
    const int columns = std::max(1, m_rule(rect.width()));
    if (apply)
        m_columns = columns;
    const double cardWidth = pemu::cardWidth(rect.width(), columns);
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    QList<QLayoutItem*> visible;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            visible.append(item);
    }
    int y = rect.top();
    for (qsizetype start = 0; start < visible.size(); start += columns) {
        const qsizetype end = std::min<qsizetype>(start + columns, visible.size());
        int rowHeight = 0;
        for (qsizetype i = start; i < end; ++i) {
            QLayoutItem* item = visible.at(i);
            const int w = int(std::floor(cardWidth));
            rowHeight = std::max(rowHeight, item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height());
        }
        if (apply) {
            for (qsizetype i = start; i < end; ++i) {
                const int column = int(i - start);
                const int left = int(std::round(column * (cardWidth + kGap)));
                const int right = int(std::round(column * (cardWidth + kGap) + cardWidth));
                const int x = rtl ? rect.right() + 1 - right : rect.left() + left;
                visible.at(i)->setGeometry(QRect(x, y, right - left, rowHeight));
            }
        }
        y += rowHeight;
        if (end < visible.size())
            y += kGap;
    }
    return y - rect.top();
}

}  // namespace pemu::workspace
