/*
 * Builds and paints the dashboard's widgets: the mode switch, the welcome card, the notice, the
 * metric and stock cards and the section buttons. Constructors create the child widgets and
 * layouts once; the setters then fill in texts, counts and colours, and can be called again
 * whenever the inputs change. Widgets with a paintEvent of their own draw from stored members and
 * the current geometry, so a change to such a member needs an update() to become visible. Painted
 * positions are mirrored by hand for right-to-left layouts.
 */
#include "features/workspace/DashboardParts.h"

#include "core/widgets/BidiText.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/ElidedTextLabel.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/WidgetPalette.h"
#include "features/workspace/WorkspaceParts.h"
#include "features/workspace/WorkspaceRules.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace pemu::workspace {

namespace {

// The colour goes into a copy of the label's palette, which is then set back, so the label's other
// palette colours stay as they were. The parent owns the label. With wrap false the text stays on
// one line.
QLabel* plainLabel(QWidget* parent, int pixelSize, int weight, const QColor& colour, bool wrap = true)
{
    auto* label = new StartLabel(parent);
    label->setWordWrap(wrap);
    label->setFont(palette::sized(pixelSize, weight));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

// A rounded tile with a glyph, on a light tint of the glyph's colour.
class TintTile : public QWidget {
public:
    TintTile(workspaceicons::Painter glyph, QColor colour, int side, QWidget* parent)
        : QWidget(parent), m_glyph(glyph), m_colour(std::move(colour))
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, palette::withAlpha(m_colour, 0x1A));
        // The glyph takes half the tile's width and is centred: a 44 pixel tile gets a 22 pixel
        // glyph, 11 pixels in from each side.
        const qreal icon = width() * 0.5;
        m_glyph(painter, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), m_colour);
    }

private:
    workspaceicons::Painter m_glyph;
    QColor m_colour;
};

// The fill is transparent because ModeSelector::paintEvent draws the highlight itself, beneath the
// buttons. An opaque fill here would cover it.
PaintedButton::Look segmentLook(bool selected)
{
    PaintedButton::Look look;
    look.fill = Qt::transparent;
    look.foreground = selected ? palette::primary() : palette::ink();
    look.radius = 20;
    look.height = 40;
    look.padding = 16;
    look.iconSize = 18;
    look.fontPx = 12;
    look.weight = selected ? 800 : 600;
    return look;
}

}  // namespace

ModeSelector::ModeSelector(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("modeSelector"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The margin of 1 leaves room for the outline, and the spacing of 1 leaves the one-pixel
    // column in which paintEvent draws the divider.
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(1);
    m_pharmacy = new PaintedButton(this);
    m_pharmacy->setObjectName(QStringLiteral("mode_pharmacy"));
    m_pharmacy->setLeading(workspaceicons::paintPharmacy);
    m_retail = new PaintedButton(this);
    m_retail->setObjectName(QStringLiteral("mode_retail"));
    m_retail->setLeading(workspaceicons::paintShopFront);
    row->addWidget(m_pharmacy);
    row->addWidget(m_retail);
    // The callback is copied before it is called. It may lead back into setState, which replaces
    // m_onModeChanged, and without the copy the running function would be destroyed under itself.
    auto choose = [this](WorkspaceMode mode) {
        const auto changed = m_onModeChanged;
        if (changed)
            changed(mode);
    };
    // A click only reports the wanted mode. m_mode and the highlight stay as they are until
    // setState is called with the new mode.
    connect(m_pharmacy, &QAbstractButton::clicked, this, [choose] { choose(WorkspaceMode::pharmacy); });
    connect(m_retail, &QAbstractButton::clicked, this, [choose] { choose(WorkspaceMode::retail); });
}

void ModeSelector::setState(WorkspaceMode mode, std::function<void(WorkspaceMode)> onModeChanged, const PemuStrings& strings)
{
    m_mode = mode;
    m_onModeChanged = std::move(onModeChanged);
    m_pharmacy->setLook(segmentLook(mode == WorkspaceMode::pharmacy));
    m_retail->setLook(segmentLook(mode == WorkspaceMode::retail));
    m_pharmacy->setLabel(strings.pharmacy());
    m_retail->setLabel(strings.retail());
    m_pharmacy->setChecked(mode == WorkspaceMode::pharmacy);
    // The highlight is painted by this widget and not by the buttons, so a changed m_mode needs a
    // repaint here too.
    update();
}

PaintedButton* ModeSelector::segment(WorkspaceMode mode) const
{
    // Any mode other than retail gives the pharmacy button, so the result is never null once the
    // constructor has run.
    return mode == WorkspaceMode::retail ? m_retail : m_pharmacy;
}

void ModeSelector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the one-pixel outline, centred on its path, falls on whole
    // pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(shape, palette::surface());
    painter.save();
    // The highlight is a plain rectangle, and the clip cuts its outer corners to the rounded
    // shape. The restore below lifts the clip before the divider and outline are drawn.
    painter.setClipPath(shape);
    const QWidget* selected = segment(m_mode);
    // Grown by one pixel on each side to cover the layout's margin and the gap between the
    // buttons, which would otherwise show as an untinted rim.
    painter.fillRect(QRectF(selected->geometry()).adjusted(-1, -1, 1, 1), palette::withAlpha(palette::primary(), 0x1F));
    painter.restore();
    const QRect first = m_pharmacy->geometry();
    // QRect::right() is the last pixel inside the rectangle, so the middle of the gap lies 1.5
    // further on: a button at x 1 with width 100 has right() 100, and the gap pixel from 101 to
    // 102 has its centre at 101.5. In a right-to-left row the first button stands on the right and
    // the gap is before its left edge.
    const qreal divider = layoutDirection() == Qt::RightToLeft ? first.left() - 0.5 : first.right() + 1.5;
    painter.setPen(QPen(colours::line(), 1));
    painter.drawLine(QPointF(divider, box.top()), QPointF(divider, box.bottom()));
    painter.setPen(QPen(QColor(0xFFC9D6E0u), 1));
    painter.drawPath(shape);
}

