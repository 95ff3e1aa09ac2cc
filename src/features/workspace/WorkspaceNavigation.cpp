/*
 * Provides the workspace's two ways of moving between sections: a sidebar column and a bottom bar
 * with a raised sales button. Both are driven from outside through setState, which stores the
 * selector, retitles the cells and marks the current one. A click only calls the stored selector
 * with a section; the highlight moves when setState comes back with a new current section.
 * Sections without a cell in the bottom bar are reached through the sheet that showMore opens. The
 * cells paint themselves, and the rows with icon beside text mirror their layout through
 * fromStart.
 */
#include "features/workspace/WorkspaceNavigation.h"

#include "core/widgets/BidiText.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/ElidedTextLabel.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/WidgetPalette.h"
#include "features/workspace/WorkspaceParts.h"
#include "features/workspace/WorkspaceRules.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace pemu::workspace {

namespace {

constexpr int kItemHeight = 44;
constexpr int kBarHeight = 64;
// The circle is drawn from the top of its cell, so it takes up y 0 to 48.
constexpr qreal kSalesDiameter = 48;
// Every cell's label sits on this baseline (from the top of the navigation, lift included), just
// below the raised sales button; the other cells' icons stand above their labels.
constexpr qreal kLabelBaseline = kSalesDiameter + 16;
constexpr qreal kTabIconSize = 20;
// Works out as 64 - 12 - 3 - 20 = 29, so the icon covers y 29 to 49 and leaves 15 down to the
// label's baseline.
constexpr qreal kTabIconTop = kLabelBaseline - 12 - 3 - kTabIconSize;

// Mixes channel by channel, alpha included: t = 0 gives `from`, t = 1 gives `to`. Nothing is
// clamped, so t must stay within 0 to 1.
QColor blend(const QColor& from, const QColor& to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

// The label's box from the start edge of `area` after `offset`, mirrored in right-to-left.
QRectF fromStart(const QRectF& area, qreal offset, qreal length, bool rtl)
{
    // For an area from 12 to 188, offset 31 and length 145, the box runs from 43 to 188 in
    // left-to-right and from 12 to 157 in right-to-left.
    return rtl ? QRectF(area.right() - offset - length, area.top(), length, area.height())
               : QRectF(area.left() + offset, area.top(), length, area.height());
}

// A cell's one-line label, centred on the shared baseline and cut with an ellipsis.
void paintTabLabel(QPainter& painter, const QWidget& cell, const QString& text, bool current)
{
    const QFont font = palette::font(cell.font(), 9, current ? 800 : 600);
    const QFontMetricsF metrics(font);
    const qreal room = cell.width() - 4;
    // Cut before measuring, because the centring below needs the width of the text actually drawn.
    const QString shown = bidi::elided(metrics, text, room);
    painter.setFont(font);
    painter.setPen(current ? palette::primary() : colours::grey());
    // Drawing at a point puts the text's baseline there. The cells start at the top of the
    // navigation, so the same y lines up across all of them.
    painter.drawText(QPointF((cell.width() - metrics.horizontalAdvance(shown)) / 2.0, kLabelBaseline), shown);
}

}  // namespace

qreal BottomNavigation::labelBaseline()
{
    return kLabelBaseline;
}

workspaceicons::Painter sectionGlyph(WorkspaceSection section)
{
    switch (section) {
    case WorkspaceSection::dashboard: return workspaceicons::paintDashboard;
    case WorkspaceSection::sales: return workspaceicons::paintPointOfSale;
    case WorkspaceSection::purchases: return workspaceicons::paintShoppingBag;
    case WorkspaceSection::products: return workspaceicons::paintMedication;
    case WorkspaceSection::inventory: return workspaceicons::paintStorageBox;
    case WorkspaceSection::reports: return workspaceicons::paintAnalytics;
    case WorkspaceSection::settings: return workspaceicons::paintSettings;
    }
    // Reached only by a value that matches no case, such as an integer cast to the enum.
    return workspaceicons::paintDashboard;
}

NavItem::NavItem(workspaceicons::Painter glyph, QWidget* parent) : QAbstractButton(parent), m_glyph(glyph)
{
    setFocusPolicy(Qt::TabFocus);  // a click leaves no focus ring behind
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_tint.setDuration(200);
    m_tint.setStartValue(0.0);
    m_tint.setEndValue(1.0);
    m_tint.setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step repaints the item, and paintEvent reads the current value from m_tint.
    // qOverload<> picks the update() without arguments.
    connect(&m_tint, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

// Starts the fade between the plain and the selected look. A call with the unchanged state returns
// early, so repeated setState calls don't restart it.
void NavItem::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // A running fade is picked up where it stands: deselecting at 0.7 goes from 0.7 back to 0
    // without a jump. At rest the start is the end value of the old state. This must be read
    // before stop(), which ends the Running state.
    const qreal now = m_tint.state() == QAbstractAnimation::Running ? m_tint.currentValue().toReal() : (selected ? 0.0 : 1.0);
    m_tint.stop();
    m_tint.setStartValue(now);
    m_tint.setEndValue(selected ? 1.0 : 0.0);
    if (isVisible()) {
        m_tint.start();
    } else {
        // A hidden item skips the fade and goes directly to the end value.
        m_tint.setCurrentTime(m_tint.duration());
        update();
    }
}

QSize NavItem::sizeHint() const
{
    return QSize(200, kItemHeight);
}

void NavItem::paintEvent(QPaintEvent*)
{
    // The animation's value counts only while it runs; otherwise m_selected decides, so the first
    // paint is right even if no fade has ever run.
    const qreal t = m_tint.state() == QAbstractAnimation::Running ? m_tint.currentValue().toReal() : (m_selected ? 1.0 : 0.0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    if (t > 0)
        painter.fillPath(shape, palette::withAlpha(colours::paleTeal(), int(255 * t)));
    // The hover tint is left out on the selected item, which has its own background.
    if (underMouse() && !m_selected)
        painter.fillPath(shape, palette::withAlpha(palette::ink(), 0x0A));
    const QColor iconColour = blend(colours::grey(), palette::primary(), t);
    const QColor textColour = blend(palette::ink(), palette::primary(), t);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF area = QRectF(rect()).adjusted(12, 0, -12, 0);
    const QRectF iconSlot = fromStart(area, 0, 19, rtl);
    m_glyph(painter, QRectF(iconSlot.left(), (height() - 19) / 2.0, 19, 19), iconColour);
    // The weight changes at once with the selection, while the colours fade with t.
    const QFont font = palette::font(this->font(), 12, m_selected ? 800 : 600);
    painter.setFont(font);
    painter.setPen(textColour);
    // What remains after the 19-wide icon and a gap of 12. For an item 200 wide the area is 176,
    // which leaves 145 for the text.
    const qreal room = area.width() - 19 - 12;
    const QRectF label = fromStart(area, 19 + 12, room, rtl);
    const QString shown = bidi::elided(QFontMetricsF(font), text(), room);
    painter.drawText(label, int(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft)), shown);
    if (hasFocus()) {
        QPainterPath ring;
        // Inset by 1 on each side, with the radius reduced from 12 to 11, so the ring follows the
        // item's corners inside its bounds.
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
        palette::paintFocusRing(painter, ring);
    }
}

Sidebar::Sidebar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(WorkspaceLayout::sidebarWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 18, 14, 18);
    column->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(11);
    m_brand = new BrandTile(42, 12, 32, false, this);
    header->addWidget(m_brand, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    m_appName = new ElidedTextLabel(this);
    m_appName->setMaximumLines(1);
    m_appName->setFont(palette::sized(15, 800));
    m_appName->setTextColor(palette::ink());
    m_branchLabel = new ElidedTextLabel(this);
    m_branchLabel->setMaximumLines(2);
    m_branchLabel->setFont(palette::sized(11, 400));
    m_branchLabel->setTextColor(colours::grey());
    names->addWidget(m_appName);
    names->addWidget(m_branchLabel);
    header->addLayout(names, 1);
    column->addLayout(header);
    column->addSpacing(18);

    // Creates an item, wires its click and appends it to the column, so the order of the calls
    // below is the order on screen. The object name takes what follows the first dot of
    // sectionText, as in "a.b" giving "navItem_b".
    auto add = [&](WorkspaceSection section) {
        auto* item = new NavItem(sectionGlyph(section), this);
        item->setObjectName(QStringLiteral("navItem_") + sectionText(section).section(QLatin1Char('.'), 1));
        connect(item, &QAbstractButton::clicked, this, [this, section] {
            // Calls a copy, because the selector may lead to setState, which replaces m_select
            // while the call is still running. Before the first setState it is empty and the click
            // does nothing.
            const SectionSelector select = m_select;
            if (select)
                select(section);
        });
        m_items.append({section, item});
        column->addWidget(item);
    };
    add(WorkspaceSection::dashboard);
    column->addSpacing(12);
    m_group = new QLabel(this);
    m_group->setTextFormat(Qt::PlainText);
    m_group->setFont(palette::sized(11, 700));
    m_group->setStyleSheet(QStringLiteral("color: #718096; padding: 0 12px;"));
    column->addWidget(m_group);
    column->addSpacing(4);
    for (WorkspaceSection section : {WorkspaceSection::sales, WorkspaceSection::purchases, WorkspaceSection::products,
                                     WorkspaceSection::inventory, WorkspaceSection::reports})
        add(section);
    // Takes up the spare height, which pushes the settings item to the bottom.
    column->addStretch(1);
    add(WorkspaceSection::settings);
}

// Must run once before the sidebar is of use, since the constructor sets no texts. It reapplies
// every text on each call, which is how a change of language arrives.
void Sidebar::setState(WorkspaceSection current, SectionSelector select, const PemuStrings& strings)
{
    m_select = std::move(select);
    m_appName->setText(strings.appName());
    m_branchLabel->setText(strings.branchLabel());
    m_group->setText(strings.workspace());
    for (const auto& [section, item] : m_items) {
        item->setText(sectionTitle(section, strings));
        item->setAccessibleName(item->text());
        item->setSelected(section == current);
    }
}

NavItem* Sidebar::item(WorkspaceSection section) const
{
    for (const auto& [itemSection, item] : m_items) {
        if (itemSection == section)
            return item;
    }
    // Means that the section has no item here; callers must allow for null.
    return nullptr;
}

void Sidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette::surface());
    // The dividing line goes on the sidebar's end edge: right in left-to-right layouts, left in
    // right-to-left.
    const int edge = layoutDirection() == Qt::RightToLeft ? 0 : width() - 1;
    painter.fillRect(QRect(edge, 0, 1, height()), colours::line());
}

