#include "features/settings/widgets/RetailSettingsScreen.h"

#include "core/auth/AuthIcons.h"
#include "core/util/DetachedTask.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/WidgetPalette.h"
#include "features/settings/widgets/SettingsIcons.h"
#include "features/settings/widgets/SettingsPanels.h"
#include "features/workspace/WorkspaceIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace pemu {

namespace {

// The widest the column of panels grows on a wide window.
constexpr int kColumnWidth = 880;
// Wheel travel upwards at the top of the list that counts as pulling it down (three notches).
constexpr int kPullDistance = 360;

const QColor kErrorInk(0xB3, 0x48, 0x51);
const QColor kErrorGround(0xFF, 0xF0, 0xEF);
const QColor kSuccessInk(0x19, 0x83, 0x6D);
const QColor kSuccessGround(0xEA, 0xF6, 0xF1);

icons::Painter groupIcon(SettingsGroup group)
{
    switch (group) {
    case SettingsGroup::currency:
        return settingsicons::paintCurrencyExchange;
    case SettingsGroup::cashier:
        return workspaceicons::paintPointOfSale;
    case SettingsGroup::print:
        return icons::paintPrinter;
    case SettingsGroup::app:
        break;
    }
    return icons::paintTune;
}

QString groupLabel(SettingsGroup group, const PemuStrings& s)
{
    switch (group) {
    case SettingsGroup::currency:
        return s.settingsCurrencies();
    case SettingsGroup::cashier:
        return s.settingsCashierPolicies();
    case SettingsGroup::print:
        return s.settingsInvoicesAndPrinting();
    case SettingsGroup::app:
        break;
    }
    return s.settingsAppPreferences();
}

}  // namespace

RetailSettingsScreen::RetailSettingsScreen(RetailSettingsInputs inputs, QWidget* parent)
    : QWidget(parent), m_controller(new RetailSettingsController(std::move(inputs), this))
{
    setObjectName(QStringLiteral("settingsScreen"));
    m_pages = new QStackedLayout(this);

    auto* progress = new QWidget(this);
    auto* centred = new QVBoxLayout(progress);
    m_spinner = new CircularSpinner(32, progress);
    centred->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_pages->addWidget(progress);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("settingsList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->installEventFilter(this);
    auto* page = new QWidget(m_scroll);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(16, 16, 16, 24);
    auto* columnBox = new QWidget(page);
    columnBox->setMaximumWidth(kColumnWidth);
    auto* column = new QVBoxLayout(columnBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    outer->addStretch(1);
    outer->addWidget(columnBox, 100);
    outer->addStretch(1);
    page = columnBox;  // the pieces below belong to the column

    column->addWidget(buildHeader());
    column->addWidget(buildChips());
    m_error = new SettingsNoticeBox(kErrorInk, kErrorGround, page);
    m_success = new SettingsNoticeBox(kSuccessInk, kSuccessGround, page);
    column->addWidget(m_error);
    column->addWidget(m_success);
    m_currencyPanel = new CurrencyPanel(m_controller, page);
    m_cashierPanel = new CashierPanel(m_controller, page);
    m_printPanel = new PrintPanel(m_controller, page);
    m_appPanel = new AppPanel(m_controller, page);
    for (QWidget* panel : std::initializer_list<QWidget*>{m_currencyPanel, m_cashierPanel, m_printPanel, m_appPanel})
        column->addWidget(panel);

    auto* saveRow = new QHBoxLayout;
    saveRow->setSpacing(12);
    // A failure grows the row downwards only: Save stays where the user pressed it.
    m_saveError = new SettingsNoticeBox(kErrorInk, kErrorGround, page);
    m_saveError->setObjectName(QStringLiteral("settingsSaveError"));
    m_saveError->hide();
    saveRow->addWidget(m_saveError, 100, Qt::AlignTop);
    saveRow->addStretch(1);
    m_savingSpinner = new CircularSpinner(18, page);
    m_save = new QPushButton(page);
    m_save->setObjectName(QStringLiteral("settingsSave"));
    m_save->setProperty("buttonStyle", QStringLiteral("filled"));
    m_save->setIcon(icons::icon(settingsicons::paintSave, palette::surface(), 18));
    saveRow->addWidget(m_savingSpinner, 0, Qt::AlignTop);
    saveRow->addWidget(m_save, 0, Qt::AlignTop);
    column->addLayout(saveRow);
    column->addStretch(1);
    m_scroll->setWidget(columnBox->parentWidget());
    m_pages->addWidget(m_scroll);

    connect(m_save, &QPushButton::clicked, this, [this] { startDetached(m_controller->_save(), "settings", "save"); });
    connect(m_controller, &RetailSettingsController::changed, this, &RetailSettingsScreen::redraw);
    // The notice at the top of the list stands out of sight when the page is scrolled down to
    // its save button, and growing there it would push Save down: a failed save is said beside
    // Save instead, until the error is cleared.
    connect(m_controller, &RetailSettingsController::saveFailed, this, [this] {
        m_errorFromSave = true;
        m_followSaveError = true;
    });
    // The notice may wrap below Save's edge of the view: the view follows it as the list is laid
    // out again, until the user scrolls.
    m_saveError->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &RetailSettingsScreen::keepSaveErrorInView);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_followSaveError = false; });
    redraw();
}

