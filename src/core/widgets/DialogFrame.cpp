/*
 * Draws a dialog as a card over its parent's window, or as a plain window when there is no parent.
 * As a child widget it gets no placement from the system, so it follows the parent's size through
 * an event filter and recomputes the card whenever the window or the content changes. It also does
 * by hand what a separate window would bring: it takes the focus when shown, keeps Tab on the
 * card, and gives the focus back when hidden.
 */
#include "core/widgets/DialogFrame.h"

#include "core/widgets/DoublePressGuard.h"
#include "core/widgets/ScanWatch.h"
#include "core/widgets/WidgetPalette.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace pemu {

namespace {

constexpr int kDialogScrimAlpha = 0x52;  // the sheets' dimming
constexpr qreal kCardRadius = 28;

// The card's widgets that take Tab, in the order Tab walks them.
QList<QWidget*> dialogFocusables(QWidget* root)
{
    // The focus chain is a ring through the whole window, so the walk ends on coming back to root
    // and keeps only root's descendants. Widgets with a focus proxy are skipped, since they pass
    // the focus on to another widget. The size check bounds the list.
    QList<QWidget*> found;
    for (QWidget* widget = root->nextInFocusChain(); widget != nullptr && widget != root;
         widget = widget->nextInFocusChain()) {
        if (root->isAncestorOf(widget) && widget->isVisibleTo(root) && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->focusProxy() == nullptr
            && !found.contains(widget))
            found.append(widget);
        if (found.size() > 500)
            break;
    }
    return found;
}

}  // namespace

void paintDialogCard(QPainter& painter, const QRectF& card)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Six outlines, each a pixel further out and fainter (alpha 11 down to 6), make the soft
    // shadow. All are shifted down by 2, so the outermost reaches 4 above the card and 8 below it.
    for (int i = 1; i <= 6; ++i) {
        painter.setPen(QPen(QColor(20, 40, 63, 12 - i), 1.5));
        painter.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), kCardRadius + i, kCardRadius + i);
    }
    // The face goes on last and covers the parts of the outlines that fall inside the card.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::surface());
    painter.drawRoundedRect(card, kCardRadius, kCardRadius);
    painter.restore();
}

// The parent is always the top-level window of the given widget, so the dimming covers all of it
// and not just the widget that asked.
DialogFrame::DialogFrame(QWidget* parent) : QDialog(parent ? parent->window() : nullptr)
{
    ScanWatch::install();
    if (parent != nullptr) {
        // A child of the window rather than a window of its own: it covers the window and dims it.
        setWindowFlags(Qt::Widget);
        // The dimming is translucent, so the window's content must stay visible beneath it.
        setAttribute(Qt::WA_NoSystemBackground);
        parentWidget()->installEventFilter(this);
        setGeometry(parentWidget()->rect());
    }
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("dialogCard"));
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_card);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes from control to control, not to the scroller
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("dialogBody"));
    m_scroll->setWidget(m_body);
    // Must follow setWidget(), which turns the background filling on for the widget it is given.
    m_body->setAutoFillBackground(false);
    // The body's layout requests tell the frame that the content wants another size.
    m_body->installEventFilter(this);
    cardLayout->addWidget(m_scroll);
}

DialogFrame::~DialogFrame() = default;

void DialogFrame::setCardWidth(int width)
{
    m_cardWidth = width;
    placeCard();
}

QRect DialogFrame::cardGeometry() const
{
    const QRect area = rect().adjusted(kWindowMargin, kWindowMargin, -kWindowMargin, -kWindowMargin);
    const int wanted = m_cardWidth > 0 ? m_cardWidth : m_body->sizeHint().width();
    // The window's room wins over the content's minimum, which wins over the wanted width: in a
    // window 400 wide, 368 is left within the margins, so a card of 380 becomes 368. The lower
    // bound of 1 keeps the size positive in a tiny window.
    const int width = std::max(1, std::min(std::max(wanted, m_body->minimumSizeHint().width()), area.width()));
    // Depends on the width just settled, because wrapped text grows taller as the card narrows.
    const int bodyHeight = m_body->hasHeightForWidth() ? m_body->heightForWidth(width) : m_body->sizeHint().height();
    const int height = std::max(1, std::min(bodyHeight, area.height()));
    QRect card(0, 0, width, height);
    card.moveCenter(area.center());
    return card;
}

