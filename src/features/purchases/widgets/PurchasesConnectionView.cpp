/*
 * Builds the connection strip once in the constructor and leaves everything that varies with
 * language, connection or draft count to present(). The constructor ends with a call to present(),
 * so the strip has an icon, a note and a direction before its owner supplies real values.
 */
#include "features/purchases/widgets/PurchasesConnectionView.h"

#include "core/localization/PemuStrings.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/widgets/CatalogIcons.h"

#include <QHBoxLayout>
#include <QLabel>

namespace pemu {

namespace {

constexpr QRgb kOfflineOrange = 0xFFE07B00;
constexpr QRgb kBadgeAmber = 0xFFFFE8B3;
constexpr QRgb kBadgeInk = 0xFF7A4B00;
constexpr int kIconSize = 20;

}  // namespace

PurchasesConnectionView::PurchasesConnectionView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("purchasesConnection"));
    // A plain QWidget subclass does not draw a style sheet background by itself; this attribute
    // makes it do so.
    setAttribute(Qt::WA_StyledBackground);
    // The #purchasesConnection selector keeps the border and background on the strip; an unscoped
    // rule would reach the child labels too.
    setStyleSheet(QStringLiteral("#purchasesConnection { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(palette::surface().name(), palette::outline().name()));
    m_icon = new QLabel(this);
    m_icon->setFixedSize(kIconSize, kIconSize);
    m_note = new QLabel(this);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setFont(palette::sized(13, QFont::Medium));
    m_badge = new QLabel(this);
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setFont(palette::sized(12, QFont::DemiBold));
    m_badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 9px; padding: 2px 9px;")
                               .arg(QColor::fromRgba(kBadgeAmber).name(), QColor::fromRgba(kBadgeInk).name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_note, 1);
    layout->addWidget(m_badge, 0, Qt::AlignVCenter);
    present(PemuLanguage::arabic, true, 0);
}

void PurchasesConnectionView::present(PemuLanguage language, bool online, int draftCount)
{
    m_online = online;
    const PemuStrings strings(language);
    const auto paint = online ? catalogicons::paintCloudDone : catalogicons::paintCloudOff;
    const QColor colour = online ? palette::primary() : QColor::fromRgba(kOfflineOrange);
    m_icon->setPixmap(icons::icon(paint, colour, kIconSize).pixmap(kIconSize, kIconSize));
    m_note->setText(online ? strings.purchasesOnlineNote() : strings.purchasesOfflineNote());
    // A count of 0 hides the badge, while 3 shows it. The text is set in both cases.
    m_badge->setVisible(draftCount > 0);
    m_badge->setText(strings.purchaseDraftCount(draftCount));
    // Every language except English is laid out right to left, which puts the icon at the right
    // edge and the badge at the left.
    setLayoutDirection(language == PemuLanguage::english ? Qt::LeftToRight : Qt::RightToLeft);
}

}  // namespace pemu
