/*
 * Shows the checkout form as a view over m_state: handlers write an edit into the state, and
 * redraw() copies the state back into visibility, texts and the Complete button. The customer
 * search runs beside this, with the search field feeding m_search and its signals rebuilding the
 * result rows and moving the spinner. open() puts the form into a bottom sheet. The outcome is
 * settled with the payment by confirm(), or with nothing when the sheet closes or is destroyed
 * first.
 */
#include "features/sales/widgets/CheckoutSheet.h"

#include "core/api/RetailApi.h"
#include "core/auth/AuthIcons.h"
#include "core/theme/PemuTheme.h"
#include "core/util/NumberText.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/WidgetPalette.h"
#include "features/sales/CustomerSearch.h"
#include "features/sales/SalesValues.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <stdexcept>

namespace pemu {

namespace {

constexpr int kSheetPadding = 24;
constexpr int kSearchSpinnerSize = 18;
// Two lines of text share this height: less 5 above, 5 below and 1 between them, 39 pixels are
// left for the name and the phone.
constexpr int kCustomerRowHeight = 50;

// The person of the sign-in glyphs, a little smaller, with a magnifier at the shoulder.
void paintPersonSearch(QPainter& painter, const QRectF& box, const QColor& colour)
{
    // Drawn at 84 % of the box and moved left by 8 % of its width, which leaves room at the lower
    // right for the lens and its handle.
    authicons::paintPerson(painter, QRectF(box.topLeft() - QPointF(box.width() * 0.08, 0), box.size() * 0.84), colour);
    icons::onGrid(painter, box, colour, [&] {
        icons::useStroke(painter, colour, 1.9);
        painter.drawEllipse(QPointF(17, 16), 3, 3);
        painter.drawLine(QPointF(19.2, 18.2), QPointF(22, 21));
    });
}

QLabel* sheetLabel(const QString& text, QFont font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Customer names come from the server; as plain text, one that looks like markup is shown
    // literally instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, colour);
    label->setPalette(ink);
    return label;
}

// A field with its caption above it.
QWidget* captionedField(const QString& caption, QWidget* field, QWidget* parent)
{
    auto* part = new QWidget(parent);
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* label = sheetLabel(caption, palette::sized(12, QFont::DemiBold), palette::mutedInk(), part);
    label->setBuddy(field);
    layout->addWidget(label);
    // The part becomes the field's parent and so its owner, which is why callers may pass a field
    // made without a parent.
    field->setParent(part);
    field->setAccessibleName(caption);
    layout->addWidget(field);
    return part;
}

// With a null parent the field belongs to nobody until captionedField() adopts it.
QLineEdit* sheetTextField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setMinimumHeight(42);
    return field;
}

// A coroutine whose parameters are taken by value: its frame holds its own client, text and token,
// so a request under way does not depend on the sheet still being there. References here could
// dangle once it suspends.
QCoro::Task<Json> searchCustomersOn(std::shared_ptr<RetailApi> api, long long branchId, QString text, QString token)
{
    // Thrown inside the coroutine, so the error reaches whoever awaits the task, not the line that
    // calls this function.
    if (!api)
        throw std::logic_error("the checkout has no server client");
    QCoro::Task<Json> call = api->searchSaleCustomers(branchId, std::move(text), std::move(token));
    co_return co_await call;
}

QString fieldText(const Json& value)
{
    // Absent and null values both become an empty string, which is how showResults() recognises a
    // customer without a phone.
    return value.is_null() ? QString() : QString::fromStdString(valueText(value));
}

}  // namespace

