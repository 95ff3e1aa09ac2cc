/*
 * Draws a modal product form inside its window and hands back one result. The constructor turns
 * the product into texts and builds the form from them, and open() shows it and moves the focus
 * in. The two id members are shared state: the lookup boxes write straight into them, while the
 * typed texts stay in their fields until values() collects both. Save checks the fields first, and
 * Save and cancel both end in finish(), which settles the outcome once. relayout() sizes the card
 * by hand, so it must run after anything that changes the height of the form or the size of the
 * window.
 */
#include "features/catalog/widgets/ProductEditorDialog.h"

#include "core/auth/AuthIcons.h"
#include "core/theme/PemuTheme.h"
#include "core/util/NumberText.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/CatalogValues.h"
#include "features/catalog/widgets/CatalogIcons.h"
#include "features/catalog/widgets/ProductEditorParts.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace pemu {

namespace {

constexpr int kCardPadding = 24;
constexpr int kScreenMargin = 24;
// 0x52 is 82 of 255, so the black scrim covers the window at about 32 percent.
constexpr int kScrimAlpha = 0x52;

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    PemuTheme::applyTextStyle(label, PemuTextRole::inputLabel);
    return label;
}

// The card behind the form.
class EditorCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The area outside the rounded corners is left unpainted, so the scrim shows there.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 28, 28);
        painter.fillPath(shape, palette::surface());
    }
};

}  // namespace

// The parent is the anchor's window, not the anchor, so the dialog can cover the whole window. The
// anchor must not be null.
ProductEditorDialog::ProductEditorDialog(QWidget* anchor, const PemuStrings& strings, Json categories, Json suppliers,
                                         std::optional<CatalogProduct> product)
    : QWidget(anchor->window()),
      m_strings(strings),
      m_categories(std::move(categories)),
      m_suppliers(std::move(suppliers)),
      m_isNew(!product.has_value())
{
    // The dialog reads in its language, right to left for Arabic and Kurdish.
    setLayoutDirection(textDirection(strings.language()));
    // Qt must not fill the background first, or the translucent scrim would blend with that fill
    // instead of the window's content.
    setAttribute(Qt::WA_NoSystemBackground);
    // A child that was hidden explicitly stays hidden when its window is shown later, so only
    // open() brings the dialog up.
    hide();
    const ProductEditorValues values = productEditorValues(product, strings.language());
    // Both ids are set before build(), which reads them to choose the current item of each lookup
    // box.
    m_categoryId = values.categoryId;
    m_supplierId = values.supplierId;
    build(values);
    // The window's layout does not manage this child, so eventFilter() follows the window's
    // resizes instead.
    parentWidget()->installEventFilter(this);
}

ProductEditorDialog::~ProductEditorDialog()
{
    // Deleted with its window before it was closed: whoever waits gets nothing.
    m_outcome.settle(std::nullopt);
}