NavTab::NavTab(workspaceicons::Painter glyph, QWidget* parent) : QAbstractButton(parent), m_glyph(glyph)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Ignoring the width hint, together with the equal stretch in the row, gives all cells the
    // same width however long their labels are. In a bar 360 wide that is (360 - 8) / 5, about 70
    // each.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
}

void NavTab::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    update();
}

void NavTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = m_current ? palette::primary() : colours::grey();
    m_glyph(painter, QRectF((width() - kTabIconSize) / 2.0, kTabIconTop, kTabIconSize, kTabIconSize), colour);
    paintTabLabel(painter, *this, text(), m_current);
    if (hasFocus()) {
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
        palette::paintFocusRing(painter, ring);
    }
}

SalesTab::SalesTab(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("salesTab"));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
}

void SalesTab::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    update();
}

void SalesTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal diameter = kSalesDiameter;
    const QRectF circle((width() - diameter) / 2.0, 0, diameter, diameter);
    // A soft shadow whose depth follows the elevation.
    const int depth = elevation();
    painter.setPen(Qt::NoPen);
    // Stacks faint ellipses from the largest to the smallest, so the shadow is darkest near the
    // circle. At depth 4 it sits 1.8 lower, and the largest ellipse adds 2.4 at the sides, 1.6
    // above and 3.2 below. The downward shift of 0.45 * depth exceeds the growth of 0.4 * i above,
    // so the shadow doesn't reach past the cell's top. A depth of 0 draws none.
    for (int i = depth; i > 0; --i) {
        painter.setBrush(QColor(0, 40, 100, 10));
        painter.drawEllipse(circle.translated(0, depth * 0.45).adjusted(-i * 0.6, -i * 0.4, i * 0.6, i * 0.8));
    }
    painter.setBrush(palette::primary());
    painter.drawEllipse(circle);
    // Painted over the circle in the surface colour. At 24 by 24, one grid unit is one unit of the
    // widget.
    workspaceicons::paintPointOfSale(painter, QRectF(circle.center().x() - 12, circle.center().y() - 12, 24, 24),
                                     palette::surface());
    paintTabLabel(painter, *this, text(), m_current);
    if (hasFocus()) {
        QPainterPath ring;
        ring.addEllipse(circle.adjusted(-2, -2, 2, 2));
        palette::paintFocusRing(painter, ring);
    }
}