// m_state is built from m_inputs, not from the parameter, which has been moved from by then. This
// relies on m_inputs being declared before m_state in the class.
CheckoutSheet::CheckoutSheet(CheckoutSheetInputs inputs, std::chrono::milliseconds searchDelay, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)),
      m_state(m_inputs.total, m_inputs.baseCurrency, m_inputs.currencies)
{
    // Must precede build(), where startAlignment() reads this direction to align the amount and
    // phone fields.
    setLayoutDirection(textDirection(m_inputs.language));
    // The lambda captures copies and is no coroutine itself; it passes them on as arguments, so
    // the running request does not lean on the captures of a lambda that may be gone.
    CustomerSearch::Request request = [api = m_inputs.api, branchId = m_inputs.branchId,
                                       token = m_inputs.token](QString text) {
        return searchCustomersOn(api, branchId, std::move(text), token);
    };
    // Created before build(), which connects the search field to it.
    m_search = new CustomerSearch(std::move(request), searchDelay, this);
    build();
    connect(m_search, &CustomerSearch::resultsChanged, this, &CheckoutSheet::showResults);
    connect(m_search, &CustomerSearch::searchingChanged, this, [this](bool searching) {
        // Visibility is set first because placeSpinner() reads it to decide how much room the text
        // must leave.
        m_spinner->setVisible(searching);
        placeSpinner();
    });
    // Fills in what build() left blank, such as the currency code, the refusals and the state of
    // the Complete button.
    redraw();
}

// A sheet destroyed without being closed still answers whoever awaits result(), with nothing.
// m_search is a child object, deleted later by the QObject base, so it can still be stopped here.
CheckoutSheet::~CheckoutSheet()
{
    m_search->stop();
    m_outcome.settle(std::nullopt);
}

CheckoutSheet* CheckoutSheet::open(QWidget* anchor, CheckoutSheetInputs inputs, std::chrono::milliseconds searchDelay)
{
    auto* sheet = new BottomSheet(anchor);
    // The language is read here because inputs is moved into the content further down.
    sheet->setLayoutDirection(textDirection(inputs.language));
    sheet->setMaximumHeightFraction(0.92);
    sheet->setMaximumPanelWidth(560);
    auto* content = new CheckoutSheet(std::move(inputs), searchDelay);
    sheet->setContent(content);
    // The content is the connection's context object, so the handler is dropped with it and never
    // runs on a deleted sheet. After a confirmed payment it also runs, but the outcome has been
    // settled by then.
    connect(sheet, &BottomSheet::finished, content, [content] {
        // Closed one way or another: no later search answer is shown.
        content->m_search->stop();
        content->m_outcome.settle(std::nullopt);
    });
    sheet->open();
    content->m_amount->setFocus(Qt::PopupFocusReason);
    // With the whole amount selected, the first key typed replaces it.
    content->m_amount->selectAll();
    return content;
}