void DialogFrame::placeCard()
{
    if (isWindow()) {
        // A window of its own: the card fills it, and the window takes the card's size.
        const int width = m_cardWidth > 0 ? m_cardWidth : m_body->sizeHint().width();
        const int height = m_body->hasHeightForWidth() ? m_body->heightForWidth(width) : m_body->sizeHint().height();
        // Once the window is visible its size is left alone and the card just fills it.
        if (!isVisible())
            resize(std::max(width, minimumWidth()), height);
        m_card->setGeometry(rect());
        return;
    }
    m_card->setGeometry(cardGeometry());
    update();
}

void DialogFrame::fitToWindow()
{
    if (inWindow() && parentWidget() != nullptr)
        setGeometry(parentWidget()->rect());
    // Called even when the geometry did not change, as no resize event would come then.
    placeCard();
}

void DialogFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (isWindow()) {
        painter.fillRect(rect(), palette::surface());
        return;
    }
    painter.fillRect(rect(), QColor(0, 0, 0, kDialogScrimAlpha));
    paintDialogCard(painter, m_card->geometry());
}

void DialogFrame::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeCard();
}

void DialogFrame::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitToWindow();
    DoublePressGuard::surfaceAppeared(this);
    if (!inWindow())
        return;
    raise();
    // Remembered so that hideEvent() can give the focus back; a widget inside the dialog is no
    // place to return to.
    m_focusBefore = QApplication::focusWidget();
    if (m_focusBefore && isAncestorOf(m_focusBefore))
        m_focusBefore = nullptr;
    QWidget* first = m_initialFocus;
    if (first == nullptr) {
        const QList<QWidget*> focusables = dialogFocusables(m_card);
        first = focusables.isEmpty() ? nullptr : focusables.first();
    }
    // With nothing on the card to focus, the frame itself takes the focus so that keys such as
    // Escape still reach it.
    if (first != nullptr)
        first->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

void DialogFrame::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // What the dialog covered is under the pointer again.
    if (inWindow())
        DoublePressGuard::surfaceAppeared(parentWidget());
    // The pointer clears itself if the widget was deleted meanwhile, and a hidden widget is passed
    // over.
    if (m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::PopupFocusReason);
    m_focusBefore = nullptr;
}

void DialogFrame::mousePressEvent(QMouseEvent* event)
{
    // Presses that the card's own widgets ignore also arrive here, so the position decides: only
    // one outside the card rejects.
    if (inWindow() && !m_card->geometry().contains(event->position().toPoint())) {
        event->accept();
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void DialogFrame::keyPressEvent(QKeyEvent* event)
{
    // A focused button that is not auto-default lets Return through to here, where Qt would
    // press the dialog's default button instead (Confirm for a focused Cancel), or nothing.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()
                       && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    // Check boxes and radio buttons are left out, so Return on them goes on to QDialog's handling
    // and does not toggle them.
    if (enter && button != nullptr && isAncestorOf(button) && button->isEnabled() && button->isVisible()
        && qobject_cast<QCheckBox*>(button) == nullptr && qobject_cast<QRadioButton*>(button) == nullptr) {
        event->accept();
        button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool DialogFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A resized window moves both the dimming and the card; a changed content moves only the card.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitToWindow();
    else if (watched == m_body && event->type() == QEvent::LayoutRequest)
        placeCard();
    return QDialog::eventFilter(watched, event);
}

bool DialogFrame::focusNextPrevChild(bool next)
{
    if (!inWindow())
        return QDialog::focusNextPrevChild(next);
    // Tab stays on the card while the dialog is open.
    const QList<QWidget*> focusables = dialogFocusables(m_card);
    // Returning true tells Qt that the key is dealt with, so the focus does not wander into the
    // dimmed window.
    if (focusables.isEmpty())
        return true;
    const qsizetype index = focusables.indexOf(QApplication::focusWidget());
    const qsizetype count = focusables.size();
    // Going back adds count - 1 instead of subtracting 1, which keeps the remainder from being
    // negative: with three controls, back from 0 gives 2 and forward from 2 gives 0. When the
    // focus is not on a listed control, Tab starts at the first and Backtab at the last.
    const qsizetype target = index < 0 ? (next ? 0 : count - 1) : (index + (next ? 1 : count - 1)) % count;
    focusables[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace pemu