RetailSettingsScreen::~RetailSettingsScreen()
{
    m_controller->close();
}

QWidget* RetailSettingsScreen::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new QLabel(header);
    icon->setPixmap(icons::icon(workspaceicons::paintSettings, palette::primary(), 30).pixmap(30, 30));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel(header);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(palette::sized(22, QFont::Bold));
    m_subtitle = new QLabel(header);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    PemuTheme::applyTextStyle(m_subtitle, PemuTextRole::bodyMedium);
    QPalette grey = m_subtitle->palette();
    grey.setColor(QPalette::WindowText, palette::mutedInk());
    m_subtitle->setPalette(grey);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    m_refresh = new QToolButton(header);
    m_refresh->setObjectName(QStringLiteral("settingsRefresh"));
    m_refresh->setAutoRaise(true);
    m_refresh->setIcon(icons::icon(authicons::paintSync, palette::primary(), 22));
    m_refresh->setIconSize(QSize(22, 22));
    connect(m_refresh, &QToolButton::clicked, this, [this] { startDetached(m_controller->_load(), "settings", "refresh"); });
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(titles, 1);
    row->addWidget(m_refresh, 0, Qt::AlignTop);
    return header;
}

QWidget* RetailSettingsScreen::buildChips()
{
    auto* strip = new QScrollArea;
    m_chipStrip = strip;
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    strip->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QToolButton#settingsChip { border: 1px solid %1; border-radius: 16px; padding: 6px 12px;"
        " background: white; color: %2; }"
        "QToolButton#settingsChip:checked { background: #E3ECF8; border-color: %3; color: %3; font-weight: 600; }"
        // A thicker ring, as a checked chip's border is already the focus colour.
        "QToolButton#settingsChip:focus { border: 2px solid %3; padding: 5px 11px; }")
                             .arg(palette::outline().name(), palette::ink().name(), palette::primary().name()));
    auto* chips = new QWidget(strip);
    chips->setObjectName(QStringLiteral("settingsChips"));
    chips->setStyleSheet(QStringLiteral("#settingsChips { background: transparent; }"));
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 2, 0, 6);
    row->setSpacing(8);
    for (SettingsGroup group : kSettingsGroups) {
        auto* chip = new QToolButton(chips);
        chip->setObjectName(QStringLiteral("settingsChip"));
        chip->setCheckable(true);
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setIcon(icons::icon(groupIcon(group), palette::primary(), 18));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QToolButton::clicked, this, [this, group] { m_controller->selectGroup(group); });
        row->addWidget(chip);
        m_chips.push_back(chip);
    }
    row->addStretch(1);
    strip->setWidget(chips);
    return strip;
}

void RetailSettingsScreen::setInputs(RetailSettingsInputs inputs)
{
    m_controller->setInputs(std::move(inputs));
}

void RetailSettingsScreen::applyLanguage(PemuLanguage language)
{
    RetailSettingsInputs inputs = m_controller->inputs();
    if (inputs.language == language)
        return;
    inputs.language = language;
    m_controller->setInputs(std::move(inputs));
}

bool RetailSettingsScreen::showsProgressOnly() const
{
    return m_pages->currentIndex() == 0;
}

void RetailSettingsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_controller->start();
    // The list waits behind the progress circle: its style is worked out while the request is
    // out, not after the answer.
    if (showsProgressOnly())
        m_scroll->widget()->ensurePolished();
}

