/*
 * Builds the bar above the sections once and afterwards only restyles, relabels, shows or hides
 * its parts. New inputs run through applyInputs(), then applyWidth() for the coarse steps by
 * width, then applyGiveWay() for the exact fit; a resize enters at one of the last two. The click
 * handlers read m_inputs at the moment of the click, so new inputs need no new connections.
 * Signing out is a coroutine that waits for a confirmation card, built by the general
 * makeConfirmation(), before it calls back to the owner.
 */
#include "features/workspace/WorkspaceTopBar.h"

#include "core/util/UnsavedWork.h"
#include "core/widgets/AccessibleControls.h"
#include "core/widgets/LanguageMenu.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/DialogFrame.h"
#include "core/widgets/ElidedTextLabel.h"
#include "core/widgets/WidgetPalette.h"
#include "features/workspace/FullWebSystem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace pemu::workspace {

namespace {

// Lets a slot, which cannot await, start a coroutine. A QCoro task starts running when it is
// called and goes on after its Task object is destroyed at the end of this function; its result is
// dropped.
template <typename T>
void startDetached(QCoro::Task<T>&& task)
{
    [[maybe_unused]] QCoro::Task<T> running = std::move(task);
}

// The language chip's short form once the bar gives way: "AR", "EN" or "KU".
QString languageCode(PemuLanguage language)
{
    return pemu::localeCode(language).toUpper();
}

// A widget instead of layout spacing, because a widget can be hidden or resized later by its
// pointer. The layout skips it while it is hidden.
QWidget* gap(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setFixedSize(0, 1);
    return widget;
}

void setGap(QWidget* widget, int width)
{
    widget->setFixedWidth(width);
}

// The fill is the primary colour at alpha 0x1F, 31 of 255 or about 12 %. Besides the web button,
// both buttons of the confirmation card start from this look.
PaintedButton::Look tonalLook(bool compact)
{
    PaintedButton::Look look;
    look.fill = palette::withAlpha(palette::primary(), 0x1F);
    look.foreground = palette::primary();
    look.radius = 13;
    look.height = compact ? 36 : 40;
    look.padding = compact ? 9 : 14;
    look.iconSize = 18;
    look.fontPx = 12;
    look.weight = 700;
    return look;
}

// The card of the sign-out confirmation: the app's dialog card over the dimmed window.
class ConfirmationCard : public QWidget {
public:
    using QWidget::QWidget;
    static constexpr int margin = 8;   // room for the shadow

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The card is drawn 8 pixels inside the widget on each side, so a widget 400 wide shows a
        // card 384 wide.
        paintDialogCard(painter, QRectF(rect()).adjusted(margin, margin, -margin, -margin));
    }
};

}  // namespace