WelcomeCard::WelcomeCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomeCard"));
    PemuTheme::markCard(this);
    // The row's contents margins are left to setState, since they depend on the compact flag.
    auto* row = new QHBoxLayout(this);
    row->setSpacing(16);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    m_title = new ElidedTextLabel(this);
    m_title->setTextColor(palette::ink());
    m_company = plainLabel(this, 14, 600, colours::grey());
    m_chip = new QWidget(this);
    m_chip->setObjectName(QStringLiteral("branchChip"));
    m_chip->setAttribute(Qt::WA_StyledBackground, true);
    // The rule names the chip's object name, so the background and radius do not spread to the
    // glyph and label inside it. Renaming the object would lose the style.
    m_chip->setStyleSheet(QStringLiteral("#branchChip { background-color: rgba(0, 74, 173, 24); border-radius: 10px; }"));
    auto* chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(10, 6, 12, 6);
    chipRow->setSpacing(6);
    chipRow->addWidget(new GlyphView(authicons::paintBuilding, 16, palette::primary(), m_chip));
    m_branch = plainLabel(m_chip, 12, 700, palette::primary(), false);
    chipRow->addWidget(m_branch);
    column->addWidget(m_title);
    column->addWidget(m_company);
    column->addSpacing(4);
    // The alignment keeps the chip as wide as its content, at the side where reading starts.
    // Without it the column would stretch the chip across its full width.
    column->addWidget(m_chip, 0, Qt::AlignLeading);
    row->addLayout(column, 1);
    m_brand = new BrandTile(84, 22, 56, true, this);
    row->addWidget(m_brand, 0, Qt::AlignVCenter);
}

void WelcomeCard::setState(bool compact, const QString& branchName, const QString& companyName, const PemuStrings& strings)
{
    layout()->setContentsMargins(compact ? 16 : 24, compact ? 16 : 22, compact ? 16 : 24, compact ? 16 : 22);
    m_title->setFont(palette::sized(compact ? 19 : 27, 800));
    m_title->setText(strings.welcomeTitle());
    m_company->setText(companyName);
    // A hidden label takes no room in the column, so an empty company name leaves no blank line.
    // An empty branch name falls back to the general wording, and the chip stays.
    m_company->setVisible(!companyName.isEmpty());
    m_branch->setText(branchName.isEmpty() ? strings.branchName() : branchName);
    m_brand->setVisible(!compact);
}

QString WelcomeCard::title() const
{
    return m_title->text();
}

QString WelcomeCard::companyText() const
{
    // isVisibleTo tells whether the label would show once the card does, so the answer is right
    // even while the card itself is not on screen. isVisible would be false then.
    return m_company->isVisibleTo(this) ? m_company->text() : QString();
}

