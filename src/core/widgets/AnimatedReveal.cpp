/*
 * Drives one QVariantAnimation from 0 to 1 and turns its value into this widget's height, while
 * m_expanded tells which way it is going. Each step calls updateGeometry(), so the surrounding
 * layout asks heightForWidth() again, and placeContent() keeps the content at its full height. The
 * content is shown before an unfold and hidden only once a fold has ended. A layout that honours
 * height-for-width is what makes the motion visible.
 */
#include "core/widgets/AnimatedReveal.h"

#include <QEvent>

#include <cmath>

namespace pemu {

AnimatedReveal::AnimatedReveal(QWidget* content, int durationMs, QWidget* parent)
    : QWidget(parent), m_content(content)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    content->setParent(this);
    content->installEventFilter(this);
    // Reparenting hides a widget, so it has to be shown again explicitly.
    content->show();

    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(QEasingCurve::InOutCubic);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this] {
        updateGeometry();
        placeContent();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_expanded && m_content)
            m_content->hide();
        updateGeometry();
        placeContent();
    });
}

void AnimatedReveal::setExpanded(bool expanded, bool animate)
{
    // A repeated call during a running animation is let through, so setExpanded(same, false) can
    // still jump straight to the end state.
    if (expanded == m_expanded && !isAnimating())
        return;
    m_fromHeight = height();
    if (isAnimating())
        m_fromHeight = heightForWidth(width());
    // stop() does not emit finished, so the handler that hides folded content does not run for an
    // interrupted animation.
    m_animation.stop();
    m_expanded = expanded;
    if (m_content && expanded)
        m_content->show();
    if (animate && isVisible()) {
        m_animation.start();
    } else {
        // No animation runs here, so finished will not come and the content must be hidden at
        // once.
        if (m_content && !expanded)
            m_content->hide();
        updateGeometry();
        placeContent();
    }
}

int AnimatedReveal::contentHeight(int width) const
{
    if (!m_content)
        return 0;
    if (m_content->hasHeightForWidth())
        return m_content->heightForWidth(width);
    return m_content->sizeHint().height();
}

int AnimatedReveal::heightForWidth(int width) const
{
    const int target = m_expanded ? contentHeight(width) : 0;
    if (!isAnimating())
        return target;
    const double t = m_animation.currentValue().toDouble();
    // The target is worked out anew on each call, so content that grows during the animation is
    // still met exactly at t = 1. Folding from 120 at t = 0.25 gives 120 + (0 - 120) * 0.25 = 90.
    return int(std::lround(m_fromHeight + (target - m_fromHeight) * t));
}

QSize AnimatedReveal::sizeHint() const
{
    const int width = m_content ? m_content->sizeHint().width() : 0;
    return QSize(width, heightForWidth(this->width() > 0 ? this->width() : width));
}

void AnimatedReveal::placeContent()
{
    if (m_content)
        m_content->setGeometry(0, 0, width(), contentHeight(width()));
}

void AnimatedReveal::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

bool AnimatedReveal::eventFilter(QObject* watched, QEvent* event)
{
    // The content's own height changed (fields added, chips rewrapped).
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeContent();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pemu