// Only builds the sheet. The caller opens it and waits for its result, as confirmLogout() does.
BottomSheet* makeConfirmation(QWidget* anchor, const ConfirmationTexts& texts)
{
    const QString prefix = texts.name;
    auto* sheet = new BottomSheet(anchor);
    sheet->setObjectName(prefix + QStringLiteral("Dialog"));
    // Set explicitly, so a later change of the anchor's direction does not carry over to a sheet
    // that is already built.
    sheet->setLayoutDirection(anchor->layoutDirection());
    sheet->setPlacement(BottomSheet::Placement::centre);
    sheet->setTransparentPanel(true);
    sheet->setMaximumHeightFraction(1);
    sheet->setMaximumPanelWidth(400);

    auto* card = new ConfirmationCard;
    card->setAccessibleName(texts.title);
    auto* layout = new QVBoxLayout(card);
    // 8 of margin and 24 of padding make 32. The top then gets 30 and the bottom 26, which is 22
    // and 18 inside the drawn edge of the card.
    const int inset = ConfirmationCard::margin + 24;
    layout->setContentsMargins(inset, inset - 2, inset, inset - 6);
    layout->setSpacing(12);
    auto* title = new StartLabel(card);
    title->setText(texts.title);
    title->setObjectName(prefix + QStringLiteral("Title"));
    PemuTheme::applyTextStyle(title, PemuTextRole::titleLarge);
    layout->addWidget(title);
    // An empty question or unsaved text gets no label at all, so no blank row or extra spacing
    // remains.
    if (!texts.question.isEmpty()) {
        auto* text = new StartLabel(card);
        text->setText(texts.question);
        text->setObjectName(prefix + QStringLiteral("Text"));
        text->setWordWrap(true);
        PemuTheme::applyTextStyle(text, PemuTextRole::bodyMedium);
        layout->addWidget(text);
    }
    if (!texts.unsaved.isEmpty()) {
        // What is not saved on the device yet: said before the user goes on.
        auto* unsaved = new StartLabel(card);
        unsaved->setText(texts.unsaved);
        unsaved->setObjectName(prefix + QStringLiteral("Unsaved"));
        unsaved->setWordWrap(true);
        PemuTheme::applyTextStyle(unsaved, PemuTextRole::bodyMedium);
        // QColor::name() gives #rrggbb, so any alpha in the error colour is left out.
        unsaved->setStyleSheet(QStringLiteral("color: %1;").arg(palette::error().name()));
        layout->addWidget(unsaved);
    }
    layout->addSpacing(8);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto* cancel = new PaintedButton(card);
    cancel->setObjectName(prefix + QStringLiteral("Cancel"));
    // The same metrics as the confirm button with no fill, so the two stay equal in height and
    // font.
    PaintedButton::Look textLook = tonalLook(false);
    textLook.fill = Qt::transparent;
    cancel->setLook(textLook);
    cancel->setLabel(texts.cancel);
    auto* confirm = new PaintedButton(card);
    confirm->setObjectName(prefix + QStringLiteral("Confirm"));
    confirm->setLook(tonalLook(false));
    confirm->setLabel(texts.confirm);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    layout->addLayout(actions);
    // Only the confirm button finishes the sheet with true. Both connections have the sheet as
    // receiver or context and end with it.
    QObject::connect(cancel, &QAbstractButton::clicked, sheet, &BottomSheet::dismiss);
    QObject::connect(confirm, &QAbstractButton::clicked, sheet, [sheet] { sheet->done(true); });
    sheet->setContent(card);
    return sheet;
}

// The empty result matters to makeConfirmation(), which then leaves out the warning. The count is
// taken at the call, so a dialog that is already open does not follow later saves.
QString unsavedWorkText(const PemuStrings& strings)
{
    const UnsavedCount unsaved = UnsavedWork::count();
    if (!unsaved.any())
        return {};
    return strings.unsavedNotSavedYet(unsaved.sales, unsaved.drafts) + QLatin1Char(' ') + strings.unsavedKeptForLater();
}

namespace {

// The sign-out confirmation: title, question, what is not saved yet, "Cancel" and a tonal
// "Sign out", as a card in the middle of the window. It reads in the interface's direction.
BottomSheet* makeLogoutConfirmation(const PemuStrings& strings, QWidget* anchor)
{
    // The texts are matched by position: name, title, question, unsaved, cancel, confirm. All are
    // QString, so a swapped pair would still compile. The name "logout" gives object names such as
    // "logoutDialog" and "logoutConfirm".
    return makeConfirmation(anchor, {QStringLiteral("logout"), strings.logout(), strings.logoutConfirmation(),
                                     unsavedWorkText(strings), strings.cancel(), strings.logout()});
}

}  // namespace