void RetailSettingsScreen::keepSaveErrorInView()
{
    if (m_followSaveError && m_saveError->isVisible())
        m_scroll->ensureWidgetVisible(m_saveError, 0, 8);
}

bool RetailSettingsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_saveError && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        keepSaveErrorInView();
    // Pulling the list down, as a mouse wheel or touchpad does it: upward travel beyond the top.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int up = wheel->angleDelta().y();
        if (m_scroll->verticalScrollBar()->value() == m_scroll->verticalScrollBar()->minimum() && up > 0) {
            m_pull += up;
            if (m_pull >= kPullDistance) {
                m_pull = 0;
                startDetached(m_controller->_load(), "settings", "pull to refresh");
            }
        } else {
            m_pull = 0;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RetailSettingsScreen::redraw()
{
    const RetailSettingsInputs& inputs = m_controller->inputs();
    const SettingsScreenState& state = m_controller->state();
    const PemuStrings s = m_controller->strings();
    setLayoutDirection(inputs.language == PemuLanguage::english ? Qt::LeftToRight : Qt::RightToLeft);

    if (!state._error)
        m_errorFromSave = m_followSaveError = false;
    const bool groupSaves = state._group != SettingsGroup::app;
    keepFocusOnSave(!state._loading && groupSaves && m_controller->canSave());
    m_pages->setCurrentIndex(state._loading ? 0 : 1);
    if (state._loading)
        return;

    m_title->setText(s.settingsTitle());
    m_subtitle->setText(s.settingsSubtitle());
    m_refresh->setToolTip(s.settingsRefresh());
    m_refresh->setAccessibleName(s.settingsRefresh());
    for (SettingsGroup group : kSettingsGroups) {
        QToolButton* chip = m_chips[std::size_t(group)];
        // "&" would mark a keyboard shortcut in a button's text.
        chip->setText(groupLabel(group, s).replace(QLatin1Char('&'), QStringLiteral("&&")));
        chip->setAccessibleName(groupLabel(group, s));
        chip->setChecked(group == state._group);
    }
    m_chipStrip->ensureWidgetVisible(m_chips[std::size_t(state._group)], 8, 0);
    const std::optional<SettingsNotice> error = m_controller->shownError();
    const bool besideSave = error.has_value() && m_errorFromSave;
    m_error->setVisible(error.has_value() && !besideSave);
    m_saveError->setVisible(besideSave);
    if (error)
        (besideSave ? m_saveError : m_error)->setText(error->text(s));
    keepSaveErrorInView();
    m_success->setVisible(state._success.has_value());
    if (state._success)
        m_success->setText(state._success->text(s));

    m_currencyPanel->setVisible(state._group == SettingsGroup::currency);
    m_cashierPanel->setVisible(state._group == SettingsGroup::cashier);
    m_printPanel->setVisible(state._group == SettingsGroup::print);
    m_appPanel->setVisible(state._group == SettingsGroup::app);
    // Every panel is kept current, so a chip shows its panel as it is at once.
    m_currencyPanel->present();
    m_cashierPanel->present();
    m_printPanel->present();
    m_appPanel->present();

    m_save->setVisible(groupSaves);
    m_save->setText(state._saving ? s.settingsSaving() : s.settingsSaveChanges());
    m_save->setIcon(state._saving ? QIcon() : icons::icon(settingsicons::paintSave, palette::surface(), 18));
    m_save->setEnabled(m_controller->canSave());
    m_savingSpinner->setVisible(groupSaves && state._saving);
    keepFocusOnSave(!state._loading && groupSaves && m_controller->canSave());
}

// Save is disabled while it saves and hidden while the reload after it runs. Qt would hand its
// focus on to the next control, the side bar's Home, where the next Return leaves the section:
// the screen keeps the focus meanwhile (no Tab stop, a key there does nothing) and gives it
// back to Save once Save can be pressed again, unless the user has gone elsewhere.
void RetailSettingsScreen::keepFocusOnSave(bool saveUsable)
{
    // The window's focus, also while another window is active.
    const QWidget* focused = window()->focusWidget();
    if (!saveUsable && focused == m_save) {
        m_holdingSaveFocus = true;
        setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!m_holdingSaveFocus || !saveUsable || !m_save->isVisible() || !m_save->isEnabled())
        return;
    m_holdingSaveFocus = false;
    if (focused == this)
        m_save->setFocus(Qt::OtherFocusReason);
}

}  // namespace pemu