MoreRow::MoreRow(workspaceicons::Painter glyph, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_glyph(glyph)
{
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MoreRow::sizeHint() const
{
    return QSize(280, 52);
}

void MoreRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A press by keyboard sets isDown without the mouse being over the row, so both are tested;
    // the pressed tint is the stronger one.
    if (underMouse() || isDown()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, palette::withAlpha(palette::primary(), isDown() ? 0x1F : 0x0F));
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF area = QRectF(rect()).adjusted(16, 0, -16, 0);
    const QRectF iconSlot = fromStart(area, 0, 22, rtl);
    m_glyph(painter, QRectF(iconSlot.left(), (height() - 22) / 2.0, 22, 22), palette::primary());
    // Measuring from the start edge by the area's width less 20 places the chevron against the end
    // edge in both directions.
    const QRectF chevronSlot = fromStart(area, area.width() - 20, 20, rtl);
    const workspaceicons::Painter chevron = rtl ? workspaceicons::paintChevronBack : workspaceicons::paintChevronForward;
    chevron(painter, QRectF(chevronSlot.left(), (height() - 20) / 2.0, 20, 20), colours::grey());
    const QFont font = palette::font(this->font(), 14, 800);
    painter.setFont(font);
    painter.setPen(palette::ink());
    // Icon 22, gap 16, chevron 20 and a gap of 8 before it. In a row 280 wide the area is 248, so
    // the text gets 182, from 54 to 236, and the chevron starts at 244.
    const qreal room = area.width() - 22 - 16 - 20 - 8;
    painter.drawText(fromStart(area, 22 + 16, room, rtl), int(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft)),
                     bidi::elided(QFontMetricsF(font), text(), room));
    if (hasFocus()) {
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
        palette::paintFocusRing(painter, ring);
    }
}

