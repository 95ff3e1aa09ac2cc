// The branch menu and the status pill of the top bar.
#include "features/workspace/WorkspaceTopBar.h"

#include "core/widgets/SnackBar.h"
#include "core/widgets/WidgetPalette.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pemu::workspace {

namespace {

// Pixels a branch name may take in the list before it is elided; the whole name stays in the
// action's tooltip.
constexpr int kMenuTextWidth = 260;

template <typename T>
void startDetached(QCoro::Task<T>&& task)
{
    // A task let go of runs to its end; these coroutines handle their own failures.
    [[maybe_unused]] QCoro::Task<T> running = std::move(task);
}

}  // namespace

StatusPill::StatusPill(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// An unchanged text returns early, so a caller may set it repeatedly without causing a layout or a
// repaint.
void StatusPill::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The size policy is fixed, so the size hint decides the pill's size; without this call the
    // layout would keep the width of the old text.
    updateGeometry();
    update();
}

QFont StatusPill::textFont() const
{
    return palette::font(font(), 11, 700);
}

// From one end to the other: margin 12, dot 7, gap 7, text, margin 12. A text 80.2 wide rounds up
// to 81 and gives 119; a font 15 high gives 15 + 12 = 27, raised to the minimum of 30.
QSize StatusPill::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(m_text)));
    return QSize(12 + 7 + 7 + textWidth + 12, std::max(30, int(std::ceil(metrics.height())) + 12));
}

void StatusPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the centre line of the 1-pixel border on pixel centres, so the
    // widget's edge does not cut it.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(shape, colours::paleTeal());
    painter.setPen(QPen(palette::withAlpha(colours::teal(), 0x66), 1));
    painter.drawPath(shape);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Mirrored for right-to-left: in a pill 119 wide the dot starts at 12, or at 119 - 12 - 7 =
    // 100.
    const qreal dotX = rtl ? width() - 12 - 7 : 12;
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::primary());
    painter.drawEllipse(QRectF(dotX, (height() - 7) / 2.0, 7, 7));
    painter.setFont(textFont());
    painter.setPen(colours::teal());
    // Takes off the same 38 pixels that sizeHint() adds, so a width of 119 leaves the 81 measured
    // for the text; change both together.
    const QRectF textBox = rtl ? QRectF(12, 0, width() - 12 - 7 - 7 - 12, height())
                               : QRectF(12 + 7 + 7, 0, width() - 12 - 7 - 7 - 12, height());
    painter.drawText(textBox, int(Qt::AlignVCenter | Qt::AlignHCenter), m_text);
}

BranchMenu::BranchMenu(QWidget* parent) : PaintedButton(parent)
{
    setObjectName(QStringLiteral("branchMenu"));
    setLeading(authicons::paintStorefront);
    connect(this, &QAbstractButton::clicked, this, &BranchMenu::openMenu);
}

BranchMenu::~BranchMenu() = default;

// The look, label and enabled state are worked out from the inputs here, while openMenu() and
// choose() read the stored inputs again later.
void BranchMenu::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    const bool enabled = branchMenuEnabled(m_inputs.branches, m_inputs.offline);
    Look look;
    look.fill = palette::surface();
    look.border = colours::line();
    look.foreground = palette::ink();
    look.radius = 13;
    look.height = m_inputs.compact ? 36 : 40;
    look.padding = m_inputs.compact ? 8 : 11;
    look.gap = 6;
    look.iconSize = m_inputs.compact ? 17 : 18;
    look.fontPx = m_inputs.compact ? 10 : 11;
    look.weight = 700;
    setLook(look);
    setLabel(m_inputs.branchName);
    setLabelShown(m_inputs.showLabel);
    setTrailing(enabled ? workspaceicons::paintExpandMore : nullptr);
    setEnabled(enabled);
    setToolTip(m_inputs.offline ? m_inputs.strings.branchSwitchOffline() : m_inputs.strings.switchBranch());
    // The button can become disabled while its list is open; the list then closes so that nothing
    // more is picked from it.
    if (!enabled && m_menu)
        m_menu->close();
}

void BranchMenu::openMenu()
{
    if (!isEnabled() || !m_inputs.branches.is_array())
        return;
    if (m_menu)
        m_menu->deleteLater();
    // A popup, not exec(): no nested event loop. It reads in the interface's direction.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("branchMenuList"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(layoutDirection());
    const QFontMetrics metrics(menu->font());
    // Counts entries without an id too, so it stays the position in m_inputs.branches that
    // choose() looks up.
    int index = 0;
    for (const Json& branch : m_inputs.branches) {
        const std::optional<qint64> id = branchMenuId(branch);
        const bool active = id && *id == m_inputs.activeBranchId;
        const QIcon icon = active ? authicons::icon(workspaceicons::paintRadioChecked, palette::primary(), 18)
                                  : authicons::icon(authicons::paintStorefront, colours::grey(), 18);
        const QString name = branchEntryName(branch);
        QAction* action = menu->addAction(icon, metrics.elidedText(name, Qt::ElideRight, kMenuTextWidth));
        action->setToolTip(name);
        action->setData(index);
        action->setEnabled(id.has_value());
        connect(action, &QAction::triggered, this, [this, index] { startDetached(choose(index)); });
        ++index;
    }
    m_menu = menu;
    popUnder(menu, this);
}

// Checks the index afresh, because new inputs may have come since the list was built, then asks
// about unsaved work if there is any, and last runs the switch. The button may be gone after a
// co_await, so its members are off limits from there unless self still holds.
QCoro::Task<void> BranchMenu::choose(int index)
{
    if (!m_inputs.branches.is_array() || index < 0 || index >= int(m_inputs.branches.size()))
        co_return;
    const std::optional<qint64> id = branchMenuId(m_inputs.branches.at(std::size_t(index)));
    if (!id || *id == m_inputs.activeBranchId)
        co_return;
    // Copied first: the bar may take new inputs, or go away, while the gate works.
    const SwitchBranch switchBranch = m_inputs.onSwitchBranch;
    if (!switchBranch)
        co_return;
    const QPointer<BranchMenu> self(this);
    if (const QString unsaved = unsavedWorkText(m_inputs.strings); !unsaved.isEmpty()) {
        // The unsaved sales and drafts stay with this branch; the user decides knowing it.
        if (m_question)
            co_return;
        BottomSheet* question = makeConfirmation(
            this, {QStringLiteral("branchSwitch"), m_inputs.strings.switchBranch(), QString(), unsaved,
                       m_inputs.strings.cancel(), m_inputs.strings.switchBranch()});
        m_question = question;
        question->open();
        QCoro::Task<std::optional<QVariant>> answer = question->result();
        const std::optional<QVariant> confirmed = co_await answer;
        if (!self || !confirmed)
            co_return;
    }
    std::optional<QString> message;
    try {
        QCoro::Task<std::optional<QString>> task = switchBranch(*id);
        message = co_await task;
    } catch (...) {
        // The gate turns every failure into a message; nothing else is expected here.
        co_return;
    }
    // A switch under way does not need the button: if that goes meanwhile, only the message is
    // dropped.
    if (message && self)
        SnackBar::show(self.data(), *message);
}

}  // namespace pemu::workspace
