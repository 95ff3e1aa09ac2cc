/*
 * Edits the lines of a purchase: a quick entry finds products and appends them, and a list of rows
 * shows the lines with their quantity, cost and subtotal. The data lives in a shared
 * PurchaseComposerState, and row i in m_rows always stands for `m_state.items[i]`, so an item is
 * added to the state before its row and erased before the rows are refilled. Rows hold no line of
 * their own; they signal edits with themselves as argument, and the section looks up their
 * position. Scanned codes wait in m_keptScans until the section is visible and uncovered, then go
 * through the search field and the same append path as a click.
 */
#include "features/purchases/widgets/PurchaseItemsSection.h"

#include "core/localization/PemuStrings.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/DoublePressGuard.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/ScanWatch.h"
#include "core/widgets/TabOrder.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/CatalogValues.h"
#include "features/catalog/widgets/CatalogIcons.h"
#include "features/purchases/PurchaseComposerState.h"
#include "features/purchases/PurchaseLine.h"
#include "features/purchases/widgets/ComposerParts.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pemu {

using composer::ComposerField;
using composer::plainLabel;

namespace {

// The limit belongs to the wide layout: 640 gives one row, 639 gives two.
constexpr int kWideEntry = 640;
// The match list grows with its content up to this height and scrolls beyond it.
constexpr int kMatchesHeight = 230;

QToolButton* iconButton(icons::Painter glyph, const QColor& colour, const QString& tip, QWidget* parent)
{
    return icons::iconButton(glyph, colour, tip, parent);
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E2EAF0;"));
    return line;
}

// Changes only the text colour in the label's own palette, so its font and the rest of its colours
// stay.
void setMuted(QLabel* label)
{
    QPalette grey = label->palette();
    grey.setColor(QPalette::WindowText, palette::mutedInk());
    label->setPalette(grey);
}

// JSON strings are kept as UTF-8, which is what `toStdString()` produces; Arabic and Kurdish text
// survives the trip.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

// One match of the quick entry: an add glyph, the record's name and below it its details.
QPushButton* matchButton(const Json& record, Qt::LayoutDirection direction, QWidget* parent)
{
    const QString name = purchases::recordName(record);
    const QString details = purchases::recordDetails(record);
    auto* button = new QPushButton(parent);
    button->setAccessibleName(name);
    // In a QDialog, Enter pressed in a field also triggers an auto-default button; matches must
    // not be picked that way.
    button->setAutoDefault(false);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-bottom: 1px solid #E2EAF0; border-radius: 0; "
                                         "text-align: left; } QPushButton:focus { background-color: rgba(0, 74, 173, 20); }"));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(8, 7, 8, 7);
    row->setSpacing(10);
    auto* glyph = new QLabel(button);
    glyph->setPixmap(icons::icon(catalogicons::paintAdd, palette::primary(), 18).pixmap(18, 18));
    row->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = plainLabel(bidi::inDirection(bidi::isolated(name), direction), button);
    title->setFont(palette::sized(13, QFont::DemiBold));
    texts->addWidget(title);
    if (!details.isEmpty()) {
        auto* more = plainLabel(bidi::inDirection(bidi::isolated(details), direction), button);
        more->setFont(palette::sized(11, QFont::Medium));
        setMuted(more);
        texts->addWidget(more);
    }
    row->addLayout(texts, 1);
    // The labels lie on top of the button, so without this they would be the ones under the mouse;
    // now hover and presses reach the button.
    for (QLabel* label : button->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button works out its size from its own text and icon, and here it has neither, so the
    // height is taken from the layout inside it.
    button->setMinimumHeight(row->sizeHint().height());
    return button;
}

}  // namespace