BottomNavigation::BottomNavigation(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bottomNavigation"));
    setFixedHeight(lift + kBarHeight);
    SnackBar::keepClearOf(this);
    auto* row = new QHBoxLayout(this);
    // The top margin has to stay 0: the cells' icons, labels and sales circle are placed from the
    // top of the navigation.
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    // As in the sidebar, the calls set the order. Sales goes third of the five cells, which puts
    // its raised button in the middle.
    auto addTab = [&](WorkspaceSection section) {
        auto* tab = new NavTab(sectionGlyph(section), this);
        tab->setObjectName(QStringLiteral("tab_") + sectionText(section).section(QLatin1Char('.'), 1));
        connect(tab, &QAbstractButton::clicked, this, [this, section] {
            const SectionSelector select = m_select;
            if (select)
                select(section);
        });
        m_tabs.append({section, tab});
        row->addWidget(tab, 1);
    };
    addTab(WorkspaceSection::dashboard);
    addTab(WorkspaceSection::products);
    m_sales = new SalesTab(this);
    connect(m_sales, &QAbstractButton::clicked, this, [this] {
        const SectionSelector select = m_select;
        if (select)
            select(WorkspaceSection::sales);
    });
    row->addWidget(m_sales, 1);
    addTab(WorkspaceSection::purchases);
    m_more = new NavTab(workspaceicons::paintGrid, this);
    m_more->setObjectName(QStringLiteral("tab_more"));
    connect(m_more, &QAbstractButton::clicked, this, [this] {
        // A QCoro task starts at once and carries on after its Task object is gone, so the click
        // handler returns while the sheet is still open.
        [[maybe_unused]] QCoro::Task<void> running = showMore();
    });
    row->addWidget(m_more, 1);
}

