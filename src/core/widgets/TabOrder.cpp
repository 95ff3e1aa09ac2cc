#include "core/widgets/TabOrder.h"

#include <QGridLayout>
#include <QLayout>
#include <QLineEdit>
#include <QList>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <tuple>

namespace pemu {

namespace {

// The widgets a layout places, in its order (a grid by row, then column).
void layoutWidgets(QLayout* layout, QList<QWidget*>& out)
{
    QList<std::tuple<int, int, int>> order;  // row, column, item
    auto* grid = qobject_cast<QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        int row = 0, column = i, rowSpan = 0, columnSpan = 0;
        if (grid != nullptr)
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        order.append({row, column, i});
    }
    std::stable_sort(order.begin(), order.end());
    for (const auto& [row, column, index] : order) {
        QLayoutItem* item = layout->itemAt(index);
        if (QWidget* widget = item->widget())
            out.append(widget);
        else if (QLayout* inner = item->layout())
            layoutWidgets(inner, out);
    }
}

bool takesTab(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->focusProxy() == nullptr;
}

void collect(QWidget* widget, QList<QWidget*>& stops)
{
    // A scroll area is no stop of its own: what it shows is.
    if (auto* scroll = qobject_cast<QScrollArea*>(widget)) {
        if (scroll->widget() != nullptr)
            collect(scroll->widget(), stops);
        return;
    }
    if (takesTab(widget)) {
        stops.append(widget);
        // The other parts of a control are its own, but a field's icon can be a stop of its own.
        if (qobject_cast<QLineEdit*>(widget) == nullptr)
            return;
    }
    // Laid out children in the layout's order, then any others in the order they were made.
    QList<QWidget*> children;
    if (QLayout* layout = widget->layout())
        layoutWidgets(layout, children);
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child != nullptr && !children.contains(child))
            children.append(child);
    }
    for (QWidget* child : std::as_const(children)) {
        if (child->parentWidget() == widget && !child->isWindow())
            collect(child, stops);
    }
}

}  // namespace

void orderTabsByLayout(QWidget* root)
{
    if (root == nullptr)
        return;
    QList<QWidget*> stops;
    collect(root, stops);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

QWidget* firstTabStop(QWidget* root)
{
    if (root == nullptr)
        return nullptr;
    for (QWidget* widget = root->nextInFocusChain(); widget != nullptr && widget != root; widget = widget->nextInFocusChain()) {
        if (root->isAncestorOf(widget) && widget->isVisibleTo(root) && widget->isEnabled() && takesTab(widget))
            return widget;
    }
    return nullptr;
}

}  // namespace pemu