// A view of one line that does not know its position or its data. `showLine()` fills it, and its
// signals carry the row itself, so the section can find the current index even after other rows
// were removed.
PurchaseLineRow::PurchaseLineRow(PemuLanguage language, QWidget* parent) : QWidget(parent)
{
    const PemuStrings strings(language);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(10);
    auto* glyph = new QLabel(this);
    glyph->setPixmap(icons::icon(catalogicons::paintInventory, palette::primary(), 22).pixmap(22, 22));
    glyph->setFixedSize(28, 28);
    row->addWidget(glyph, 0, Qt::AlignTop);

    auto* body = new QVBoxLayout;
    body->setSpacing(6);
    m_title = plainLabel(QString(), this);
    m_title->setFont(palette::sized(14, QFont::DemiBold));
    body->addWidget(m_title);
    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(8);
    m_quantity = new ComposerField(strings.purchaseQty(), QString(), true, this);
    m_quantity->setMaximumWidth(120);
    m_cost = new ComposerField(strings.purchaseCost(), QString(), true, this);
    m_cost->setMaximumWidth(170);
    m_currency = plainLabel(QString(), this);
    setMuted(m_currency);
    // Level with the middle of the fields, whose labels stand above them.
    m_currency->setContentsMargins(0, 0, 0, 11);
    amounts->addWidget(m_quantity);
    amounts->addWidget(m_cost);
    amounts->addWidget(m_currency, 0, Qt::AlignBottom);
    amounts->addStretch(1);
    body->addLayout(amounts);
    row->addLayout(body, 1);

    // The tool tips given here are read again by `showLine()` as the first half of the accessible
    // names.
    m_edit = iconButton(icons::paintTune, palette::ink(), strings.purchaseLineDiscount(), this);
    m_delete = iconButton(catalogicons::paintDelete, palette::error(), strings.purchaseDeleteLine(), this);
    row->addWidget(m_edit, 0, Qt::AlignVCenter);
    row->addWidget(m_delete, 0, Qt::AlignVCenter);

    // `textEdited` comes from the user's typing only and not from `setText()`, so filling a row in
    // `showLine()` does not report an edit back to the section.
    connect(m_quantity->edit(), &QLineEdit::textEdited, this, [this](const QString& text) { Q_EMIT quantityEdited(this, text); });
    connect(m_cost->edit(), &QLineEdit::textEdited, this, [this](const QString& text) { Q_EMIT costEdited(this, text); });
    connect(m_edit, &QToolButton::clicked, this, [this] { Q_EMIT editRequested(this); });
    connect(m_delete, &QToolButton::clicked, this, [this] { Q_EMIT removeRequested(this); });
}

// Safe to call on each keystroke with the row's own texts: typing "12" leads through the section
// back to here with "12", nothing differs and the cursor stays put.
void PurchaseLineRow::showLine(const QString& title, const QString& quantity, const QString& cost, const QString& currency)
{
    // The raw title is kept beside the label, because the label's text carries direction marks.
    // The section hands `title()` back to this method, and marks read from the label would be
    // wrapped again each time.
    m_titleText = title;
    // A Latin name in an Arabic row (and the other way round) keeps to the row's start edge.
    m_title->setText(bidi::inDirection(bidi::isolated(title), layoutDirection()));
    // Only texts that differ are set, so typing keeps its cursor.
    if (m_quantity->text() != quantity)
        m_quantity->edit()->setText(quantity);
    if (m_cost->text() != cost)
        m_cost->edit()->setText(cost);
    m_currency->setText(currency);
    // What each button does, then the line it does it to.
    m_edit->setAccessibleName(m_edit->toolTip() + QStringLiteral(": ") + title);
    m_delete->setAccessibleName(m_delete->toolTip() + QStringLiteral(": ") + title);
}

// The title as it was given, without the direction marks of the label.
QString PurchaseLineRow::title() const
{
    return m_titleText;
}

