/*
 * Lays out the caller's filter widgets in a rounded card with a header and a body that can fold.
 * The constructor builds a fixed skeleton of hosts, gaps and layouts once; setInputs() then fills
 * it, and may be called again with other widgets. Widgets that drop out are hidden and remembered
 * in m_retired, so that place() knows to show them when they return. The open state lives in
 * m_expanded, and applyExpanded() passes it on to the header and the body together.
 */
#include "core/widgets/PemuFilterPanel.h"

#include "core/widgets/AnimatedReveal.h"
#include "core/widgets/ElidedTextLabel.h"
#include "core/widgets/FieldGridLayout.h"
#include "core/widgets/FilterPanelHeader.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/WidgetPalette.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

constexpr int kBorder = 1;
constexpr int kPadding = 13;
constexpr int kSpaceAbove = 4;
// Has to hold the shadow, whose lowest step is drawn 6 pixels below the card.
constexpr int kSpaceBelow = 8;
constexpr int kRadius = 18;
constexpr int kBodyMs = 230;

// The gaps are widgets and not layout spacing, so that each can be hidden along with the row it
// belongs to.
QWidget* gap(int height, QWidget* parent)
{
    auto* spacer = new QWidget(parent);
    spacer->setFixedHeight(height);
    return spacer;
}

// Null entries among the fields or chips are kept here; place() skips them.
QList<QWidget*> widgetsOf(const PemuFilterPanel::Inputs& inputs)
{
    QList<QWidget*> widgets = inputs.fields + inputs.chips;
    if (inputs.footer)
        widgets.append(inputs.footer);
    return widgets;
}

void clear(QLayout* layout)
{
    // Only the layout's items go; the widgets belong to the caller.
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
}

}  // namespace

PemuFilterPanel::PemuFilterPanel(const Inputs& inputs, QWidget* parent) : QWidget(parent)
{
    // As high as its content at its width: see sizeHint().
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* outer = new QVBoxLayout(this);
    const int inset = kBorder + kPadding;
    // The content starts 14 pixels inside the card. With the space outside the card, that makes 18
    // above and 22 below.
    outer->setContentsMargins(inset, kSpaceAbove + inset, inset, kSpaceBelow + inset);
    outer->setSpacing(0);

    m_header = new pemu::FilterPanelHeader(this);
    m_header->setObjectName(QStringLiteral("filterPanelHeader"));
    outer->addWidget(m_header);
    connect(m_header, &QAbstractButton::clicked, this, &PemuFilterPanel::toggle);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("filterPanelBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(gap(11, body));
    m_gridHost = new QWidget(body);
    m_grid = new pemu::FieldGridLayout(m_gridHost);
    column->addWidget(m_gridHost);
    m_chipsGap = gap(11, body);
    column->addWidget(m_chipsGap);
    m_chipsLabel = new pemu::ElidedTextLabel(body);
    m_chipsLabel->setObjectName(QStringLiteral("filterPanelChipsLabel"));
    m_chipsLabel->setFont(pemu::palette::sized(11, 800));
    m_chipsLabel->setTextColor(pemu::palette::mutedInk());
    column->addWidget(m_chipsLabel);
    m_chipsLabelGap = gap(6, body);
    column->addWidget(m_chipsLabelGap);
    m_chipsHost = new QWidget(body);
    m_chips = new pemu::FlowLayout(m_chipsHost, 7, 6);
    column->addWidget(m_chipsHost);
    m_footerGap = gap(9, body);
    column->addWidget(m_footerGap);
    m_footerHost = new QWidget(body);
    m_footerLayout = new QVBoxLayout(m_footerHost);
    m_footerLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_footerHost);

    m_reveal = new pemu::AnimatedReveal(body, kBodyMs, this);
    outer->addWidget(m_reveal);

    // Comes last, because it writes to the widgets and layouts made above.
    setInputs(inputs);
}