// Creates the title, the scrolling form and the button row. The buttons are children of the card
// rather than the form, so they stay in view while the form scrolls. m_save is created near the
// end, and relayout() takes a null m_save as the sign that building is still going on.
void ProductEditorDialog::build(const ProductEditorValues& values)
{
    m_card = new EditorCard(this);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, 18);
    cardLayout->setSpacing(14);

    m_title = new QLabel(m_isNew ? m_strings.addProduct() : m_strings.editProduct(), m_card);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(palette::sized(19, QFont::ExtraBold));
    cardLayout->addWidget(m_title);

    m_scroll = new QScrollArea(m_card);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(12);
    m_scroll->setWidget(form);
    cardLayout->addWidget(m_scroll, 1);

    using Kind = EditorFieldKind;
    m_name = new EditorField(m_strings.productName(), values.name, Kind::text, true, form);
    m_code = new EditorField(m_strings.productCode(), values.code, Kind::text, true, form);
    m_barcode = new EditorField(m_strings.barcode(), values.barcode, Kind::text, false, form);
    m_baseUnit = new EditorField(m_strings.baseUnit(), values.baseUnit, Kind::text, true, form);
    for (EditorField* field : {m_name, m_code, m_barcode, m_baseUnit})
        layout->addWidget(field);
    auto* prices = new QHBoxLayout;
    prices->setSpacing(9);
    m_cost = new EditorField(m_strings.costPrice(), values.cost, Kind::price, true, form);
    m_price = new EditorField(m_strings.salePrice(), values.price, Kind::price, true, form);
    // Aligned at the top, so an error that appears under one price does not shift the other.
    prices->addWidget(m_cost, 1, Qt::AlignTop);
    prices->addWidget(m_price, 1, Qt::AlignTop);
    layout->addLayout(prices);

    // With no categories there is no box and m_category stays null. The stored id is then returned
    // unchanged by values(). Suppliers work the same way.
    if (!m_categories.empty()) {
        layout->addWidget(caption(m_strings.category(), form));
        m_category = lookupBox(m_categories, m_strings.notSet(), m_categoryId, &m_categoryId);
        layout->addWidget(m_category);
    }
    if (!m_suppliers.empty()) {
        layout->addWidget(caption(m_strings.supplier(), form));
        m_supplier = lookupBox(m_suppliers, m_strings.notSet(), m_supplierId, &m_supplierId);
        layout->addWidget(m_supplier);
    }

    m_addUnit = new QPushButton(authicons::icon(catalogicons::paintAdd, palette::primary(), 18), m_strings.addSellingUnit(), form);
    m_addUnit->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    connect(m_addUnit, &QPushButton::clicked, this, [this] {
        addUnitCard(EditorUnitTexts{});
        // The new card may lie below the visible part of the form: bring it in and start typing.
        UnitCard* card = m_cards.constLast();
        bringIntoView(card);
        card->nameField()->edit()->setFocus(Qt::OtherFocusReason);
    });
    layout->addWidget(m_addUnit, 0, Qt::AlignLeading);

    // The cards have a layout of their own, so one added later still lands between the add button
    // and the note.
    m_units = new QVBoxLayout;
    m_units->setSpacing(10);
    layout->addLayout(m_units);
    for (const EditorUnitTexts& unit : values.units)
        addUnitCard(unit);

    // The form's spacing is 12, so this adds 7 - 12 = -5 and leaves a gap of 7 above the note.
    layout->addSpacing(7 - layout->spacing());
    auto* note = new QLabel(m_strings.stockIsManagedByPurchases(), form);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setFont(palette::sized(11, QFont::Normal));
    QPalette grey = note->palette();
    grey.setColor(QPalette::WindowText, palette::mutedInk());
    note->setPalette(grey);
    layout->addWidget(note);
    layout->addStretch(1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(m_strings.cancel(), m_card);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    connect(m_cancel, &QPushButton::clicked, this, &ProductEditorDialog::cancel);
    actions->addWidget(m_cancel);
    m_save = new QPushButton(m_strings.saveProduct(), m_card);
    m_save->setProperty("buttonStyle", QStringLiteral("filled"));
    connect(m_save, &QPushButton::clicked, this, &ProductEditorDialog::save);
    actions->addWidget(m_save);
    cardLayout->addLayout(actions);
}

// Fills a box whose first item means no choice, and ties it to `target`, which must live as long
// as the box. Here it is a member of the dialog. Entries without a whole id are skipped.
QComboBox* ProductEditorDialog::lookupBox(const Json& lookups, const QString& firstItem, std::optional<long long> chosen,
                                          std::optional<long long>* target)
{
    auto* box = new QComboBox(m_scroll->widget());
    // The width follows 12 characters instead of the longest name, which could otherwise push the
    // form wider than the card, where no horizontal scroll bar is offered.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    box->addItem(firstItem);
    // With nothing chosen, item 0 is current. With a chosen id the search starts at -1, and the
    // first match wins. For example, with 7 chosen and the ids 3 and 7 listed, the box holds three
    // items once 7 is added, so the index is 2.
    int current = chosen ? -1 : 0;
    for (const Json& lookup : lookups) {
        const std::optional<long long> id = wholeId(memberOf(lookup, "id"));
        if (!id)
            continue;
        const Json* name = memberOf(lookup, "name");
        box->addItem(name != nullptr && !name->is_null() ? QString::fromStdString(valueText(*name)) : QStringLiteral("—"),
                     QVariant::fromValue(*id));
        if (chosen && *chosen == *id && current < 0)
            current = box->count() - 1;
    }
    // A stored id that is not among the items shows no item and is kept unless one is picked.
    box->setCurrentIndex(current);
    // `activated` comes from the user's choice only, so setCurrentIndex() never overwrites the
    // stored id. The first item carries no data, and its invalid QVariant clears the target.
    connect(box, &QComboBox::activated, this, [box, target](int index) {
        const QVariant id = box->itemData(index);
        *target = id.isValid() ? std::optional<long long>(id.toLongLong()) : std::nullopt;
    });
    return box;
}