// Keeps a reference to `state`, which must therefore outlive the section. The last two calls come
// after all widgets exist: `reloadRows()` makes rows for lines the state already has, as when an
// invoice is being edited, and `refreshMatches()` sets the entry's starting look.
PurchaseItemsSection::PurchaseItemsSection(PurchaseComposerState& state, PemuLanguage language, QWidget* parent)
    : QWidget(parent), m_state(state), m_language(language)
{
    const PemuStrings strings(language);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    m_heading = new composer::SectionTitle(composer::paintListAlt, this);
    header->addWidget(m_heading, 1);
    m_manual = iconButton(catalogicons::paintAdd, palette::primary(), strings.purchaseAddManualItem(), this);
    header->addWidget(m_manual, 0, Qt::AlignTop);
    layout->addLayout(header);

    buildEntry(layout);

    m_placeholder = new QWidget(this);
    auto* empty = new QVBoxLayout(m_placeholder);
    empty->setContentsMargins(0, 18, 0, 18);
    auto* emptyGlyph = new QLabel(m_placeholder);
    emptyGlyph->setPixmap(icons::icon(composer::paintListAlt, palette::mutedInk(), 36).pixmap(36, 36));
    emptyGlyph->setAlignment(Qt::AlignCenter);
    auto* emptyText = plainLabel(strings.purchaseNoItems(), m_placeholder);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    setMuted(emptyText);
    empty->addWidget(emptyGlyph);
    empty->addWidget(emptyText);
    layout->addWidget(m_placeholder);

    m_rowList = new QVBoxLayout;
    m_rowList->setSpacing(0);
    layout->addLayout(m_rowList);

    layout->addWidget(divider(this));
    auto* subtotal = new QHBoxLayout;
    m_subtotalLabel = plainLabel(strings.purchaseItemsSubtotal(), this);
    m_subtotalLabel->setFont(palette::sized(14, QFont::DemiBold));
    m_subtotal = plainLabel(QString(), this);
    m_subtotal->setFont(palette::sized(15, QFont::Bold));
    // An amount and its currency keep their left-to-right order on a right-to-left page.
    m_subtotal->setLayoutDirection(Qt::LeftToRight);
    subtotal->addWidget(m_subtotalLabel, 1);
    subtotal->addWidget(m_subtotal);
    layout->addLayout(subtotal);

    connect(m_manual, &QToolButton::clicked, this, &PurchaseItemsSection::manualRequested);
    reloadRows();
    refreshMatches();
}

// Builds the search field, quantity, cost and add button with the match list under them. The
// fields start from the state, and from then on each change of text is written back to it, so
// `m_state.matches()` and the append work from the state alone.
void PurchaseItemsSection::buildEntry(QVBoxLayout* layout)
{
    const PemuStrings strings(m_language);
    auto* entryHeader = new QHBoxLayout;
    auto* entryTitle = plainLabel(strings.purchaseQuickEntry(), this);
    entryTitle->setFont(palette::sized(13, QFont::Bold));
    entryHeader->addWidget(entryTitle, 1);
    m_photoSpinner = new CircularSpinner(16, this);
    m_photoSpinner->hide();
    entryHeader->addWidget(m_photoSpinner);
    m_photo = new QPushButton(icons::icon(composer::paintCamera, palette::primary(), 18), strings.purchasePhotoCamera(), this);
    m_photo->setAccessibleName(strings.purchasePhotoCamera());
    m_photo->setFlat(true);
    entryHeader->addWidget(m_photo);
    layout->addLayout(entryHeader);

    m_search = new ComposerField(strings.purchaseSearchItem(), QString(), false, this);
    m_search->edit()->setPlaceholderText(strings.purchaseSearchHint());
    m_search->edit()->addAction(icons::icon(catalogicons::paintSearch, palette::mutedInk(), 18), QLineEdit::LeadingPosition);
    m_entryQuantity = new ComposerField(strings.purchaseQty(), m_state.entryQuantity, true, this);
    m_entryQuantity->setFixedWidth(86);
    m_entryCost = new ComposerField(strings.purchaseCost() + QStringLiteral(" (") + m_state.currency + QStringLiteral(")"),
                                    m_state.entryCost, true, this);
    m_entryCost->setFixedWidth(126);
    m_addItem = new QPushButton(icons::icon(catalogicons::paintAdd, palette::surface(), 18), strings.purchaseAddItem(), this);
    m_addItem->setProperty("buttonStyle", QStringLiteral("filled"));
    m_addItem->setAccessibleName(strings.purchaseAddItem());
    // As with the matches: in a QDialog, Enter in the search field could otherwise press this
    // button on top of the field's own `returnPressed`.
    m_addItem->setAutoDefault(false);
    m_entryGrid = new QGridLayout;
    m_entryGrid->setHorizontalSpacing(10);
    m_entryGrid->setVerticalSpacing(9);
    layout->addLayout(m_entryGrid);
    // The section has no final width yet; `resizeEvent()` places the fields again if the width
    // turns out to be on the other side of the limit.
    placeEntry();

    m_noMatch = plainLabel(strings.purchaseNoMatch(), this);
    m_noMatch->setWordWrap(true);
    setMuted(m_noMatch);
    layout->addWidget(m_noMatch);

    m_matchScroll = new QScrollArea(this);
    m_matchScroll->setWidgetResizable(true);
    m_matchScroll->setFrameShape(QFrame::NoFrame);
    m_matchScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_matchScroll->setMaximumHeight(kMatchesHeight);
    auto* matches = new QWidget(m_matchScroll);
    m_matchList = new QVBoxLayout(matches);
    m_matchList->setContentsMargins(0, 0, 0, 0);
    m_matchList->setSpacing(0);
    m_matchScroll->setWidget(matches);
    layout->addWidget(m_matchScroll);

    // `textChanged` also fires for text set by code, unlike `textEdited`, so a scanned code put
    // into the field updates the search too. Code that must not trigger this blocks the field's
    // signals.
    connect(m_search->edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.search = text;
        refreshMatches();
    });
    // Enter (also the one a barcode scanner types after a code) adds the first match.
    connect(m_search->edit(), &QLineEdit::returnPressed, this, [this] {
        if (!m_state.matches().empty())
            appendMatch(0);
    });
    connect(m_entryQuantity->edit(), &QLineEdit::textChanged, this, [this](const QString& text) { m_state.entryQuantity = text; });
    connect(m_entryCost->edit(), &QLineEdit::textChanged, this, [this](const QString& text) { m_state.entryCost = text; });
    // The button takes the first match, as Enter does; to take another one the user clicks it in
    // the list.
    connect(m_addItem, &QPushButton::clicked, this, [this] {
        if (!m_state.matches().empty())
            appendMatch(0);
    });
    connect(m_photo, &QPushButton::clicked, this, &PurchaseItemsSection::photoRequested);
    // A dialog that closes over the page moves the focus, which makes this a good moment to try
    // the waiting scans again. The try is put off to the next pass of the event loop, when the
    // closing is done, and is dropped if the section is deleted before that.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (!m_keptScans.empty())
            QTimer::singleShot(0, this, &PurchaseItemsSection::takeKeptScans);
    });
}