TopBar::TopBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("topBar"));
    // Ignored keeps the width the row asks for out of the parent's layout. A long branch name
    // therefore cannot widen the window; the labels give way instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(0);

    m_back = new PaintedButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setLeading(authicons::paintArrowBack, authicons::paintArrowForward);
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_inputs.onBack)
            m_inputs.onBack();
    });

    m_brand = new BrandTile(40, 14, 30, true, this);
    m_titleGap = gap(this);
    m_title = new ElidedTextLabel(this);
    m_title->setObjectName(QStringLiteral("appTitle"));
    m_title->setMaximumLines(1);
    m_title->setTextColor(palette::ink());
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_workspaceLabel = new QWidget(this);
    m_workspaceLabel->setObjectName(QStringLiteral("workspaceLabel"));
    auto* workspaceRow = new QHBoxLayout(m_workspaceLabel);
    workspaceRow->setContentsMargins(0, 0, 0, 0);
    workspaceRow->setSpacing(8);
    m_workspaceGlyph = new GlyphView(workspaceicons::paintDashboard, 20, palette::primary(), m_workspaceLabel);
    m_workspaceText = new ElidedTextLabel(m_workspaceLabel);
    m_workspaceText->setMaximumLines(1);
    m_workspaceText->setTextColor(palette::ink());
    m_workspaceText->setFont(palette::sized(16, 800));
    m_workspaceText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    workspaceRow->addWidget(m_workspaceGlyph, 0, Qt::AlignVCenter);
    workspaceRow->addWidget(m_workspaceText, 1, Qt::AlignVCenter);

    m_web = new PaintedButton(this);
    m_web->setObjectName(QStringLiteral("webSystemButton"));
    m_web->setLeading(workspaceicons::paintOpenInNew);
    // The strings are read at the click, so they are in the language of that moment.
    connect(m_web, &QAbstractButton::clicked, this, [this] { openFullWebSystem(this, m_inputs.strings); });

    m_pill = new StatusPill(this);
    m_pillGap = gap(this);
    m_branchMenu = new BranchMenu(this);
    m_branchMenu->setElideWholeWords(true);
    m_branchGap = gap(this);

    m_language = new PaintedButton(this);
    m_language->setObjectName(QStringLiteral("languageButton"));
    markOpensMenu(m_language);
    m_language->setLeading(authicons::paintLanguage);
    connect(m_language, &QAbstractButton::clicked, this, &TopBar::showLanguageMenu);

    m_userGap = gap(this);
    m_avatar = new PaintedButton(this);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    m_avatar->setLeading(authicons::paintPerson);
    // In the wide bar a click does nothing, because the sign-out button stands next to the avatar;
    // in the compact bar that button is hidden and the avatar opens a menu instead.
    connect(m_avatar, &QAbstractButton::clicked, this, [this] {
        if (m_inputs.compact)
            showUserMenu();
    });

    m_logout = new PaintedButton(this);
    m_logout->setObjectName(QStringLiteral("logoutButton"));
    m_logout->setLeading(workspaceicons::paintLogout, workspaceicons::paintLogoutMirrored);
    connect(m_logout, &QAbstractButton::clicked, this, [this] { startDetached(confirmLogout()); });

    m_row->addWidget(m_back);
    // The fixed spacings of 4, 10 and 8 stay even when the part beside them is hidden; the gap
    // widgets are used where the space has to change or vanish. partWidths() counts both kinds.
    m_row->addSpacing(4);
    m_row->addWidget(m_brand);
    m_row->addWidget(m_titleGap);
    m_row->addWidget(m_title, 0);
    m_row->addWidget(m_workspaceLabel, 0);
    m_row->addSpacing(10);
    m_row->addWidget(m_web);
    // Takes up the free width, which holds back, brand and web button at the start edge and the
    // rest at the end edge.
    m_row->addStretch(1);
    m_row->addWidget(m_pill);
    m_row->addWidget(m_pillGap);
    m_row->addWidget(m_branchMenu);
    m_row->addWidget(m_branchGap);
    m_row->addWidget(m_language);
    m_row->addWidget(m_userGap);
    m_row->addWidget(m_avatar);
    m_row->addSpacing(8);
    m_row->addWidget(m_logout);
    // Default inputs go through the normal path, so every part has its look and texts before the
    // owner sends real ones.
    setInputs(TopBarInputs{});
}

TopBar::~TopBar() = default;

void TopBar::setInputs(TopBarInputs inputs)
{
    m_inputs = std::move(inputs);
    applyInputs();
}