void BottomNavigation::setState(WorkspaceSection current, SectionSelector select, const PemuStrings& strings)
{
    m_select = std::move(select);
    // Kept because showMore builds its rows later, from the strings of the latest call. A sheet
    // already open keeps the texts it was built with.
    m_strings = strings;
    for (const auto& [section, tab] : m_tabs) {
        tab->setText(sectionTitle(section, strings));
        tab->setAccessibleName(tab->text());
        tab->setCurrent(section == current);
    }
    m_sales->setText(strings.sales());
    m_sales->setAccessibleName(strings.sales());
    m_sales->setCurrent(current == WorkspaceSection::sales);
    m_more->setText(strings.more());
    m_more->setAccessibleName(strings.more());
    // Lights up the "More" cell while the current section is one that isMoreSection accepts.
    m_more->setCurrent(isMoreSection(current));
}

NavTab* BottomNavigation::tab(WorkspaceSection section) const
{
    for (const auto& [tabSection, tab] : m_tabs) {
        if (tabSection == section)
            return tab;
    }
    // The answer for sales, which has its own button rather than a NavTab, and for the sections
    // listed in the sheet.
    return nullptr;
}

// Opens the sheet with the remaining sections, waits for a choice and passes it to the selector. A
// call made while m_sheet is set returns at once, so a second tap doesn't stack another sheet.
QCoro::Task<void> BottomNavigation::showMore()
{
    if (m_sheet)
        co_return;
    // The navigation may be destroyed while the sheet is awaited. Past the co_await, members are
    // reached only through this pointer, and only after testing it.
    const QPointer<BottomNavigation> self(this);
    auto* sheet = new BottomSheet(window());
    sheet->setObjectName(QStringLiteral("moreSheet"));
    // The sheet's parent is the window, so the direction is taken over from the navigation
    // explicitly.
    sheet->setLayoutDirection(layoutDirection());
    sheet->setDragHandleVisible(true);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(8, 4, 8, 12);
    rows->setSpacing(2);
    for (WorkspaceSection section : {WorkspaceSection::inventory, WorkspaceSection::reports, WorkspaceSection::settings}) {
        auto* row = new MoreRow(sectionGlyph(section), sectionTitle(section, m_strings), content);
        row->setObjectName(QStringLiteral("moreRow_") + sectionText(section).section(QLatin1Char('.'), 1));
        // The section travels as an integer through the sheet's result and is cast back at the end
        // of the coroutine.
        connect(row, &QAbstractButton::clicked, sheet, [sheet, section] { sheet->done(int(section)); });
        rows->addWidget(row);
    }
    sheet->setContent(content);
    m_sheet = sheet;
    sheet->open();
    QCoro::Task<std::optional<QVariant>> result = sheet->result();
    const std::optional<QVariant> chosen = co_await result;
    // Tests whether a result exists, not its value, so a section whose number is 0 still counts as
    // chosen.
    if (!self || !chosen)
        co_return;
    // Read after the wait, so the selector from the latest setState is used. The copy again keeps
    // it alive if the call replaces m_select.
    const SectionSelector select = self->m_select;
    if (select)
        select(WorkspaceSection(chosen->toInt()));
}

void BottomNavigation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Only the part below the lift is filled; the strip above stays unpainted, with just the
    // raised sales button reaching into it. The fill's alpha of 0xF2, 242 of 255, lets a little of
    // what lies behind show through.
    const QRect bar(0, lift, width(), height() - lift);
    painter.fillRect(bar, QColor(255, 255, 255, 0xF2));
    painter.fillRect(QRect(0, lift, width(), 1), colours::line());
}

}  // namespace pemu::workspace
