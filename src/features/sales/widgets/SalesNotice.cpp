/*
 * Shows a message in a tinted banner that can also act as a button. The constructor fixes the
 * colours and font, while the text and the action can change later. Whether m_action is set
 * decides the cursor, the focus, the response to clicks and keys, and the focus ring.
 */
#include "features/sales/widgets/SalesNotice.h"

#include "core/widgets/WidgetPalette.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pemu {

SalesNotice::SalesNotice(bool isError, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("salesNotice"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(isError ? QStringLiteral("#salesNotice { background: #FFF0EE; }")
                          : QStringLiteral("#salesNotice { background: #EEF7F7; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 9, 16, 9);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setFont(palette::sized(12, isError ? QFont::DemiBold : QFont::Medium));
    QPalette ink = m_label->palette();
    ink.setColor(QPalette::WindowText, QColor::fromRgba(isError ? 0xFFC62828u : 0xFF14283Fu));
    m_label->setPalette(ink);
    layout->addWidget(m_label);
    setFocusPolicy(Qt::NoFocus);
}

void SalesNotice::setText(const QString& text)
{
    // The banner itself can take the focus, so it carries the text as its accessible name too.
    m_label->setText(text);
    setAccessibleName(text);
}

QString SalesNotice::text() const
{
    return m_label->text();
}

// An empty function turns the banner back into a plain message that takes no focus.
void SalesNotice::setTapAction(std::function<void()> action)
{
    m_action = std::move(action);
    setFocusPolicy(m_action ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SalesNotice::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the banner cancels the click, as on a button.
    if (m_action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_action();
    QFrame::mouseReleaseEvent(event);
}

void SalesNotice::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // A handled key stops here. Other keys, and these three when there is no action, go on to
    // QFrame.
    if (m_action && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        m_action();
        return;
    }
    QFrame::keyPressEvent(event);
}

void SalesNotice::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!m_action || !palette::focusShown(this))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ring;
    // The inset of 2 pixels keeps the ring's stroke from being cut off at the widget's edge.
    ring.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
    palette::paintFocusRing(painter, ring);
}

}  // namespace pemu