void PemuFilterPanel::setInputs(const Inputs& inputs)
{
    // Until the first call has run, m_expanded is empty.
    const bool firstInputs = !m_expanded.has_value();
    // Read before m_inputs is overwritten, for the comparison at the end.
    const bool previousInitiallyExpanded = m_inputs.initiallyExpanded;

    // Hide what the new inputs leave out, unless the caller has already moved it elsewhere.
    const QList<QWidget*> next = widgetsOf(inputs);
    const QList<QWidget*> hosts{m_gridHost, m_chipsHost, m_footerHost};
    for (const QPointer<QWidget>& widget : std::as_const(m_placed)) {
        // A widget whose parent is none of the three hosts has been taken over by the caller and
        // is left alone. One that is already retired is not hidden a second time.
        if (widget && hosts.contains(widget->parentWidget()) && !next.contains(widget.data())
            && !m_retired.contains(widget)) {
            widget->hide();
            m_retired.append(widget);
        }
    }
    m_inputs = inputs;

    m_header->setTitle(inputs.title);
    m_header->setSubtitle(inputs.subtitle);
    m_header->setActiveCount(inputs.activeCount);
    m_header->setCollapsible(inputs.collapsible);

    // Emptied before they are filled again, so the order follows the new lists and a widget that
    // stays is not laid out twice.
    clear(m_grid);
    clear(m_chips);
    clear(m_footerLayout);
    place(inputs.fields, m_grid, m_gridHost);
    place(inputs.chips, m_chips, m_chipsHost);
    place(inputs.footer ? QList<QWidget*>{inputs.footer} : QList<QWidget*>{}, m_footerLayout, m_footerHost);

    // An empty chip row shows neither the chips nor their label, nor the gap above them.
    const bool hasChips = !inputs.chips.isEmpty();
    m_chipsLabel->setText(inputs.chipsLabel.value_or(QString()));
    m_chipsGap->setVisible(hasChips);
    // A label without chips stays hidden, and chips without a label leave no gap for one.
    m_chipsLabel->setVisible(hasChips && inputs.chipsLabel.has_value());
    m_chipsLabelGap->setVisible(hasChips && inputs.chipsLabel.has_value());
    m_chipsHost->setVisible(hasChips);
    m_footerGap->setVisible(inputs.footer != nullptr);
    m_footerHost->setVisible(inputs.footer != nullptr);

    // Kept as guarded pointers, since the caller may delete its widgets before the next call.
    m_placed.clear();
    for (QWidget* widget : next)
        m_placed.append(widget);

    if (firstInputs) {
        m_expanded = inputs.initiallyExpanded;
        // A change between two inputs counts, not a difference from the present state. Inputs with
        // true and then false fold the panel; another false does nothing.
        applyExpanded(false);
    } else if (!m_userToggled && inputs.initiallyExpanded != previousInitiallyExpanded) {
        m_expanded = inputs.initiallyExpanded;
        applyExpanded(true);
    }
}

void PemuFilterPanel::place(const QList<QWidget*>& widgets, QLayout* layout, QWidget* host)
{
    for (QWidget* widget : widgets) {
        if (!widget)
            continue;
        const bool wasRetired = m_retired.removeAll(widget) > 0;
        // Only when the host differs: setParent() hides a widget even if its new parent is the old
        // one.
        if (widget->parentWidget() != host)
            widget->setParent(host);
        layout->addWidget(widget);
        // Shows a widget that the panel had hidden, or one that was never explicitly shown or
        // hidden. One that the caller hid itself stays hidden, unless it had been retired.
        if (wasRetired || !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            widget->show();
    }
}

QSize PemuFilterPanel::sizeHint() const
{
    // A box layout caps a Fixed height at sizeHint(), so the hint is worked out at the width the
    // panel really has (QWidget's own would use the layout's hint width).
    const QSize hint = QWidget::sizeHint();
    // While the panel has no width yet, the hint's own width stands in.
    return QSize(hint.width(), heightForWidth(width() > 0 ? width() : hint.width()));
}

void PemuFilterPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The hint depends on the width, so the layout must ask for it again. A change of height alone
    // cannot alter it and starts no new round.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

bool PemuFilterPanel::isExpanded() const
{
    return m_expanded.value_or(m_inputs.initiallyExpanded);
}

int PemuFilterPanel::columnCount() const
{
    return m_grid->columnCount();
}

QString PemuFilterPanel::badgeText() const
{
    return m_header->badgeText();
}

void PemuFilterPanel::toggle()
{
    // The header's click is connected whatever the inputs say, so a panel that does not fold
    // ignores it here.
    if (!m_inputs.collapsible)
        return;
    // From now on setInputs() no longer follows initiallyExpanded.
    m_userToggled = true;
    m_expanded = !isExpanded();
    applyExpanded(true);
}

void PemuFilterPanel::applyExpanded(bool animate)
{
    m_reveal->setExpanded(isExpanded(), animate);
    m_header->setExpanded(isExpanded(), animate);
}

void PemuFilterPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the one-pixel border on whole pixels. In a panel 100 high the card runs
    // from 4.5 to 91.5.
    const QRectF card = QRectF(rect()).adjusted(0.5, kSpaceAbove + 0.5, -0.5, -kSpaceBelow - 0.5);

    // A faint shadow that stays within the space below the card.
    painter.setPen(Qt::NoPen);
    // Four very light copies, 1.5 to 6 pixels lower, add up to a shadow that is darkest next to
    // the card.
    for (int step = 1; step <= 4; ++step) {
        painter.setBrush(QColor(0x14, 0x28, 0x3F, 5));
        painter.drawRoundedRect(card.translated(0, step * 1.5), kRadius, kRadius);
    }
    painter.setBrush(pemu::palette::withAlpha(pemu::palette::surface(), 0xEB));   // white at 92 %
    painter.setPen(QPen(pemu::palette::outline(), kBorder));
    painter.drawRoundedRect(card, kRadius, kRadius);
}
