/*
 * Lays a modal surface over the whole window and moves a panel on it by a single number,
 * progress(), which comes from the finger during a drag and from the slide animation otherwise.
 * relayout() turns that number into the panel's geometry and paintEvent() into the darkness of the
 * scrim. Every way of closing ends in finish(), which settles the outcome once, gives the focus
 * back, emits finished and slides the panel away before the sheet deletes itself. From the moment
 * the outcome is settled the sheet counts as closing and refuses to open or be dragged.
 */
#include "core/widgets/BottomSheet.h"

#include "core/widgets/DoublePressGuard.h"
#include "core/widgets/WidgetPalette.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pemu {
namespace {

constexpr int kSlideMs = 200;
constexpr int kScrimAlpha = 0x52;
constexpr int kCornerRadius = 28;
constexpr int kHandleAreaHeight = 48;
constexpr int kCentreMargin = 24;
constexpr int kCentreRise = 24;   // a centred card rises this far as it appears

// A drag ends in a close when it pulled the panel down by a third, or flicked it down.
bool dragCloses(qreal dragged, qreal panelHeight, qreal velocity)
{
    // For a panel 300 high, a pull of more than 100 closes at any speed; a pull of 20 closes only
    // when faster than 0.6 pixels per millisecond. The 12-pixel floor keeps a jittery click from
    // counting as a flick.
    return dragged > panelHeight / 3.0 || (dragged > 12 && velocity > 0.6);
}

// The white panel with rounded top corners (or nothing, for content with its own card).
class SheetPanel : public QWidget {
public:
    using QWidget::QWidget;
    bool transparent = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (transparent)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const QRectF box(rect());
        // Rounded top, square bottom: extend the rounded box below the edge.
        shape.addRoundedRect(box.adjusted(0, 0, 0, kCornerRadius), kCornerRadius, kCornerRadius);
        painter.fillPath(shape, palette::surface());
    }
};

class DragHandle : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::withAlpha(QColor::fromRgba(0xFF49454Fu), 0x66));
        // The 4-pixel bar starts at 22, which centres it in the handle area: 22 + 4 + 22 = 48.
        painter.drawRoundedRect(QRectF((width() - 32) / 2.0, 22, 32, 4), 2, 2);
    }
};

}  // namespace

// The parent is the anchor's top-level window, not the anchor, so the sheet covers the whole
// window and is destroyed with it.
BottomSheet::BottomSheet(QWidget* anchor) : QWidget(anchor->window())
{
    // Sheets do not take the direction of the screen below them unless the caller says so.
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();

    auto* panel = new SheetPanel(this);
    // The panel itself must be able to take focus: open() and focusNextPrevChild() fall back on it
    // when the content has nothing focusable.
    panel->setFocusPolicy(Qt::StrongFocus);
    m_panel = panel;
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_handle = new DragHandle(m_panel);
    m_handle->setFixedHeight(kHandleAreaHeight);
    m_handle->hide();
    layout->addWidget(m_handle);
    m_scroll = new QScrollArea(m_panel);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Keeps the scroll area itself from being a stop in the panel's tab order.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    layout->addWidget(m_scroll);

    m_slide.setDuration(kSlideMs);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    // Runs for the sheet's whole life; only differences between two readings are used.
    m_dragClock.start();
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this] {
        relayout();
        update();
    });
    // The slide also finishes after opening and after a drag springs back, so only a settled
    // outcome leads to deletion.
    connect(&m_slide, &QVariantAnimation::finished, this, [this] {
        if (isClosing())
            deleteLater();
    });
    parentWidget()->installEventFilter(this);
}

BottomSheet::~BottomSheet()
{
    // Deleted with its window, or without ever being closed: whoever waits gets nothing.
    m_outcome.settle(std::nullopt);
}

void BottomSheet::setContent(QWidget* content)
{
    if (m_content) {
        m_content->removeEventFilter(this);
        // takeWidget() hands ownership back to the caller, so the old content has to be deleted
        // here.
        delete m_scroll->takeWidget();
    }
    m_content = content;
    if (content) {
        content->setAutoFillBackground(false);
        m_scroll->setWidget(content);
        content->installEventFilter(this);
    }
    relayout();
}

void BottomSheet::setDragHandleVisible(bool visible)
{
    m_handle->setVisible(visible);
    relayout();
}

void BottomSheet::setTransparentPanel(bool transparent)
{
    // The cast holds because the constructor always creates m_panel as a SheetPanel.
    static_cast<SheetPanel*>(m_panel)->transparent = transparent;
    m_panel->update();
}

void BottomSheet::setMaximumHeightFraction(qreal fraction)
{
    m_heightFraction = std::clamp(fraction, 0.1, 1.0);
    relayout();
}

