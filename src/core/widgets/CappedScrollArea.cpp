/*
 * Keeps a scroll area's fixed height in step with its content, its parent's height and, if asked,
 * the scroll position of another list. Changes reach updateHeight() through the event filter, a
 * width change in resizeEvent(), setReservedBelow() and the followed scroll bar. updateHeight() is
 * the one place that sets the height, and sizeHint() merely reports the result to the layout.
 */
#include "core/widgets/CappedScrollArea.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace pemu {

CappedScrollArea::CappedScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setWidget(content);
    // What lies behind (the page's own background) shows through.
    viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the content's background filling on.
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
    viewport()->installEventFilter(this);
    // The parent's height is the ceiling for this one, so its resizes must be seen.
    if (parent != nullptr)
        parent->installEventFilter(this);
}

void CappedScrollArea::setReservedBelow(int pixels)
{
    m_reservedBelow = std::max(0, pixels);
    updateHeight();
}

void CappedScrollArea::collapseWhileScrolling(QAbstractScrollArea* list)
{
    m_follow = list;
    QScrollBar* bar = list->verticalScrollBar();
    // `list` must not be null. Nothing folds at this call; the first change of the bar's value
    // does it.
    connect(bar, &QScrollBar::valueChanged, this, &CappedScrollArea::updateHeight);
}

int CappedScrollArea::contentHeight() const
{
    const QWidget* content = widget();
    if (content == nullptr)
        return 0;
    const int width = viewport()->width();
    const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    return std::max(height, content->minimumSizeHint().height());
}

QSize CappedScrollArea::sizeHint() const
{
    const QWidget* content = widget();
    const int width = content != nullptr ? content->sizeHint().width() : 0;
    return {width, height()};
}

QSize CappedScrollArea::minimumSizeHint() const
{
    const QWidget* content = widget();
    return {content != nullptr ? content->minimumSizeHint().width() : 0, 0};
}

void CappedScrollArea::updateHeight()
{
    // setFixedHeight() can make the followed list resize and move its bar, which would call this
    // again while m_collapse is half updated.
    if (m_updating)
        return;
    m_updating = true;
    int height = contentHeight();
    if (const QWidget* holder = parentWidget()) {
        const int room = holder->height();
        // With 600 of room and 200 reserved the cap is 400; with 500 reserved it is 300, as half
        // the room outweighs the remaining 100.
        height = std::min(height, std::max(room - m_reservedBelow, room / 2));
    }
    if (m_follow) {
        // The list gains what the block gives up, so its range without folding is the present
        // one and what is folded now.
        const QScrollBar* bar = m_follow->verticalScrollBar();
        const int unfoldedRange = bar->maximum() + m_collapse;
        // For a block 200 high and a list range of 500, scrolling to 80 folds 80 and leaves 120.
        // The range then drops to 420, and 420 + 80 is 500 again, so the decision does not flip
        // back and forth. A range of 300 is below 2 * 200 and folds nothing.
        m_collapse = unfoldedRange >= 2 * height ? std::clamp(bar->value(), 0, height) : 0;
        height -= m_collapse;
    }
    // The minimum is compared too, because the height may happen to match before it was ever
    // fixed.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(std::max(0, height));
    m_updating = false;
}

bool CappedScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    const bool contentChanged =
        (watched == widget() || watched == viewport()) && event->type() == QEvent::LayoutRequest;
    const bool holderResized = watched == parentWidget() && event->type() == QEvent::Resize;
    // The base class sees the event first and its answer is returned unchanged, so this filter
    // consumes nothing itself.
    const bool result = QScrollArea::eventFilter(watched, event);
    if (contentChanged || holderResized)
        updateHeight();
    return result;
}

void CappedScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Wrapped content changes height only with the width. Height changes are left out, since they
    // mostly come from updateHeight() itself.
    if (event->size().width() != event->oldSize().width())
        updateHeight();
}

}  // namespace pemu