// Used by build() for the stored units and by the add button for an empty one. During build() the
// relayout at the end returns at once.
void ProductEditorDialog::addUnitCard(const EditorUnitTexts& unit)
{
    auto* card = new UnitCard(unit, m_strings, m_scroll->widget());
    connect(card, &UnitCard::deleteRequested, this, &ProductEditorDialog::removeUnitCard);
    m_units->addWidget(card);
    // Shown now rather than on the layout's later turn, so the form places it at once.
    card->show();
    m_cards.append(card);
    renumber();
    relayout();
}

// Runs inside a signal sent by the card itself, so the card is deleted later, not here. It leaves
// m_cards first, so values() and save() no longer see it while it waits for deletion.
void ProductEditorDialog::removeUnitCard(UnitCard* card)
{
    m_cards.removeAll(card);
    m_units->removeWidget(card);
    card->hide();
    card->deleteLater();
    renumber();
    relayout();
}

// Numbers follow the position in the list: when the second of three cards goes, the third becomes
// number 2.
void ProductEditorDialog::renumber()
{
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards.at(i)->setNumber(i + 1, m_strings);
}

QList<UnitCard*> ProductEditorDialog::unitCards() const
{
    QList<UnitCard*> cards;
    for (const QPointer<UnitCard>& card : m_cards)
        cards.append(card.data());
    return cards;
}

QString ProductEditorDialog::title() const { return m_title->text(); }

// Returns the texts as typed, without checking them. save() passes them on only after all checks
// have passed.
ProductEditorValues ProductEditorDialog::values() const
{
    ProductEditorValues values;
    values.name = m_name->text();
    values.code = m_code->text();
    values.barcode = m_barcode->text();
    values.baseUnit = m_baseUnit->text();
    values.cost = m_cost->text();
    values.price = m_price->text();
    values.categoryId = m_categoryId;
    values.supplierId = m_supplierId;
    for (const QPointer<UnitCard>& card : m_cards)
        values.units.push_back(card->texts());
    return values;
}