// Builds the widgets for all payment types once; redraw() then only shows or hides the tender and
// customer parts, so what was typed in a hidden part stays in its fields.
void CheckoutSheet::build()
{
    const PemuStrings strings(m_inputs.language);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSheetPadding, 20, kSheetPadding, kSheetPadding);
    column->setSpacing(14);

    m_title = sheetLabel(strings.saleCheckout(), palette::sized(19, QFont::ExtraBold), palette::ink(), this);
    column->addWidget(m_title);
    m_totalLine = sheetLabel(m_state.totalLine(strings), palette::sized(15, QFont::Bold), palette::ink(), this);
    column->addWidget(m_totalLine);
    // Under the total, as the card and credit types show no amount field to refuse it beside.
    m_totalRefusal = sheetLabel(QString(), palette::sized(12, QFont::Medium), palette::error(), this);
    m_totalRefusal->setWordWrap(true);
    column->addWidget(m_totalRefusal);

    m_payment = new QComboBox;
    for (const QString& type : CheckoutSheetState::paymentTypes())
        m_payment->addItem(CheckoutSheetState::typeLabel(type, strings), type);
    m_payment->setMinimumHeight(42);
    // activated comes only from a choice by the user, not from setCurrentIndex(), so redraw() can
    // set the index without coming back here.
    connect(m_payment, &QComboBox::activated, this, [this](int index) {
        m_state.chooseType(m_payment->itemData(index).toString());
        redraw();
    });
    column->addWidget(captionedField(strings.salePaymentMethod(), m_payment, this));

    // Cash and partial payment: the currency, the amount received and, for cash, the change.
    m_tenderPart = new QWidget(this);
    auto* tender = new QVBoxLayout(m_tenderPart);
    tender->setContentsMargins(0, 0, 0, 0);
    tender->setSpacing(14);
    // The box keeps its default QStandardItemModel, which lets single items be disabled below.
    // With another kind of model the cast there would give null.
    m_currency = new QComboBox;
    for (const CheckoutSheetState::CurrencyItem& item : m_state.currencyItems()) {
        m_currency->addItem(item.label, item.code);
        // A currency whose rate converts nothing is listed, greyed, and cannot be chosen.
        if (!item.usable)
            qobject_cast<QStandardItemModel*>(m_currency->model())->item(m_currency->count() - 1)->setEnabled(false);
    }
    m_currency->setMinimumHeight(42);
    connect(m_currency, &QComboBox::activated, this, [this](int index) {
        // When the choice changes the amount, setText() runs the textChanged handler, which stores
        // the same text again and redraws. The redraw below is still needed for a choice that
        // leaves the text alone.
        if (m_state.chooseCurrency(m_currency->itemData(index).toString()))
            m_amount->setText(m_state.amountText);
        redraw();
    });
    QWidget* currencyPart = captionedField(strings.saleTenderCurrency(), m_currency, m_tenderPart);
    // Read once: redraw() does not touch this label, so the notice stays as it is now for as long
    // as the sheet lives.
    const std::optional<QString> rateRefusal = m_state.rateRefusal(strings);
    m_rateRefusal = sheetLabel(rateRefusal.value_or(QString()), palette::sized(12, QFont::Medium), palette::error(), currencyPart);
    m_rateRefusal->setWordWrap(true);
    m_rateRefusal->setVisible(rateRefusal.has_value());
    m_currency->setAccessibleDescription(rateRefusal.value_or(QString()));
    currencyPart->layout()->addWidget(m_rateRefusal);
    tender->addWidget(currencyPart);

    auto* amountRow = new QWidget;
    auto* amountLayout = new QHBoxLayout(amountRow);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->setSpacing(10);
    m_amount = sheetTextField(amountRow);
    // Filled before textChanged is connected. The handler calls redraw(), which would use labels
    // and parts that are still null at this point.
    m_amount->setText(m_state.amountText);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Amounts read left to right in every language, from the start of the field.
    m_amount->setLayoutDirection(Qt::LeftToRight);
    m_amount->setAlignment(startAlignment());
    amountLayout->addWidget(m_amount, 1);
    m_amountCode = sheetLabel(QString(), palette::sized(14, QFont::DemiBold), palette::ink(), amountRow);
    amountLayout->addWidget(m_amountCode);
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString& typed) {
        m_state.amountText = typed;
        redraw();
    });
    QWidget* amountPart = captionedField(strings.saleAmountReceived(), amountRow, m_tenderPart);
    tender->addWidget(amountPart);
    // captionedField() gave the name to the wrapping row only; the line edit that takes the focus
    // needs it as well.
    m_amount->setAccessibleName(strings.saleAmountReceived());
    m_amountRefusal = sheetLabel(QString(), palette::sized(12, QFont::Medium), palette::error(), amountPart);
    m_amountRefusal->setWordWrap(true);
    amountPart->layout()->addWidget(m_amountRefusal);

    m_change = sheetLabel(QString(), palette::sized(13, QFont::Medium), palette::mutedInk(), m_tenderPart);
    m_change->setWordWrap(true);
    tender->addWidget(m_change);
    column->addWidget(m_tenderPart);

    // Credit and partial payment: who owes the rest.
    m_customerPart = new QWidget(this);
    auto* customer = new QVBoxLayout(m_customerPart);
    customer->setContentsMargins(0, 0, 0, 0);
    customer->setSpacing(8);
    m_searchField = sheetTextField(nullptr);
    m_searchField->addAction(icons::icon(paintPersonSearch, palette::mutedInk(), 20), QLineEdit::LeadingPosition);
    // The spinner is a child of the field placed by hand, outside any layout, so the filter has to
    // move it when the field changes size or direction.
    m_searchField->installEventFilter(this);
    m_spinner = new CircularSpinner(kSearchSpinnerSize, m_searchField);
    m_spinner->setColor(palette::primary());
    m_spinner->hide();
    // The search text goes to the search alone, not into m_state; the customer's name reaches the
    // state through the name field or a picked row.
    connect(m_searchField, &QLineEdit::textChanged, m_search, &CustomerSearch::setText);
    customer->addWidget(captionedField(strings.saleSearchCustomer(), m_searchField, m_customerPart));

    m_results = new QWidget(m_customerPart);
    m_resultsLayout = new QVBoxLayout(m_results);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(2);
    m_results->hide();
    customer->addWidget(m_results);

    customer->addSpacing(6);
    m_name = sheetTextField(nullptr);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& typed) {
        m_state.customerName = typed;
        redraw();
    });
    customer->addWidget(captionedField(strings.saleCustomerName(), m_name, m_customerPart));
    m_phone = sheetTextField(nullptr);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->setLayoutDirection(Qt::LeftToRight);
    m_phone->setAlignment(startAlignment());
    connect(m_phone, &QLineEdit::textChanged, this, [this](const QString& typed) { m_state.customerPhone = typed; });
    customer->addWidget(captionedField(strings.saleCustomerPhone(), m_phone, m_customerPart));
    column->addWidget(m_customerPart);

    column->addSpacing(6);
    m_complete = new QPushButton(strings.saleConfirm(), this);
    m_complete->setProperty("buttonStyle", QStringLiteral("filled"));
    m_complete->setAccessibleName(strings.saleConfirm());
    m_complete->setMinimumHeight(46);
    connect(m_complete, &QPushButton::clicked, this, &CheckoutSheet::confirm);
    column->addWidget(m_complete);

    // Set at the end, once every field hangs under this widget, because setTabOrder() needs both
    // widgets in the same window.
    setTabOrder(m_payment, m_currency);
    setTabOrder(m_currency, m_amount);
    setTabOrder(m_amount, m_searchField);
    setTabOrder(m_searchField, m_name);
    setTabOrder(m_name, m_phone);
    setTabOrder(m_phone, m_complete);
}