// Registers the search field as the target for scans on `page`. Call it after construction, since
// it needs m_search.
void PurchaseItemsSection::takeScansOn(QWidget* page)
{
    // A scanner's code aimed anywhere on the page (the supplier list, a line's field) or at a
    // dialog card over it (the manual item, a line) is the search field's: it types nothing
    // there and presses none of its buttons.
    ScanWatch::addTarget({.field = m_search->edit(),
                          .page = page,
                          .taking = [] { return true; },
                          .take =
                              [this](ScannedCodes codes) {
                                  // Each scan is queued first and then tried, so one that arrives
                                  // while a dialog covers the section is kept and not lost.
                                  m_keptScans.push_back(std::move(codes));
                                  takeKeptScans();
                              },
                          .names =
                              [this](const QString& code) {
                                  // Looks the code up in the products directly and leaves
                                  // m_state.search alone, so asking does not disturb what the user
                                  // has typed.
                                  return !purchases::productMatches(m_state.inputs.products, code, 1).empty();
                              }});
}

// Handles the waiting scans in the order they came, each one as if it had been typed and confirmed
// with Enter. It does nothing while the section is hidden or covered, and the scans stay queued
// for a later call.
void PurchaseItemsSection::takeKeptScans()
{
    if (m_keptScans.empty() || !isVisible() || ScanWatch::isCovered(this))
        return;
    // The queue is emptied before the work starts. Setting the focus below fires `focusChanged`,
    // whose handler then finds nothing waiting, and a scan arriving meanwhile lands in the fresh
    // queue.
    for (const ScannedCodes& codes : std::exchange(m_keptScans, {})) {
        // The longest of the scan's codes that matches: text typed before it is no part of it.
        QString code = codes.shown;
        for (const QString& candidate : codes.candidates) {
            // `matches()` reads m_state.search, so each candidate is tried by writing it there. If
            // none matches, `code` remains the shown text and the user sees what was scanned.
            m_state.search = candidate;
            if (!m_state.matches().empty()) {
                code = candidate;
                break;
            }
        }
        m_search->edit()->setText(code);
        // `setText()` signals nothing when the field already holds this text, and m_state.search
        // would then keep the last candidate tried. Setting it and refreshing here makes the
        // outcome the same in both cases.
        m_state.search = code;
        refreshMatches();
        m_search->edit()->setFocus();
        if (!m_state.matches().empty())
            appendMatch(0);
    }
}