// Sets what depends on the inputs and on compact, then calls applyWidth() last: the widths
// measured there depend on the looks, fonts and texts set here.
void TopBar::applyInputs()
{
    const bool compact = m_inputs.compact;
    const PemuStrings& s = m_inputs.strings;
    setFixedHeight(compact ? 64 : 68);
    m_row->setContentsMargins(compact ? 8 : 28, 0, compact ? 8 : 28, 0);

    PaintedButton::Look backLook;
    backLook.foreground = palette::ink();
    backLook.height = compact ? 36 : 40;
    // Half the height as radius and equal padding around the icon make a circle: in the compact
    // bar 36 high, radius 18, and (36 - 22) / 2 = 7 on each side of the 22 icon.
    backLook.radius = backLook.height / 2.0;
    backLook.padding = (backLook.height - 22) / 2;
    backLook.iconSize = 22;
    m_back->setLook(backLook);
    m_back->setToolTip(s.back());
    m_back->setAccessibleName(s.back());
    m_back->setVisible(m_inputs.showBack);

    m_brand->setGeometryOf(compact ? 36 : 40, compact ? 12 : 14, compact ? 28 : 30);
    setGap(m_titleGap, compact ? 6 : 11);
    m_title->setFont(palette::sized(compact ? 13 : 16, 900));
    m_title->setText(s.appName());
    m_workspaceText->setText(s.workspace());
    // The brand and the "Workspace" label take turns in the same place; the title follows the
    // brand in applyWidth().
    m_workspaceLabel->setVisible(!m_inputs.showBrand);
    m_brand->setVisible(m_inputs.showBrand);

    m_web->setLook(tonalLook(compact));
    m_web->setLabel(s.openFullSystem());
    m_web->setToolTip(s.openFullSystem());

    m_pill->setText(s.localFirst());
    setGap(m_pillGap, 12);

    setGap(m_branchGap, compact ? 4 : 8);

    const QString languageName = pemu::ownName(m_inputs.language);
    PaintedButton::Look languageLook;
    languageLook.fill = palette::surface();
    languageLook.border = colours::line();
    languageLook.foreground = palette::ink();
    languageLook.height = compact ? 36 : 40;
    languageLook.padding = compact ? 8 : 11;
    languageLook.gap = 6;
    languageLook.iconSize = 18;
    languageLook.fontPx = 12;
    languageLook.weight = 700;
    m_language->setLook(languageLook);
    m_language->setToolTip(languageName);

    setGap(m_userGap, compact ? 4 : 8);
    PaintedButton::Look avatarLook;
    avatarLook.fill = palette::withAlpha(palette::primary(), 0x1F);
    avatarLook.foreground = palette::primary();
    avatarLook.height = compact ? 34 : 38;
    avatarLook.radius = avatarLook.height / 2.0;
    // (34 - 20) / 2 = 7 in the compact bar and (38 - 20) / 2 = 9 in the wide one, which keeps the
    // avatar round.
    avatarLook.padding = (avatarLook.height - 20) / 2;
    avatarLook.iconSize = 20;
    m_avatar->setLook(avatarLook);
    m_avatar->setToolTip(m_inputs.userName);
    m_avatar->setAccessibleName(m_inputs.userName);
    // The pointing hand appears only where a click has an effect.
    m_avatar->setCursor(compact ? Qt::PointingHandCursor : Qt::ArrowCursor);

    PaintedButton::Look logoutLook;
    logoutLook.border = palette::withAlpha(palette::error(), 0x80);
    logoutLook.foreground = palette::error();
    logoutLook.radius = 13;
    // There are no compact sizes here because the button is hidden in the compact bar.
    logoutLook.height = 40;
    logoutLook.padding = 14;
    logoutLook.iconSize = 18;
    logoutLook.fontPx = 12;
    logoutLook.weight = 700;
    m_logout->setLook(logoutLook);
    m_logout->setLabel(s.logout());
    // Also where the button gives way to its icon alone.
    m_logout->setToolTip(s.logout());
    m_logout->setVisible(!compact);
    // The user menu belongs to the compact bar. m_menu is shared with the language menu, so an
    // open language menu closes here as well.
    if (m_menu && !compact)
        m_menu->close();

    applyWidth();
    update();
}

