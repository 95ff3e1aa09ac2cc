#include "core/widgets/SnackBar.h"

#include "core/widgets/WidgetPalette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <optional>
#include <utility>

namespace pemu {
namespace {

constexpr int kSideMargin = 15;
constexpr int kBottomMargin = 10;
constexpr int kMaxWidth = 600;
constexpr int kMinHeight = 48;
constexpr int kRadius = 13;
constexpr char kKeepClearProperty[] = "pemuSnackBarKeepsClear";

QPointer<SnackBar>& currentBar()
{
    static QPointer<SnackBar> bar;
    return bar;
}

// The snack bar asked for while a lasting one is on screen.
struct Waiting {
    QPointer<QWidget> opener;
    QString text;
};

std::optional<Waiting>& waiting()
{
    static std::optional<Waiting> next;
    return next;
}

std::chrono::milliseconds& duration()
{
    static std::chrono::milliseconds value{4000};
    return value;
}

}  // namespace

SnackBar* SnackBar::show(QWidget* opener, const QString& text)
{
    if (!opener || !opener->isVisible())
        return nullptr;
    if (SnackBar* old = current(); old && old->m_lasting) {
        waiting() = Waiting{opener, text};
        return nullptr;
    }
    if (SnackBar* old = currentBar())
        old->dismiss();
    auto* bar = new SnackBar(opener, text);
    currentBar() = bar;
    bar->place();
    bar->raise();
    bar->QWidget::show();
    bar->m_timer.start(duration());
    return bar;
}

SnackBar* SnackBar::showLasting(QWidget* opener, const QString& text)
{
    if (!opener || !opener->isVisible())
        return nullptr;
    // A lasting notice goes before whatever routine message is on screen.
    if (SnackBar* old = current(); old && !old->m_lasting)
        old->dismiss();
    SnackBar* bar = show(opener, text);
    if (bar)
        bar->m_lasting = true;
    return bar;
}

void SnackBar::keepClearOf(QWidget* widget)
{
    widget->setProperty(kKeepClearProperty, true);
    if (SnackBar* bar = current(); bar && bar->parentWidget() == widget->window()) {
        bar->follow(widget);
        bar->place();
    }
}

SnackBar* SnackBar::current()
{
    SnackBar* bar = currentBar();
    return bar && !bar->m_hidden.isSettled() ? bar : nullptr;
}

void SnackBar::setDisplayDuration(std::chrono::milliseconds value)
{
    duration() = value;
}

std::chrono::milliseconds SnackBar::displayDuration()
{
    return duration();
}

SnackBar::SnackBar(QWidget* opener, const QString& text) : QWidget(opener->window()), m_opener(opener)
{
    setLayoutDirection(opener->layoutDirection());
    setFont(palette::font(opener->font(), 13, 400));
    setAccessibleName(text);

    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(text);
    m_label->setWordWrap(true);
    // Its own sheet wins over the application's, which styles labels for light backgrounds.
    m_label->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(m_label);

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBar::dismiss);
    connect(opener, &QObject::destroyed, this, &SnackBar::dismiss);
    opener->installEventFilter(this);
    parentWidget()->installEventFilter(this);
    // A sheet or dialog card that the window raises or shows after the bar stays under it.
    const QList<QWidget*> siblings = parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* sibling : siblings) {
        if (sibling != this)
            sibling->installEventFilter(this);
    }
    // The bar follows what it keeps clear of as the window's layout moves, shows or hides it.
    const QList<QWidget*> widgets = parentWidget()->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (widget->property(kKeepClearProperty).toBool())
            follow(widget);
    }
}

void SnackBar::follow(QWidget* keptClear)
{
    // A control inside a pane moves with the pane without a move event of its own.
    for (QWidget* widget = keptClear; widget && widget != parentWidget(); widget = widget->parentWidget()) {
        if (!m_followed.contains(widget)) {
            m_followed.append(widget);
            widget->installEventFilter(this);
        }
    }
}

SnackBar::~SnackBar()
{
    m_hidden.settle(true);
}

QString SnackBar::text() const
{
    return m_label->text();
}

void SnackBar::dismiss()
{
    if (m_hidden.isSettled())
        return;
    m_timer.stop();
    hide();
    if (m_opener)
        m_opener->removeEventFilter(this);
    deleteLater();
    m_hidden.settle(true);
    Q_EMIT dismissed();
    if (m_lasting) {
        std::optional<Waiting> next = std::exchange(waiting(), std::nullopt);
        if (next && next->opener)
            show(next->opener.data(), next->text);
    }
}

QCoro::Task<> SnackBar::waitHidden()
{
    // A plain function returning the coroutine: the wait must not touch this object.
    return [](QCoro::Task<std::optional<bool>> wait) -> QCoro::Task<> { co_await std::move(wait); }(m_hidden.wait());
}

void SnackBar::place()
{
    QWidget* window = parentWidget();
    const int width = std::max(0, std::min(window->width() - 2 * kSideMargin, kMaxWidth));
    const int height = std::max(kMinHeight, layout()->totalHeightForWidth(width));
    const int left = (window->width() - width) / 2;
    // The lowest place that covers nothing kept clear: above each such area the bar would
    // overlap, with the same margin as off the window's bottom edge. The bar only rises, so
    // each area lifts it at most once.
    const QList<QRect> areas = keptClearAreas();
    int bottom = window->height() - kBottomMargin;
    for (bool lifted = true; lifted;) {
        lifted = false;
        for (const QRect& area : areas) {
            const bool across = left < area.right() + 1 && area.left() < left + width;
            const bool within = bottom - height < area.bottom() + 1 && area.top() < bottom + kBottomMargin;
            if (across && within) {
                bottom = area.top() - kBottomMargin;
                lifted = true;
            }
        }
    }
    setGeometry(left, std::max(kBottomMargin, bottom - height), width, height);
}

QList<QRect> SnackBar::keptClearAreas() const
{
    QWidget* window = parentWidget();
    QList<QRect> areas;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        if (widget->property(kKeepClearProperty).toBool() && widget->isVisibleTo(window))
            areas.append(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
    }
    return areas;
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && type == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child != this && child->isWidgetType())
            child->installEventFilter(this);
    }
    if (watched != this && watched->parent() == parentWidget() && (type == QEvent::ZOrderChange || type == QEvent::Show)
        && isVisible())
        raise();
    if (watched == parentWidget() && type == QEvent::Resize)
        place();
    else if (watched != m_opener && m_followed.contains(watched)
             && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide))
        place();
    else if (watched == m_opener && event->type() == QEvent::Hide && !event->spontaneous())
        dismiss();
    return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(shape, palette::snackBackground());
}

}  // namespace pemu