QString WelcomeCard::branchText() const
{
    return m_branch->text();
}

FoundationNotice::FoundationNotice(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("foundationNotice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 11, 14, 11);
    row->setSpacing(10);
    // Kept at the top so that the icon stays beside the first line when the text wraps.
    row->addWidget(new GlyphView(workspaceicons::paintInfo, 18, palette::primary(), this), 0, Qt::AlignTop);
    m_text = plainLabel(this, 12, 600, palette::ink());
    row->addWidget(m_text, 1);
}

void FoundationNotice::setText(const QString& text)
{
    m_text->setText(text);
}

QString FoundationNotice::text() const
{
    return m_text->text();
}

void FoundationNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(box, 13, 13);
    painter.fillPath(shape, QColor(0xFFEAF2FBu));
    painter.setPen(QPen(QColor(0xFFCFE0F3u), 1));
    painter.drawPath(shape);
}

MetricCard::MetricCard(workspaceicons::Painter glyph, QColor colour, QWidget* parent) : QWidget(parent)
{
    PemuTheme::markCard(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    row->addWidget(new TintTile(glyph, colour, 44, this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    m_label = plainLabel(this, 12, 600, colours::grey());
    m_value = plainLabel(this, 26, 800, palette::ink(), false);
    column->addWidget(m_label);
    column->addWidget(m_value);
    // Takes up spare height, so label and value stay together at the top when the card is made
    // taller than its content.
    column->addStretch(1);
    row->addLayout(column, 1);
}

void MetricCard::setState(const QString& label, const QString& value)
{
    m_label->setText(label);
    m_value->setText(value);
}

QString MetricCard::label() const
{
    return m_label->text();
}

QString MetricCard::value() const
{
    return m_value->text();
}

StockBar::StockBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(9);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StockBar::setCounts(int healthy, int low, int outOfStock)
{
    // Negative counts become 0, so no part gets a negative length and the total is never less than
    // one of its parts.
    m_healthy = std::max(0, healthy);
    m_low = std::max(0, low);
    m_out = std::max(0, outOfStock);
    update();
}

void StockBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(track, colours::line());
    const int total = m_healthy + m_low + m_out;
    // With nothing to count only the empty track is shown, and the division by total below is
    // never reached.
    if (total <= 0)
        return;
    // The parts are plain rectangles; clipping them to the track gives the bar its round ends.
    painter.setClipPath(track);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal start = 0;
    for (const auto& [count, colour] : {std::pair{m_healthy, colours::healthy()}, std::pair{m_low, colours::amber()},
                                        std::pair{m_out, colours::red()}}) {
        if (count <= 0)
            continue;
        // Each part gets its share of the width: at 200 pixels, counts of 6, 3 and 1 give 120, 60
        // and 20. Positions stay fractional, so each part begins exactly where the one before it
        // ended. Right to left, the first part covers 80 to 200 and the rest follow to its left.
        const qreal length = width() * qreal(count) / total;
        const QRectF part = rtl ? QRectF(width() - start - length, 0, length, height()) : QRectF(start, 0, length, height());
        painter.fillRect(part, colour);
        start += length;
    }
}

StockSnapshotCard::StockSnapshotCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stockCard"));
    PemuTheme::markCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    m_title = plainLabel(this, 15, 800, palette::ink());
    m_syncTime = plainLabel(this, 11, 400, colours::grey(), false);
    // The title's stretch gives it all the spare width, which pushes the time to the far end of
    // the row.
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_syncTime, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);
    m_bar = new StockBar(this);
    column->addWidget(m_bar);
    auto* legend = new QWidget(this);
    auto* flow = new FlowLayout(legend, 18, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    m_healthy = plainLabel(legend, 12, 700, colours::healthy(), false);
    m_low = plainLabel(legend, 12, 700, colours::amber(), false);
    m_out = plainLabel(legend, 12, 700, colours::red(), false);
    flow->addWidget(m_healthy);
    flow->addWidget(m_low);
    flow->addWidget(m_out);
    column->addWidget(legend);
}

void StockSnapshotCard::setState(int healthy, int low, int outOfStock, const QString& syncTime, const PemuStrings& strings)
{
    const PemuLanguage language = strings.language();
    m_title->setText(strings.stockDistribution());
    // Isolated, the date and the time keep their order in a right-to-left card.
    m_syncTime->setText(bidi::isolated(syncTime));
    m_syncTime->setVisible(!syncTime.isEmpty());
    m_bar->setCounts(healthy, low, outOfStock);
    const QString separator = QStringLiteral(": ");
    m_healthy->setText(strings.healthyStock() + separator + QString::number(healthy));
    m_low->setText(pemu::t(language, "مواد منخفضة", "Low stock", "کەمی کۆگا") + separator + QString::number(low));
    m_out->setText(strings.zeroStockCount() + separator + QString::number(outOfStock));
}

QString StockSnapshotCard::syncTimeText() const
{
    // Takes off the marks that setState put around the time, so callers can compare the plain
    // text. While the label is hidden the result is an empty string.
    return m_syncTime->isVisibleTo(this) ? bidi::withoutMarks(m_syncTime->text()) : QString();
}

QStringList StockSnapshotCard::legendTexts() const
{
    return {m_healthy->text(), m_low->text(), m_out->text()};
}

ModuleCard::ModuleCard(WorkspaceSection section, workspaceicons::Painter glyph, QWidget* parent)
    : QAbstractButton(parent), m_section(section), m_glyph(glyph)
{
    // Keeps what follows the first dot of the section's text: "a.b" would give "module_b".
    setObjectName(QStringLiteral("module_") + sectionText(section).section(QLatin1Char('.'), 1));
    setCursor(Qt::PointingHandCursor);
    // The card widens with its cell but keeps the height from sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ModuleCard::sizeHint() const
{
    return QSize(240, 74);
}

void ModuleCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, PemuTheme::cardRadius, PemuTheme::cardRadius);
    painter.fillPath(shape, QColor::fromRgba(PemuTheme::cardColor));
    // Pressing gives twice the tint of hovering (26 against 13) and wins when both apply. It is
    // laid over the card colour and under the outline, so the edge stays clear.
    if (m_hovered || isDown())
        painter.fillPath(shape, palette::withAlpha(palette::primary(), isDown() ? 0x1A : 0x0D));
    painter.setPen(QPen(palette::outline(), 1));
    painter.drawPath(shape);
    if (palette::focusShown(this))
        palette::paintFocusRing(painter, shape);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal pad = 16, tile = 42, arrow = 20;
    // Measures from the side where reading starts and spans the full height. At width 240, offset
    // 16 and length 42 the left edge is 16, or 240 - 16 - 42 = 182 when right to left. The lambda
    // is used for the tile, the arrow and the text, so the three mirror together.
    auto fromStart = [&](qreal offset, qreal length) {
        return rtl ? QRectF(width() - offset - length, 0, length, height()) : QRectF(offset, 0, length, height());
    };
    const QRectF tileBox = fromStart(pad, tile);
    QPainterPath tileShape;
    const QRectF tileRect(tileBox.left(), (height() - tile) / 2, tile, tile);
    tileShape.addRoundedRect(tileRect, 12, 12);
    painter.fillPath(tileShape, palette::withAlpha(palette::primary(), 0x1A));
    m_glyph(painter, tileRect.adjusted(10, 10, -10, -10), palette::primary());

    const QRectF arrowBox = fromStart(width() - pad - arrow, arrow);
    // The glyph is swapped as well as moved, because forward points left in a right-to-left card.
    const workspaceicons::Painter forward = rtl ? authicons::paintArrowBack : authicons::paintArrowForward;
    forward(painter, QRectF(arrowBox.left(), (height() - arrow) / 2, arrow, arrow), colours::grey());

    const QFont font = palette::font(this->font(), 14, 800);
    painter.setFont(font);
    painter.setPen(palette::ink());
    // What is left after both pads, the tile, the arrow and a gap of 14 on each side of the text.
    // At width 240 that is 118: the text runs from 72 to 190 and the arrow starts at 204.
    const qreal room = width() - 2 * pad - tile - arrow - 2 * 14;
    // Painted text is not shortened by itself, so it is elided to the same room and measured with
    // the same font it is drawn in.
    painter.drawText(fromStart(pad + tile + 14, room), int(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft)),
                     bidi::elided(QFontMetricsF(font), text(), room));
}

void ModuleCard::enterEvent(QEnterEvent* event)
{
    // paintEvent reads this flag for the hover tint, so each change of it is followed by update().
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ModuleCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace pemu::workspace