// Picks the labels for the present width step. The branch menu must have its inputs before
// applyGiveWay() runs, because partWidths() reads showLabel back from them.
void TopBar::applyWidth()
{
    m_layout = TopBarLayout::forWidth(m_inputs.compact, width());
    // The title needs both: the brand in this bar and a width step that has room for it.
    const bool title = m_inputs.showBrand && m_layout.titleShown;
    m_title->setVisible(title);
    m_titleGap->setVisible(title);
    m_web->setLabelShown(m_layout.webLabelShown);

    BranchMenu::Inputs branch;
    branch.compact = m_inputs.compact;
    branch.showLabel = m_layout.branchLabelShown;
    branch.branchName = m_inputs.branchName;
    branch.branches = m_inputs.branches;
    branch.activeBranchId = m_inputs.activeBranchId;
    branch.onSwitchBranch = m_inputs.onSwitchBranch;
    branch.offline = m_inputs.offline;
    branch.strings = m_inputs.strings;
    m_branchMenu->setInputs(std::move(branch));
    applyGiveWay();
}

// Measures what the bar would need at full size. Parts that can shrink or vanish are reported one
// by one, and the rest are summed in others. The optional parts are measured whether or not they
// are shown now, so a pill or label that gave way can return when the bar grows.
TopBarWidths TopBar::partWidths() const
{
    const bool compact = m_inputs.compact;
    TopBarWidths widths;
    const QMargins margins = m_row->contentsMargins();
    widths.others = margins.left() + margins.right();
    for (int i = 0; i < m_row->count(); ++i) {
        QLayoutItem* item = m_row->itemAt(i);
        if (QWidget* part = item->widget()) {
            // isHidden() is true only for parts hidden on purpose. isVisible() would also be false
            // for every part while the window is not shown yet, and the sum would come out too
            // small.
            if (part->isHidden() || part == m_branchMenu || part == m_language || part == m_logout || part == m_pill
                || part == m_pillGap)
                continue;
            // A gap widget has no valid size hint (-1), so its fixed width counts: max(8, -1) = 8.
            widths.others += std::max(part->minimumWidth(), part->sizeHint().width());
        } else {
            // Spacers land here; the stretch adds 0.
            widths.others += std::max(0, item->sizeHint().width());
        }
    }
    if (!compact)
        widths.pill = m_pill->sizeHint().width() + m_pillGap->minimumWidth();

    const int branchLimit = m_branchMenu->inputs().showLabel ? 190 : 64;
    const QString name = m_inputs.branchName;
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The shortest useful name is the first word with an ellipsis: "Main Street Branch" becomes
    // "Main…". A single word stays whole and an empty name stays empty. Skipping empty parts keeps
    // double spaces from counting as words.
    const QString shortest = words.size() > 1 ? words.first() + QChar(0x2026) : name;
    widths.branchIcon = std::min(64, m_branchMenu->widthForLabel(QString()));
    if (m_branchMenu->inputs().showLabel) {
        widths.branchFull = std::min(branchLimit, m_branchMenu->widthForLabel(name));
        widths.branchShortest = std::min(branchLimit, m_branchMenu->widthForLabel(shortest));
    } else {
        // Without a label there is nothing to shorten, so all three widths are that of the icon.
        widths.branchFull = widths.branchShortest = widths.branchIcon;
    }

    // The compact bar shows the language icon alone, so both widths are measured with an empty
    // label and come out equal.
    widths.languageName = m_language->widthForLabel(compact ? QString() : pemu::ownName(m_inputs.language));
    widths.languageCode = m_language->widthForLabel(compact ? QString() : languageCode(m_inputs.language));
    if (!compact) {
        widths.logoutLabel = m_logout->widthForLabel(m_inputs.strings.logout());
        widths.logoutIcon = m_logout->widthForLabel(QString());
    }
    return widths;
}

// Hands the measured widths and the real width to topBarGiveWay() and applies its answer. Labels
// are set from m_inputs each time, never from their shortened form, so the full text comes back
// when there is room.
void TopBar::applyGiveWay()
{
    const bool compact = m_inputs.compact;
    m_giveWay = topBarGiveWay(partWidths(), width());
    m_pill->setVisible(!compact && m_giveWay.pillShown);
    m_pillGap->setVisible(!compact && m_giveWay.pillShown);
    m_branchMenu->setLabelShown(m_branchMenu->inputs().showLabel && m_giveWay.branchLabelShown);
    // A shortened name leaves no empty room in the chip.
    m_branchMenu->setFixedWidth(m_branchMenu->snugWidth(m_giveWay.branchWidth));
    const QString languageName = pemu::ownName(m_inputs.language);
    m_language->setLabel(m_giveWay.languageCodeOnly ? languageCode(m_inputs.language) : languageName);
    // The accessible name stays the full language name even while the label is only a code such as
    // "EN".
    m_language->setAccessibleName(languageName);
    m_language->setLabelShown(!compact);
    m_logout->setLabelShown(!m_giveWay.logoutIconOnly);
}

void TopBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const TopBarLayout next = TopBarLayout::forWidth(m_inputs.compact, width());
    // applyWidth() ends in applyGiveWay() itself. Within the same step only the exact fit has to
    // be worked out again, as it can change with each pixel.
    if (!(next == m_layout))
        applyWidth();
    else
        applyGiveWay();
}

void TopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // White at alpha 0xEB, 235 of 255 or about 92 %, lets a little of the backdrop through. The
    // line below takes the last pixel row, 67 in a bar 68 high.
    painter.fillRect(rect(), QColor(255, 255, 255, 0xEB));
    painter.fillRect(QRect(0, height() - 1, width(), 1), colours::line());
}

void popUnder(QMenu* menu, QWidget* anchor)
{
    const bool rtl = menu->layoutDirection() == Qt::RightToLeft;
    // With an anchor 100 wide at screen position 500 and a menu 180 wide, left to right opens at
    // 500, and right to left at 500 + 100 - 180 = 420, so the right edges meet. The size hint
    // stands in for the width, which is not settled before the menu is shown.
    QPoint at = anchor->mapToGlobal(QPoint(rtl ? anchor->width() : 0, anchor->height() + 4));
    if (rtl)
        at.rx() -= menu->sizeHint().width();
    menu->popup(at);
}

void TopBar::showLanguageMenu()
{
    // At most one menu is tracked. The old one is deleted later, from the event loop, in case one
    // of its own signals is still running.
    if (m_menu)
        m_menu->deleteLater();
    QMenu* menu = pemu::makeLanguageMenu(m_language, m_inputs.language, [this](PemuLanguage language) {
        // Copied: the app root changes the language, and with it these inputs, at once.
        const auto change = m_inputs.onLanguageChanged;
        if (change)
            change(language);
    });
    m_menu = menu;
    popUnder(menu, m_language);
}

void TopBar::showUserMenu()
{
    if (m_menu)
        m_menu->deleteLater();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("userMenu"));
    // Closing frees the menu, and the QPointer m_menu then turns null by itself, so openMenu()
    // reports none.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(layoutDirection());
    QAction* signOut = menu->addAction(authicons::icon(workspaceicons::paintLogout, palette::error(), 18), m_inputs.strings.logout());
    connect(signOut, &QAction::triggered, this, [this] { startDetached(confirmLogout()); });
    m_menu = menu;
    popUnder(menu, m_avatar);
}

// Runs up to the co_await when called, then gives control back to the event loop until the card is
// answered. The bar may be destroyed in that time, so after the await its members are reached only
// through self, once that has been checked.
QCoro::Task<void> TopBar::confirmLogout()
{
    // A second click while the card exists does nothing; the QPointer becomes null when the sheet
    // is destroyed, which allows the next question.
    if (m_logoutDialog)
        co_return;
    const QPointer<TopBar> self(this);
    BottomSheet* dialog = makeLogoutConfirmation(m_inputs.strings, this);
    m_logoutDialog = dialog;
    dialog->open();
    // Kept as a local, so the task lives in the coroutine's frame for as long as the wait lasts.
    QCoro::Task<std::optional<QVariant>> answer = dialog->result();
    const std::optional<QVariant> confirmed = co_await answer;
    // Only the presence of an answer is tested, not its value: the confirm button is what finishes
    // the sheet with one.
    if (!self || !confirmed)
        co_return;
    // Not awaited: the gate replaces the workspace at once, and this bar with it.
    const auto logout = self->m_inputs.onLogout;
    if (logout)
        startDetached(logout());
}

}  // namespace pemu::workspace
