/*
 * Builds the signed-out page and fits it to the window: a painted gradient, two colour spots, and
 * over them a scrolling page whose row holds the brand panel and the form card. The constructor
 * creates every widget once, and later calls only update them. Changes from the gate replace the
 * stored inputs and run applyInputs, while size changes run applyLayout, which derives padding,
 * widths and spot positions. A sign-in attempt takes the opposite way: submit reads the two fields
 * and hands them to the gate's callback.
 */
#include "features/auth/RetailLoginScreen.h"

#include "core/widgets/FrostedBackdrop.h"
#include "core/widgets/WidgetPalette.h"
#include "features/auth/LoginScreenParts.h"

#include <QToolButton>
#include <QEvent>
#include <QMenu>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace pemu::login;

namespace {

constexpr int kCompactPadding = 20;
constexpr int kPaddingX = 48;
constexpr int kPaddingY = 36;

// The fourth number is the alpha out of 255: 60 is about 24 % opaque and 34 about 13 %.
const QColor kTopGlow(0x3E, 0xAE, 0xCC, 60);
const QColor kBottomGlow(0x00, 0x4A, 0xAD, 34);

}  // namespace

RetailLoginScreen::RetailLoginScreen(LoginScreenInputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("loginScreen"));

    // The spots lie under the scrolling page and stay at the window's corners.
    m_topGlow = new Glow(360, kTopGlow, this);
    m_topGlow->setObjectName(QStringLiteral("topGlow"));
    m_bottomGlow = new Glow(390, kBottomGlow, this);
    m_bottomGlow->setObjectName(QStringLiteral("bottomGlow"));

    // Created after the spots because a later sibling stacks above earlier ones.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The page fills the viewport when there is room, which lets the two stretches below centre
    // the row; a taller page scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loginPage"));
    m_pageLayout = new QVBoxLayout(page);
    m_pageLayout->setSpacing(0);
    m_row = new QWidget(page);
    auto* rowLayout = new QHBoxLayout(m_row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(wideGap);
    m_brandPanel = new BrandPanel(m_inputs.language, m_row);
    m_card = formCard();
    // The card's frosted glass blurs the background and its colour spots.
    new pemu::FrostedBackdrop(m_card, {this, m_topGlow, m_bottomGlow}, 26);
    // The panel takes the width the fixed card leaves: in a full 1030 row that is 1030 - 438 - 22
    // = 570. When hidden it takes neither width nor spacing.
    rowLayout->addWidget(m_brandPanel, 1, Qt::AlignVCenter);
    rowLayout->addWidget(m_card, 0, Qt::AlignVCenter);
    m_pageLayout->addStretch(1);
    m_pageLayout->addWidget(m_row, 0, Qt::AlignHCenter);
    m_pageLayout->addStretch(1);
    m_scroll->setWidget(page);
    m_scroll->viewport()->installEventFilter(this);

    // Both calls need the finished widgets, including those formCard() stores in members.
    applyInputs();
    applyLayout();
}

// Replaces the whole set without merging: inputs that carry no error hide an error shown before.
void RetailLoginScreen::setInputs(LoginScreenInputs inputs)
{
    m_inputs = std::move(inputs);
    applyInputs();
}

void RetailLoginScreen::applyLanguage(PemuLanguage language)
{
    if (m_inputs.language == language)
        return;
    m_inputs.language = language;
    // The brand panel needs the language too, so applyTexts alone would not be enough.
    applyInputs();
}

QMargins RetailLoginScreen::pagePadding() const
{
    return m_pageLayout->contentsMargins();
}

QWidget* RetailLoginScreen::formCardWidget() const
{
    return m_card;
}

QWidget* RetailLoginScreen::brandPanelWidget() const
{
    return m_brandPanel;
}

qreal RetailLoginScreen::topGlowDiameter() const
{
    return m_topGlow->diameter();
}

qreal RetailLoginScreen::bottomGlowDiameter() const
{
    return m_bottomGlow->diameter();
}

void RetailLoginScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Typing starts in the login field, not on the language button before it.
    if (focusWidget() == nullptr || !isAncestorOf(focusWidget()) || focusWidget() == static_cast<QWidget*>(m_languageButton))
        m_state.loginController->setFocus(Qt::OtherFocusReason);
}

void RetailLoginScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the scroll area. It is resized first because applyLayout reads the
    // viewport's width.
    m_scroll->setGeometry(rect());
    applyLayout();
}

bool RetailLoginScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport narrows when the vertical scroll bar appears.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        applyLayout();
    return QWidget::eventFilter(watched, event);
}

void RetailLoginScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient background(0, 0, width(), height());
    background.setColorAt(0, QColor(0xFFF7FAFD));
    background.setColorAt(0.5, QColor(0xFFEFF5FA));
    background.setColorAt(1, QColor(0xFFE5EFF8));
    painter.fillRect(rect(), background);
}

void RetailLoginScreen::applyLayout()
{
    // The mode follows the window's width, not the viewport's, so a scroll bar that comes or goes
    // cannot switch it. Both limits are strict: 680 is not compact and 900 is not wide.
    const int windowWidth = width();
    m_compact = windowWidth < compactBelow;
    m_wide = windowWidth > wideAbove;

    const int paddingX = m_compact ? kCompactPadding : kPaddingX;
    const int paddingY = m_compact ? kCompactPadding : kPaddingY;
    m_pageLayout->setContentsMargins(paddingX, paddingY, paddingX, paddingY);

    // Never negative, even when the padding exceeds the viewport. A viewport of 800 leaves 800 -
    // 96 = 704, so the narrow card stops at 520.
    const int available = std::max(0, m_scroll->viewport()->width() - 2 * paddingX);
    if (m_wide) {
        m_brandPanel->show();
        m_card->setFixedWidth(wideCardWidth);
        m_row->setFixedWidth(std::min(available, wideRowMaxWidth));
    } else {
        m_brandPanel->hide();
        const int cardWidth = std::min(available, narrowCardMaxWidth);
        m_card->setFixedWidth(cardWidth);
        m_row->setFixedWidth(cardWidth);
    }

    // Over the top-right and the bottom-left corner, whatever the text direction.
    const qreal top = m_compact ? 220 : 360;
    const qreal bottom = m_compact ? 250 : 390;
    m_topGlow->setDiameter(top);
    // In a window 1200 wide the 360 spot is centred at (1120.8, 64.8), so part of it is cut off by
    // the corner.
    m_topGlow->centreOn(QPointF(width() - top * 0.22, top * 0.18));
    m_bottomGlow->setDiameter(bottom);
    m_bottomGlow->centreOn(QPointF(bottom * 0.22, height() - bottom * 0.18));
}

// Returns silently when a field is empty or no callback is set. Callers check busy themselves.
QCoro::Task<void> RetailLoginScreen::submit()
{
    const QString login = m_state.loginController->text();
    if (login.trimmed().isEmpty())
        co_return;
    // Not trimmed, unlike the login's check: spaces count as a password.
    const QString password = m_state.passwordController->text();
    if (password.isEmpty())
        co_return;
    if (!m_inputs.onLogin)
        co_return;
    // The login goes as typed: the API client trims it. The gate reports the outcome through
    // new inputs, so nothing here is touched after the wait.
    auto attempt = m_inputs.onLogin(login, password, m_state.enableQuickUnlock);
    co_await attempt;
}