void BottomSheet::setMaximumPanelWidth(int width)
{
    m_maxWidth = std::max(1, width);
    relayout();
}

void BottomSheet::open()
{
    // A sheet opens once: calls while it is up, sliding or already settled do nothing.
    if (isClosing() || m_slide.state() == QAbstractAnimation::Running || isVisible())
        return;
    // Must be read before the focus moves into the panel below; finish() gives the focus back to
    // this widget if it still exists.
    m_focusBefore = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    raise();
    show();
    DoublePressGuard::surfaceAppeared(this);
    m_slide.setStartValue(0.0);
    m_slide.setEndValue(1.0);
    m_slide.setDuration(kSlideMs);
    // Places the panel at progress 0, just below the window or, centred, at its lowered start,
    // before the first animation step.
    relayout();
    m_slide.start();
    const QList<QWidget*> focusables = focusablesInPanel();
    (focusables.isEmpty() ? m_panel : focusables.first())->setFocus(Qt::PopupFocusReason);
}

void BottomSheet::done(const QVariant& value)
{
    finish(value);
}

void BottomSheet::dismiss()
{
    finish(std::nullopt);
}

// The order matters. Settling comes first, so a slot that calls done() or dismiss() again returns
// at the top and the first value stands. The start of the slide is taken before the drag is
// dropped and the animation reset, because progress() reads both.
void BottomSheet::finish(std::optional<QVariant> value)
{
    if (isClosing())
        return;
    m_outcome.settle(value);
    // What the sheet covered is under the pointer again (the sheet itself while it slides away).
    DoublePressGuard::surfaceAppeared(parentWidget());
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::PopupFocusReason);
    // Slide away from wherever the panel is now (also mid-drag), then go.
    const qreal from = m_drag || m_slide.state() == QAbstractAnimation::Running ? progress() : (isVisible() ? 1.0 : 0.0);
    m_drag.reset();
    m_slide.stop();
    m_slide.setStartValue(from);
    m_slide.setEndValue(0.0);
    // A shorter way takes less time, so the speed stays alike: from 0.4 the slide lasts 80 ms
    // instead of 200.
    m_slide.setDuration(int(std::lround(kSlideMs * from)));
    // A slot connected to finished may delete the sheet, after which no member may be touched.
    const QPointer<BottomSheet> self(this);
    Q_EMIT finished(value);
    if (!self)
        return;
    // With nothing to slide, as for a sheet that was never opened, the animation's finished
    // handler would not do the deleting, so it is done here.
    if (from > 0 && isVisible())
        m_slide.start();
    else
        deleteLater();
}

qreal BottomSheet::progress() const
{
    // A drag overrides the animation, which is why m_drag must be reset before a slide can move
    // the panel. Before the first open() the animation has no value yet and the panel counts as
    // hidden.
    if (m_drag)
        return m_drag->progress;
    return m_slide.currentValue().isValid() ? m_slide.currentValue().toReal() : 0.0;
}

bool BottomSheet::canDrag() const
{
    // isVisibleTo() asks whether the handle is shown within the panel, which is true even while
    // the sheet itself is still hidden.
    return m_placement == Placement::bottom && m_handle->isVisibleTo(m_panel) && !isClosing();
}

void BottomSheet::setPlacement(Placement placement)
{
    m_placement = placement;
    relayout();
}

BottomSheet* BottomSheet::of(const QWidget* widget)
{
    // The search starts at the parent, so passing a sheet itself does not return that sheet.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* sheet = qobject_cast<BottomSheet*>(w))
            return sheet;
    }
    return nullptr;
}

int BottomSheet::contentHeight(int width) const
{
    if (!m_content)
        return 0;
    if (m_content->hasHeightForWidth())
        return m_content->heightForWidth(width);
    return m_content->sizeHint().height();
}

// Works out the panel's place from the window, the content and progress(). In a window 800 by 600
// with the default limits, the panel is 640 wide at x = 80 and at most int(600 * 9 / 16) = 337
// high. Half way up at the bottom its top is 600 - 169 = 431. In the centre the limit loses both
// margins, 337 - 48 = 289, and the top moves from 179 to 155 as the card appears.
void BottomSheet::relayout()
{
    QWidget* window = parentWidget();
    if (geometry() != window->rect())
        setGeometry(window->rect());
    const bool centre = m_placement == Placement::centre;
    const int room = centre ? window->width() - 2 * kCentreMargin : window->width();
    const int width = std::max(0, std::min(room, m_maxWidth));
    const int handle = m_handle->isVisibleTo(m_panel) ? kHandleAreaHeight : 0;
    const int limit = int(window->height() * m_heightFraction) - (centre ? 2 * kCentreMargin : 0);
    const int height = std::max(0, std::min(limit, handle + contentHeight(width)));
    const qreal shown = progress();
    const int top = centre ? (window->height() - height) / 2 + int(std::lround(kCentreRise * (1 - shown)))
                           : window->height() - int(std::lround(height * shown));
    m_panel->setGeometry((window->width() - width) / 2, top, width, height);
}