// One row of all four from 640 wide; below that the search field stands above the others.
void PurchaseItemsSection::placeEntry()
{
    const bool wide = width() >= kWideEntry;
    // Resizing that does not cross the limit changes nothing. m_entryPlaced lets the very first
    // call through, when m_wideEntry does not describe a real layout yet.
    if (m_entryPlaced && wide == m_wideEntry)
        return;
    m_entryPlaced = true;
    m_wideEntry = wide;
    for (QWidget* part : {static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_entryQuantity),
                          static_cast<QWidget*>(m_entryCost), static_cast<QWidget*>(m_addItem)})
        m_entryGrid->removeWidget(part);
    // Column stretches stay in the grid after its widgets are removed: without the reset, column 0
    // would still stretch after going from wide to narrow.
    for (int column = 0; column < 4; ++column)
        m_entryGrid->setColumnStretch(column, 0);
    if (wide) {
        m_entryGrid->addWidget(m_search, 0, 0);
        m_entryGrid->addWidget(m_entryQuantity, 0, 1);
        m_entryGrid->addWidget(m_entryCost, 0, 2);
        // Aligned to the bottom because the fields carry a label above their input, and the button
        // should stand level with the input.
        m_entryGrid->addWidget(m_addItem, 0, 3, Qt::AlignBottom);
        m_entryGrid->setColumnStretch(0, 1);
    } else {
        // The search field spans all four columns; the other three parts share the second row.
        m_entryGrid->addWidget(m_search, 0, 0, 1, 4);
        m_entryGrid->addWidget(m_entryQuantity, 1, 0);
        m_entryGrid->addWidget(m_entryCost, 1, 1);
        m_entryGrid->addWidget(m_addItem, 1, 2, Qt::AlignBottom);
        // The empty fourth column takes the spare width, so quantity, cost and button stay
        // together at the start edge.
        m_entryGrid->setColumnStretch(3, 1);
    }
}

void PurchaseItemsSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeEntry();
}

QLineEdit* PurchaseItemsSection::searchEdit() const
{
    return m_search->edit();
}

// The spinner takes the place of the camera glyph, and the disabled button prevents a second
// import from here.
void PurchaseItemsSection::setImporting(bool importing)
{
    m_photo->setEnabled(!importing);
    m_photo->setIcon(importing ? QIcon() : icons::icon(composer::paintCamera, palette::primary(), 18));
    m_photoSpinner->setVisible(importing);
}

// The one way a catalog match becomes a line, used by Enter, the add button, a click on a match
// and a scan. The order matters: the state gets the record first, since `appendRow()` fills the
// new row from `m_state.items`, and the matches and totals are refreshed before `itemsChanged`
// tells the others.
void PurchaseItemsSection::appendMatch(int match)
{
    const std::vector<const Json*> found = m_state.matches();
    // The index is checked against the matches of this moment, not those the button was made for.
    // The negative case is tested first, because -1 cast to `std::size_t` would be a huge number.
    if (match < 0 || std::size_t(match) >= found.size())
        return;
    m_state.appendCatalogRecord(*found[std::size_t(match)]);
    appendRow();
    {
        // Keeps the field's handler quiet while it is cleared, so the match list is not rebuilt
        // here but once, by the call below.
        const QSignalBlocker quiet(m_search->edit());
        m_search->edit()->clear();
    }
    // The quantity shows what the state holds after the append. Clearing the cost does signal, so
    // the typed cost leaves the state as well and does not carry over to the next item.
    m_entryQuantity->edit()->setText(m_state.entryQuantity);
    m_entryCost->edit()->clear();
    refreshMatches();
    refresh();
    Q_EMIT itemsChanged();
    // Back to the search field once the new row is laid out, so the next code can be scanned.
    QTimer::singleShot(0, this, [guard = QPointer<QLineEdit>(m_search->edit())] {
        if (guard && guard->isVisible())
            guard->setFocus();
    });
}