void ProductEditorDialog::save()
{
    if (m_outcome.isSettled())
        return;
    // Every field shows its own error, so all are checked even after the first failure.
    bool ok = true;
    for (EditorField* field : {m_name, m_code, m_barcode, m_baseUnit, m_cost, m_price})
        ok = field->check(m_strings) && ok;
    for (const QPointer<UnitCard>& card : m_cards)
        ok = card->check(m_strings) && ok;
    // Error lines that appeared or vanished change the form's height, so the card is sized again
    // before anything is scrolled into view.
    relayout();
    if (!ok) {
        // The user sees why Save did nothing: the first field in error, in view and focused.
        if (EditorField* first = firstFieldInError()) {
            bringIntoView(first);
            first->edit()->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    finish(productEditorResult(values()));
}

void ProductEditorDialog::cancel() { finish(std::nullopt); }

// Reads the errors left by the last check, so it is of use only after one. The list follows the
// order on screen, which makes the first hit the topmost field in error.
EditorField* ProductEditorDialog::firstFieldInError() const
{
    QList<EditorField*> fields{m_name, m_code, m_barcode, m_baseUnit, m_cost, m_price};
    for (const QPointer<UnitCard>& card : m_cards)
        fields << card->nameField() << card->factorField() << card->priceField() << card->barcodeField();
    for (EditorField* field : fields) {
        if (!field->error().isEmpty())
            return field;
    }
    return nullptr;
}

// The part must be inside the scrolled form. It is shown with 12 pixels to spare above and below.
void ProductEditorDialog::bringIntoView(QWidget* part)
{
    // Layouts settle through posted requests (a new card, then the form, then the scroll
    // range, each posting the next): run them now, so the part's place and the range are final.
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_scroll->ensureWidgetVisible(part, 0, 12);
}

void ProductEditorDialog::open()
{
    if (m_outcome.isSettled() || isVisible())
        return;
    // Remembered before the name field takes the focus, so finish() can give it back. The QPointer
    // turns null if that widget is deleted in the meantime.
    m_focusBefore = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    raise();
    show();
    relayout();
    m_name->edit()->setFocus(Qt::PopupFocusReason);
}

// The single way to close, with a result or with nothing. The outcome is settled before the signal
// goes out, so a receiver that calls cancel() or save() again returns at the first check.
void ProductEditorDialog::finish(std::optional<ProductEditorResult> result)
{
    if (m_outcome.isSettled())
        return;
    m_outcome.settle(result);
    // Done before hiding, while the dialog still holds the focus, so Qt does not have to pick
    // another widget for it.
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::PopupFocusReason);
    hide();
    // A receiver of finished() may delete the dialog directly. The guard then reads null and no
    // member is touched.
    const QPointer<ProductEditorDialog> self(this);
    Q_EMIT finished(result);
    if (self)
        deleteLater();
}

// Fits the card to its content within the window and centres it. In a window 1000 wide, the width
// is min(440 + 48, 1000 - 32) = 488 and the left edge is (1000 - 488) / 2 = 256. At 400 wide, the
// card shrinks to 368.
void ProductEditorDialog::relayout()
{
    if (m_save == nullptr)
        return;  // still being built
    QWidget* window = parentWidget();
    if (geometry() != window->rect())
        setGeometry(window->rect());
    const int width = std::min(kContentWidth + 2 * kCardPadding, std::max(0, window->width() - 2 * 16));
    const int inner = width - 2 * kCardPadding;
    QLayout* form = m_scroll->widget()->layout();
    // Wrapped texts need more lines in a narrower card, so the height is asked for at the actual
    // inner width where the layout supports it.
    const int formHeight = form->hasHeightForWidth() ? form->totalHeightForWidth(inner) : form->totalSizeHint().height();
    const QLayout* card = m_card->layout();
    // All that is not the form: the margins, the gaps above and below the scroll area, the title
    // and the button row.
    const int chrome = card->contentsMargins().top() + card->contentsMargins().bottom() + 2 * card->spacing()
                       + m_title->sizeHint().height() + m_save->sizeHint().height();
    // A form that is too tall is cut to the window's height less 24 at each end, and the scroll
    // area takes up the shortage. In a window 700 high the card reaches at most 652.
    const int height = std::min(chrome + formHeight + 2, std::max(0, window->height() - 2 * kScreenMargin));
    m_card->setGeometry((window->width() - width) / 2, (window->height() - height) / 2, width, height);
}

void ProductEditorDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, kScrimAlpha));
}

// Clicks that the card's widgets leave unhandled also arrive here, hence the test against its
// geometry. Every press is accepted, so none reaches the window beneath.
void ProductEditorDialog::mousePressEvent(QMouseEvent* event)
{
    if (!m_card->geometry().contains(event->position().toPoint()) && event->button() == Qt::LeftButton)
        cancel();
    event->accept();
}

void ProductEditorDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ProductEditorDialog::focusNextPrevChild(bool next)
{
    // Tab stays inside the dialog while it is open.
    QList<QWidget*> focusables;
    // The focus chain is a ring, so the walk ends when it comes back to the card. It also passes
    // widgets outside the card, which are filtered out.
    for (QWidget* w = m_card->nextInFocusChain(); w && w != m_card; w = w->nextInFocusChain()) {
        if (m_card->isAncestorOf(w) && w->isVisibleTo(m_card) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            focusables.append(w);
    }
    if (focusables.isEmpty())
        return true;
    const auto index = focusables.indexOf(QApplication::focusWidget());
    const auto count = focusables.size();
    // Adding count - 1 steps back without a negative remainder: from index 0 of 5, (0 + 4) % 5 =
    // 4, the last one. If the focus is on none of them, Tab starts at the first and Backtab at the
    // last.
    const auto target = index < 0 ? (next ? 0 : count - 1) : (index + (next ? 1 : count - 1)) % count;
    focusables.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    m_scroll->ensureWidgetVisible(focusables.at(target));  // nothing for the buttons below the form
    return true;
}

// The window already has its new size when the event arrives, so relayout() can use its rect. The
// event is not consumed and still reaches the window.
bool ProductEditorDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

}  // namespace pemu
