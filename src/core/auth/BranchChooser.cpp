/*
 * Builds and paints the list from which a user with several branches picks one. BranchChooserCard
 * turns each SessionBranch into a BranchTile in its constructor and afterwards keeps just the
 * tiles. A click on a tile leaves the card as chosen(id); closing the sheet and acting on the id
 * are left to the listener. Both widgets paint their own background, so the numbers in the paint
 * code and in the layout have to agree.
 */
#include "core/auth/BranchChooser.h"

#include "core/widgets/BidiText.h"
#include "core/auth/AuthIcons.h"
#include "core/widgets/WidgetPalette.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace pemu {
namespace {

constexpr int kCardMargin = 14;
constexpr int kCardPadding = 20;
constexpr int kTileHeight = 56;
constexpr int kIconSide = 22;
const QColor kStorefront(0xFF0F9F9A);

}  // namespace

BranchTile::BranchTile(const QString& name, QWidget* parent) : QAbstractButton(parent)
{
    setText(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(palette::sized(14, 800));
}

QSize BranchTile::sizeHint() const
{
    return QSize(200, kTileHeight);
}

void BranchTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that a pen one pixel wide covers whole pixels and is not cut at the
    // widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = Qt::white;
    if (isDown())
        fill = QColor(0xFFE6F4F3);
    else if (underMouse() || hasFocus())
        fill = QColor(0xFFF2F8F8);
    painter.setPen(QPen(palette::outline(), hasFocus() ? 1.5 : 1));
    painter.setBrush(isEnabled() ? fill : QColor(0xFFF5F7F9));
    painter.drawRoundedRect(box, 15, 15);

    const bool rtl = isRightToLeft();
    const qreal iconX = rtl ? width() - 16 - kIconSide : 16;
    authicons::paintStorefront(painter, QRectF(iconX, (height() - kIconSide) / 2.0, kIconSide, kIconSide),
                               isEnabled() ? kStorefront : palette::mutedInk());
    // Margin, icon and gap give 16 + 22 + 12 = 50. At a width of 200 the text gets 200 - 50 - 16 =
    // 134 pixels: from 50 to 184, or mirrored from 16 to 150, which leaves the same gap of 12
    // before the icon at 162.
    const int textStart = 16 + kIconSide + 12;
    const QRect textBox = rtl ? QRect(16, 0, width() - textStart - 16, height())
                              : QRect(textStart, 0, width() - textStart - 16, height());
    painter.setPen(isEnabled() ? palette::ink() : palette::mutedInk());
    painter.setFont(font());
    const QString name = bidi::elided(painter.fontMetrics(), text(), textBox.width());
    painter.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), name);
}

BranchChooserCard::BranchChooserCard(const QString& title, const std::vector<SessionBranch>& branches,
                                     QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("branchChooser"));
    auto* layout = new QVBoxLayout(this);
    // The widget is larger than the visible card: paintEvent() keeps the outer 14 for the shadow,
    // so the content starts at 14 + 20 = 34.
    const int inset = kCardMargin + kCardPadding;
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(10);

    auto* heading = new QLabel(this);
    heading->setTextFormat(Qt::PlainText);
    heading->setText(title);
    heading->setFont(palette::sized(19, 900));
    heading->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(palette::ink().name()));
    layout->addWidget(heading);
    layout->addSpacing(4);

    for (const SessionBranch& branch : branches) {
        auto* tile = new BranchTile(RetailSession::branchNameOf(branch), this);
        const std::optional<long long> id = RetailSession::branchIdOf(branch);
        tile->setEnabled(id.has_value());
        // The id is captured by value because the lambda outlives this loop.
        if (id)
            connect(tile, &BranchTile::clicked, this, [this, id = *id] { Q_EMIT chosen(id); });
        layout->addWidget(tile);
        m_tiles.append(tile);
    }
}

void BranchChooserCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin);
    // A soft shadow, then the card: white at 97 % with a white border.
    for (int i = 1; i <= 6; ++i) {
        // Rings grow outwards and fade: alpha 9 at i = 1, 4 at i = 6. The last one reaches 6 + 2 =
        // 8 below the card, within the margin of 14.
        painter.setPen(QPen(QColor(20, 40, 63, 10 - i), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 24 + i, 24 + i);
    }
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(QColor(255, 255, 255, 247));
    painter.drawRoundedRect(card, 24, 24);
}

}  // namespace pemu