Qt::Alignment CheckoutSheet::startAlignment() const
{
    // Uses the sheet's direction, not the field's: the amount and phone fields are forced left to
    // right, yet in a right-to-left sheet their text must sit at the right edge.
    return Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

// Copies from the state to the widgets only. It sets no text in an edit field, so it triggers no
// textChanged and cannot call itself again through the handlers.
void CheckoutSheet::redraw()
{
    const PemuStrings strings(m_inputs.language);
    m_payment->setCurrentIndex(m_payment->findData(m_state.type()));
    m_tenderPart->setVisible(m_state.showsTender());
    m_currency->setCurrentIndex(m_currency->findData(m_state.shownCurrency()));
    m_amountCode->setText(m_state.currency());
    const std::optional<QString> totalRefusal = m_state.totalRefusal(strings);
    m_totalRefusal->setVisible(totalRefusal.has_value());
    m_totalRefusal->setText(totalRefusal.value_or(QString()));
    // The refusal is also set as the accessible description, so that a screen reader finds it on
    // the line it concerns.
    m_totalLine->setAccessibleDescription(totalRefusal.value_or(QString()));
    const std::optional<QString> refusal = m_state.amountRefusal(strings);
    m_amountRefusal->setVisible(refusal.has_value());
    m_amountRefusal->setText(refusal.value_or(QString()));
    m_amount->setAccessibleDescription(refusal.value_or(QString()));
    PemuTheme::setInputError(m_amount, refusal.has_value());
    const std::optional<QString> change = m_state.changeLine(strings);
    // Hidden rather than left blank when there is no change to show, so the layout keeps no gap
    // for it.
    m_change->setVisible(change.has_value());
    m_change->setText(change.value_or(QString()));
    m_customerPart->setVisible(m_state.showsCustomer());
    m_complete->setEnabled(m_state._valid());
}

QList<QPushButton*> CheckoutSheet::resultRows() const
{
    QList<QPushButton*> rows;
    // A QPointer turns null when its row is deleted elsewhere, and such rows are left out.
    for (const QPointer<QPushButton>& row : m_rows) {
        if (row)
            rows.append(row);
    }
    return rows;
}

void CheckoutSheet::showResults()
{
    // A row may be the one just tapped, still inside its click: it goes once that is over.
    for (QPushButton* row : resultRows()) {
        // Deletion waits for the event loop, so old rows are hidden and taken out of the layout
        // now; otherwise they would stand among the new ones until then.
        row->hide();
        m_resultsLayout->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();
    const Json& results = m_search->results();
    for (const Json& customer : results) {
        const QString name = fieldText(sales::field(customer, "name"));
        const QString phone = fieldText(sales::field(customer, "phone"));
        auto* row = new QPushButton(m_results);
        row->setObjectName(QStringLiteral("customerResult"));
        // Selecting by object name keeps the style off the labels inside the row. The alpha 0x14
        // is 20 of 255, about 8 %, and HexArgb writes it in front of the colour, as Qt style
        // sheets read it.
        row->setStyleSheet(QStringLiteral("#customerResult { border: none; border-radius: 10px; background: transparent; }"
                                          "#customerResult:hover, #customerResult:focus { background: %1; }")
                               .arg(palette::withAlpha(palette::primary(), 0x14).name(QColor::HexArgb)));
        row->setFixedHeight(kCustomerRowHeight);
        row->setAccessibleName(phone.isEmpty() ? name : name + QStringLiteral(", ") + phone);
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(12, 5, 12, 5);
        lines->setSpacing(1);
        for (QLabel* line : {sheetLabel(name, palette::sized(14, QFont::DemiBold), palette::ink(), row),
                             sheetLabel(phone, palette::sized(12, QFont::Normal), palette::mutedInk(), row)}) {
            // Lets the mouse through to the button, so a press or hover on the text counts for the
            // whole row.
            line->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Names of either script line up at the sheet's start edge, not at their own.
            line->setAlignment(Qt::AlignAbsolute | startAlignment());
            lines->addWidget(line);
        }
        // A copy, because the click comes later, when the search may hold other results, and the
        // handler itself clears them before it ends.
        const Json picked = customer;
        connect(row, &QPushButton::clicked, this, [this, picked] {
            m_state.pickCustomer(picked);
            // These setText() calls run the textChanged handlers, which write the same name and
            // phone back into m_state, so the pick is kept.
            m_name->setText(m_state.customerName);
            m_phone->setText(m_state.customerPhone);
            m_search->clearResults();
            // A change of the search text like any other: the picked name is searched again.
            m_searchField->setText(m_state.customerName);
            redraw();
        });
        m_resultsLayout->addWidget(row);
        m_rows.append(row);
    }
    m_results->setVisible(!results.empty());
}

void CheckoutSheet::confirm()
{
    // Checked again here, so that a call which does not come through the enabled button cannot
    // settle an invalid payment.
    if (!m_state._valid())
        return;
    // Settled before the sheet is closed, since the handler of its finished signal settles with
    // nothing. If an outcome already stands, a second confirm stops here.
    if (!m_outcome.settle(m_state.result()))
        return;
    m_search->stop();
    // Content shown without a bottom sheet around it has nothing to close; its outcome is settled
    // all the same.
    if (BottomSheet* sheet = BottomSheet::of(this))
        sheet->done(true);
}

// Centres the spinner in height and puts it at the end edge of the field. In a left-to-right field
// of 300 by 42 it goes to x = 300 - 12 - 18 = 270 and y = (42 - 18) / 2 = 12; right to left, x is
// 12.
void CheckoutSheet::placeSpinner()
{
    const int margin = 12;
    const int y = (m_searchField->height() - kSearchSpinnerSize) / 2;
    const bool rightToLeft = m_searchField->layoutDirection() == Qt::RightToLeft;
    const int x = rightToLeft ? margin : m_searchField->width() - margin - kSearchSpinnerSize;
    m_spinner->move(x, y);
    // While the spinner shows, 18 + 4 = 22 pixels are kept free on its side, so that long text
    // does not run under it.
    const int room = m_spinner->isVisible() ? kSearchSpinnerSize + 4 : 0;
    m_searchField->setTextMargins(rightToLeft ? room : 0, 0, rightToLeft ? 0 : room, 0);
}

bool CheckoutSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchField && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        placeSpinner();
    // The event is only observed: the base class lets it through, and the field still handles its
    // own resize.
    return QWidget::eventFilter(watched, event);
}

}  // namespace pemu