QList<QWidget*> BottomSheet::focusablesInPanel() const
{
    QList<QWidget*> result;
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the panel and keeps only what lies inside it.
    for (QWidget* w = m_panel->nextInFocusChain(); w && w != m_panel; w = w->nextInFocusChain()) {
        if (m_panel->isAncestorOf(w) && w->isVisibleTo(m_panel) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            result.append(w);
    }
    return result;
}

bool BottomSheet::focusNextPrevChild(bool next)
{
    // Tab stays inside the panel while the sheet is up.
    const QList<QWidget*> focusables = focusablesInPanel();
    if (focusables.isEmpty()) {
        m_panel->setFocus(Qt::TabFocusReason);
        return true;
    }
    const auto index = focusables.indexOf(QApplication::focusWidget());
    const auto count = focusables.size();
    // Adding count - 1 steps back without going negative: of three widgets, back from index 0
    // gives (0 + 2) % 3 = 2. When the focus is outside the list, Tab goes to the first and Backtab
    // to the last.
    const auto target = index < 0 ? (next ? 0 : count - 1) : (index + (next ? 1 : count - 1)) % count;
    focusables.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Returning true in every case tells Qt the move is done, so it does not look for a target
    // outside the sheet.
    return true;
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The scrim fades with the panel, also under the finger: alpha is 82 when fully up and 41 half
    // way.
    painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(kScrimAlpha * std::clamp(progress(), 0.0, 1.0)))));
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    // Presses inside the panel that its content did not take arrive here too: on a sheet with a
    // drag handle they start a drag.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        dismiss();
        return;
    }
    if (!canDrag())
        return;
    // A press may catch the panel in mid-slide; the drag then goes on from where it stands.
    // Stopping the slide emits no finished.
    const qreal now = progress();
    m_slide.stop();
    const qreal y = event->position().y();
    m_drag = Drag{y, y, m_dragClock.elapsed(), 0, now, now};
}

void BottomSheet::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of the double click that opened the sheet lands on its scrim: it must
    // not close the sheet again.
    event->accept();
}

void BottomSheet::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_drag || m_panel->height() <= 0)
        return;
    const qreal y = event->position().y();
    const qint64 now = m_dragClock.elapsed();
    // Two moves within the same millisecond keep the last velocity, which avoids dividing by zero.
    if (now > m_drag->lastMs)
        m_drag->velocity = (y - m_drag->lastY) / qreal(now - m_drag->lastMs);
    m_drag->lastY = y;
    m_drag->lastMs = now;
    // Pulling above the press point counts as no drag, so the panel never rises past where it was
    // caught. Pulling a 300-high panel down by 60 from fully up gives 1 - 60 / 300 = 0.8.
    const qreal dragged = std::max(0.0, y - m_drag->pressY);
    m_drag->progress = std::max(0.0, m_drag->startProgress - dragged / m_panel->height());
    relayout();
    update();
}

void BottomSheet::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_drag)
        return;
    const qreal dragged = std::max(0.0, event->position().y() - m_drag->pressY);
    // m_drag is left set on purpose here: finish() reads the panel's position from it and slides
    // away from there.
    if (dragCloses(dragged, m_panel->height(), m_drag->velocity)) {
        dismiss();
        return;
    }
    // Back up to where it was.
    const qreal from = m_drag->progress;
    // Without this reset progress() would go on returning the drag's value and the slide back
    // would not show. From 0.75 the way up takes 50 ms; the lower bound of 1 covers a press that
    // did not move the panel.
    m_drag.reset();
    m_slide.stop();
    m_slide.setStartValue(from);
    m_slide.setEndValue(1.0);
    m_slide.setDuration(std::max(1, int(std::lround(kSlideMs * (1 - from)))));
    m_slide.start();
}

void BottomSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BottomSheet::closeEvent(QCloseEvent* event)
{
    // close() on the sheet is a dismissal that still slides away.
    event->ignore();
    dismiss();
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The window's new size or the content's new height changes the panel's geometry. The event is
    // only observed and goes on to its receiver.
    if ((watched == parentWidget() && event->type() == QEvent::Resize)
        || (watched == m_content && event->type() == QEvent::LayoutRequest))
        relayout();
    return QWidget::eventFilter(watched, event);
}

}  // namespace pemu