// Brings the rows in line with the state after lines were changed from outside, as after an
// import. Existing rows are reused: with 5 rows and 3 items the last two go and the first three
// are refilled; with 1 row and 3 items two are added.
void PurchaseItemsSection::reloadRows()
{
    while (m_rows.size() > qsizetype(m_state.items.size())) {
        PurchaseLineRow* row = m_rows.takeLast();
        delete row;
    }
    while (m_rows.size() < qsizetype(m_state.items.size()))
        appendRow();
    // The kept rows are filled too, since they may stand for different lines now.
    for (int i = 0; i < m_rows.size(); ++i)
        fillRow(i);
    refresh();
}

// An index out of range fills no row, but the count and the subtotal are still brought up to date.
void PurchaseItemsSection::reloadRow(int index)
{
    if (index >= 0 && index < m_rows.size())
        fillRow(index);
    refresh();
}

// Adds one row at the end and fills it, so the state must already hold the item for it. The
// handlers look up the row's index when they run and do not capture it, because removing an
// earlier line moves the later ones up.
void PurchaseItemsSection::appendRow()
{
    auto* row = new PurchaseLineRow(m_language, this);
    m_rowList->addWidget(row);
    // Shown now, not on the next pass of the event loop: a scanner's next Enter may come first.
    row->setVisible(true);
    m_rows.append(row);
    // Tab reaches a new row after the rows before it, not after the page's last button.
    orderTabsByLayout(this);
    fillRow(int(m_rows.size()) - 1);
    connect(row, &PurchaseLineRow::quantityEdited, this, [this](PurchaseLineRow* edited, const QString& text) {
        const int index = indexOf(edited);
        // A row that has already been taken out of m_rows gives -1, and its late signal must not
        // reach another line.
        if (index < 0)
            return;
        // A typed quantity counts as the paid quantity too. Both are stored as the text typed, so
        // an unfinished "2." is kept as it stands.
        m_state.items[std::size_t(index)]["quantity"] = utf8(text);
        m_state.items[std::size_t(index)]["paid_quantity"] = utf8(text);
        refresh();
        Q_EMIT itemsChanged();
    });
    connect(row, &PurchaseLineRow::costEdited, this, [this](PurchaseLineRow* edited, const QString& text) {
        const int index = indexOf(edited);
        if (index < 0)
            return;
        m_state.items[std::size_t(index)]["cost"] = utf8(text);
        refresh();
        Q_EMIT itemsChanged();
    });
    connect(row, &PurchaseLineRow::editRequested, this, [this](PurchaseLineRow* edited) {
        const int index = indexOf(edited);
        if (index >= 0)
            Q_EMIT editRequested(index);
    });
    connect(row, &PurchaseLineRow::removeRequested, this, &PurchaseItemsSection::removeRow);
}

// Reads one line from the state into its row; the index must be valid for both. A line named
// "Rice" with the unit "kg" is titled "Rice kg", and one without a unit shows the name alone.
void PurchaseItemsSection::fillRow(int index)
{
    const Json& line = m_state.items[std::size_t(index)];
    const QString name = purchases::textOf(memberOf(line, "name"), QStringLiteral("—"));
    const QString unit = purchases::textOf(memberOf(line, "unit"));
    m_rows[index]->showLine(unit.isEmpty() ? name : name + QLatin1Char(' ') + unit,
                            purchases::textOf(memberOf(line, "quantity")), purchases::textOf(memberOf(line, "cost")),
                            m_state.currency);
}

// Gives -1 for a row that is no longer in the list; callers test for that before using it as an
// index.
int PurchaseItemsSection::indexOf(PurchaseLineRow* row) const
{
    return int(m_rows.indexOf(row));
}

// Example with lines A, B and C: removing A leaves B and C in the state, the third row goes, and
// the first two rows are refilled with B and C. Removing the last line refills nothing.
void PurchaseItemsSection::removeRow(PurchaseLineRow* row)
{
    const int index = indexOf(row);
    if (index < 0)
        return;
    m_state.items.erase(std::size_t(index));
    // The rows stand for positions: the last row goes, and the rows from `index` on show the
    // lines that moved up, so every field shows its own line's values.
    const bool hadFocus = row->isAncestorOf(QApplication::focusWidget());
    PurchaseLineRow* last = m_rows.takeLast();
    last->hide();
    // Not deleted on the spot, because this runs inside a click on a row's button and the last row
    // may be that very row. Hiding it first takes it off the page at once.
    last->deleteLater();
    for (int i = index; i < m_rows.size(); ++i) {
        fillRow(i);
        // It shows the next line now: the rest of a burst of presses on it is not meant for that.
        DoublePressGuard::surfaceAppeared(m_rows[i]);
    }
    // The row that was pressed is gone or shows another line now, so the keyboard goes back to the
    // search field. Whether it had the focus was read before `hide()`, which moves the focus on.
    if (hadFocus)
        searchEdit()->setFocus();
    refresh();
    Q_EMIT itemsChanged();
}

// Brings the heading, the cost label, the placeholder and the subtotal in line with the state. It
// runs after each keystroke in a row, so it leaves the fields' texts alone; to show changed line
// values use `reloadRow()` or `reloadRows()`.
void PurchaseItemsSection::refresh()
{
    const PemuStrings strings(m_language);
    // Counts the lines, not the quantities: two lines of 10 pieces each show 2.
    m_heading->setTexts(strings.purchaseInvoiceItems(),
                        QString::number(m_state.items.size()) + QLatin1Char(' ') + strings.purchaseItemsWord());
    m_entryCost->setLabel(strings.purchaseCost() + QStringLiteral(" (") + m_state.currency + QStringLiteral(")"));
    // Each row gets its own title and field texts back, so only the currency can change here.
    for (PurchaseLineRow* row : m_rows) {
        // The currency of the row follows the invoice's.
        row->showLine(row->title(), row->quantityField()->text(), row->costField()->text(), m_state.currency);
    }
    m_placeholder->setVisible(m_state.items.empty());
    m_subtotal->setText(purchases::moneyText(m_state.subtotal(), m_state.currency));
}

// Rebuilds the match list from m_state.search. The add button is enabled exactly when there is a
// first match for it to take.
void PurchaseItemsSection::refreshMatches()
{
    const std::vector<const Json*> found = m_state.matches();
    m_addItem->setEnabled(!found.empty());
    // The hint waits for two characters without the surrounding spaces: " a " shows none, "ab"
    // does if nothing is found.
    m_noMatch->setVisible(found.empty() && m_state.search.trimmed().size() >= 2);

    // A match may be the button whose click is running now: it goes once that is over.
    for (QPushButton* old : std::as_const(m_matchButtons)) {
        // A hidden widget takes no room in a layout, so the old buttons do not count in the height
        // measured below even though they are deleted later.
        old->hide();
        old->deleteLater();
    }
    m_matchButtons.clear();
    for (std::size_t i = 0; i < found.size(); ++i) {
        auto* button = matchButton(*found[i], layoutDirection(), m_matchScroll->widget());
        // The button remembers its position, not the record, so no pointer into the products is
        // held between calls; `appendMatch()` looks the record up again.
        connect(button, &QPushButton::clicked, this, [this, i] { appendMatch(int(i)); });
        m_matchList->addWidget(button);
        // Shown at once, because a widget not yet shown would be left out of the layout's size
        // hint below.
        button->setVisible(true);
        m_matchButtons.append(button);
    }
    orderTabsByLayout(this);
    m_matchScroll->setVisible(!found.empty());
    // If the buttons need 120, the list is 122 high; if they need 400, it stops at 230 and
    // scrolls.
    if (!found.empty())
        m_matchScroll->setFixedHeight(std::min(kMatchesHeight, m_matchList->sizeHint().height() + 2));
}

QString PurchaseItemsSection::subtotalText() const
{
    return m_subtotal->text();
}

// `isVisibleTo(this)` tells whether the hint would show with the section on screen, so the answer
// is right even while the section itself is hidden.
QString PurchaseItemsSection::noMatchText() const
{
    return m_noMatch->isVisibleTo(this) ? m_noMatch->text() : QString();
}

bool PurchaseItemsSection::placeholderShown() const
{
    return m_placeholder->isVisibleTo(this);
}

QString PurchaseItemsSection::subtitle() const
{
    return m_heading->subtitle();
}

}  // namespace pemu
