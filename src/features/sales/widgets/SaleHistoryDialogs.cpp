/*
 * Builds two dialogs for a past sale: one lists its lines and sums and reports which button closed
 * it, the other collects a return and reports the request body. In both, a choice settles the
 * outcome first and then accepts the dialog. The finished handler and the destructor settle a
 * fallback, "close" or no value, which serves only when nothing was settled before. A caller
 * awaiting result() is therefore released however the dialog ends, and the code relies on the
 * first settled value being the one that counts.
 */
#include "features/sales/widgets/SaleHistoryDialogs.h"

#include "core/api/ListPage.h"
#include "core/localization/PemuStrings.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/WidgetPalette.h"
#include "features/sales/widgets/SalesDialogs.h"
#include "features/sales/widgets/SalesIcons.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pemu {

namespace {

QLabel* textLabel(const QString& text, QWidget* parent, int size, int weight)
{
    QLabel* label = salesDialogLabel(text, parent);
    label->setFont(palette::sized(size, weight));
    // Wrapping is the default here; labels that hold an amount turn it off again so that a sum is
    // not split over two lines.
    label->setWordWrap(true);
    return label;
}

// A label whose paragraph reads in the dialog's direction whatever its script: a Latin item
// name in an Arabic dialog starts at the same edge as an Arabic one.
QLabel* lineLabel(const QString& text, QWidget* parent, int size, int weight)
{
    // The parent's direction is read once, when the label is made. Both constructors must
    // therefore set the dialog's layout direction before they build any label.
    QLabel* label = textLabel(bidi::inDirection(bidi::isolated(text), parent->layoutDirection()), parent, size, weight);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

}  // namespace

// A right that is missing leaves its button uncreated, not disabled. Create the dialog with new,
// because it deletes itself on close.
SaleDetailDialog::SaleDetailDialog(QWidget* parent, PemuLanguage language, const sales::SaleDetailTexts& texts,
                                   bool canPrint, bool canReturn)
    : DialogFrame(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(texts.title);
    setLayoutDirection(textDirection(language));
    // The 48 equals the two side margins of 24 set below, which leaves 480 for the content.
    setCardWidth(480 + 48);
    const PemuStrings strings(language);

    QWidget* content = body();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(12);
    QLabel* title = lineLabel(texts.title, content, 18, QFont::Bold);
    m_texts << title;
    layout->addWidget(title);

    auto* lines = new QGridLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setHorizontalSpacing(12);
    lines->setVerticalSpacing(6);
    lines->setColumnStretch(0, 1);
    // Each sale line takes two grid rows: the name above the quantity in column 0, and the total
    // spanning both in column 1. With two sale lines they fill rows 0 to 3, the divider takes row
    // 4, the total row 5 and the balance due row 6.
    int row = 0;
    for (const sales::SaleDetailLine& line : texts.lines) {
        QLabel* name = lineLabel(line.name, content, 14, QFont::DemiBold);
        QLabel* quantity = lineLabel(line.quantityAndPrice, content, 12, QFont::Normal);
        quantity->setStyleSheet(QStringLiteral("color: #6B7C8F;"));
        QLabel* total = lineLabel(line.lineTotal, content, 14, QFont::DemiBold);
        total->setWordWrap(false);
        lines->addWidget(name, row, 0);
        lines->addWidget(total, row, 1, 2, 1, Qt::AlignVCenter);
        lines->addWidget(quantity, row + 1, 0);
        m_texts << name << quantity << total;
        row += 2;
    }
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E2EAF0;"));
    lines->addWidget(divider, row++, 0, 1, 2);
    // Captures the row counter by reference and advances it, so each call fills the next free row;
    // the order of the calls is the order on screen.
    const auto summaryLine = [&](const QString& label, const QString& value) {
        QLabel* name = lineLabel(label, content, 14, QFont::Bold);
        QLabel* amount = lineLabel(value, content, 14, QFont::Bold);
        amount->setWordWrap(false);
        lines->addWidget(name, row, 0);
        lines->addWidget(amount, row++, 1);
        m_texts << name << amount;
    };
    summaryLine(strings.saleTotal(), texts.total);
    summaryLine(strings.saleDue(), texts.due);
    layout->addLayout(lines);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(strings.cancel(), content);
    m_cancel->setAccessibleName(strings.cancel());
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them. All three buttons here turn that off.
    m_cancel->setAutoDefault(false);
    // Cancel also ends in accept(), so the dialog's result code does not tell the buttons apart;
    // only the settled action does.
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeWith(Action::close); });
    buttons->addWidget(m_cancel);
    if (canPrint) {
        m_print = new QPushButton(icons::icon(icons::paintPrinter, palette::primary(), 18), strings.salePrintInvoice(), content);
        m_print->setProperty("buttonStyle", QStringLiteral("text"));
        m_print->setAccessibleName(strings.salePrintInvoice());
        m_print->setAutoDefault(false);
        connect(m_print, &QPushButton::clicked, this, [this] { closeWith(Action::print); });
        buttons->addWidget(m_print);
    }
    if (canReturn) {
        m_return = new QPushButton(icons::icon(salesicons::paintReturn, palette::primary(), 18), strings.saleReturnInvoice(), content);
        m_return->setProperty("buttonStyle", QStringLiteral("tonal"));
        m_return->setAccessibleName(strings.saleReturnInvoice());
        m_return->setAutoDefault(false);
        connect(m_return, &QPushButton::clicked, this, [this] { closeWith(Action::returnItems); });
        buttons->addWidget(m_return);
    }
    layout->addLayout(buttons);
    // Serves Escape and the window's close button. After a button press the outcome already holds
    // the chosen action.
    connect(this, &QDialog::finished, this, [this](int) { m_outcome.settle(static_cast<int>(Action::close)); });
}

SaleDetailDialog::~SaleDetailDialog()
{
    m_outcome.settle(static_cast<int>(Action::close));
}

// Settling must come first: accept() emits finished at once, and its handler would otherwise
// settle "close" in place of the chosen action.
void SaleDetailDialog::closeWith(Action action)
{
    m_outcome.settle(static_cast<int>(action));
    accept();
}

// The outcome carries the action as an int, cast back here; no value reads as close.
QCoro::Task<SaleDetailDialog::Action> SaleDetailDialog::result() const
{
    const std::optional<int> action = co_await m_outcome.wait();
    co_return static_cast<Action>(action.value_or(static_cast<int>(Action::close)));
}

// Returns the text as the labels hold it, including the direction handling added by lineLabel, so
// it can differ from the strings passed in. The order is that in which the constructor filled
// m_texts: name, quantity and total for each line, then the summary pairs.
QStringList SaleDetailDialog::lineTexts() const
{
    QStringList texts;
    for (const QLabel* label : m_texts)
        texts << label->text();
    return texts;
}

SaleReturnDialog::SaleReturnDialog(QWidget* parent, PemuLanguage language, sales::ReturnDialogInputs inputs)
    : DialogFrame(parent), m_language(language), m_inputs(std::move(inputs))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const PemuStrings strings(language);
    const QString title = strings.saleReturnInvoice() + QStringLiteral(" • ") + bidi::isolated(QStringLiteral("#") + m_inputs.invoiceText);
    setWindowTitle(title);
    setLayoutDirection(textDirection(language));
    setCardWidth(520 + 48);

    QWidget* content = body();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(lineLabel(title, content, 18, QFont::Bold));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel* hint = textLabel(strings.saleReturnQuantityHint(), content, 13, QFont::Normal);
    hint->setStyleSheet(QStringLiteral("color: #6B7C8F;"));
    column->addWidget(hint);
    // Makes one quantity field per item in the same order. confirm() matches typed text to items
    // by position alone, so no item may be skipped here.
    for (const Json& item : m_inputs.items) {
        auto* row = new QHBoxLayout;
        const QString name = sentText(item, "name");
        // Number and unit are isolated as one piece, so they keep their order to each other inside
        // a right-to-left line.
        const QString remaining = bidi::isolated(sentText(item, "remaining_quantity") + QLatin1Char(' ') + sentText(item, "unit"));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(lineLabel(name, content, 14, QFont::Normal));
        texts->addWidget(lineLabel(strings.saleQuantity() + QStringLiteral(": ") + remaining, content, 14, QFont::Normal));
        row->addLayout(texts, 1);
        auto* quantity = new QLineEdit(content);
        quantity->setPlaceholderText(strings.saleQuantity());
        quantity->setAccessibleName(strings.saleQuantity() + QStringLiteral(": ") + name);
        // This is only a hint to on-screen keyboards; other text can still be typed and is looked
        // at when confirm() runs.
        quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // Quantities are typed left to right even when the dialog itself runs right to left.
        quantity->setLayoutDirection(Qt::LeftToRight);
        quantity->setFixedWidth(96);
        quantity->setMinimumHeight(36);
        row->addWidget(quantity, 0, Qt::AlignVCenter);
        m_quantities << quantity;
        column->addLayout(row);
    }

    m_reason = new QLineEdit(content);
    m_reason->setPlaceholderText(strings.saleReturnReason());
    m_reason->setAccessibleName(strings.saleReturnReason());
    m_reason->setMaxLength(sales::kReturnReasonLimit);
    m_reason->setMinimumHeight(40);
    column->addWidget(m_reason);
    m_counter = salesDialogLabel(QStringLiteral("0/%1").arg(sales::kReturnReasonLimit), content);
    m_counter->setStyleSheet(QStringLiteral("color: #6B7C8F;"));
    // Reserves the width of a full three-digit count, so the counter does not change size as
    // digits are added.
    m_counter->setMinimumWidth(m_counter->fontMetrics().horizontalAdvance(QStringLiteral("255/255")) + 6);
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(m_counter, 0, Qt::AlignRight);
    connect(m_reason, &QLineEdit::textChanged, this, [this](const QString& text) {
        // size() counts UTF-16 units, as the field's maximum length does, so an emoji outside the
        // basic plane adds two to the count.
        m_counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(sales::kReturnReasonLimit));
    });

    column->addWidget(salesDialogLabel(strings.saleRefundMethod(), content));
    m_refund = new QComboBox(content);
    // The item data is the untranslated value that goes into the request body; the caption is only
    // for display. The first item added becomes the current one, so cash is preselected.
    m_refund->addItem(strings.saleCash(), QStringLiteral("cash"));
    m_refund->addItem(strings.saleCard(), QStringLiteral("card"));
    m_refund->setAccessibleName(strings.saleRefundMethod());
    m_refund->setMinimumHeight(38);
    column->addWidget(m_refund);
    layout->addLayout(column);

    const SalesDialogButtons buttons = addSalesDialogButtons(layout, content, strings.cancel(), strings.saleConfirm(),
                                                             icons::icon(salesicons::paintReturn, Qt::white, 18));
    m_cancel = buttons.cancel;
    m_confirm = buttons.confirm;
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &SaleReturnDialog::confirm);
    // Cancel, Escape and the close button all arrive here and yield no body. After a successful
    // confirm() the body is already settled.
    connect(this, &QDialog::finished, this, [this](int) { m_outcome.settle(std::nullopt); });
    // front() must not be called on an empty list, which a sale without returnable items would
    // give.
    if (!m_quantities.isEmpty())
        setInitialFocus(m_quantities.front());
}

SaleReturnDialog::~SaleReturnDialog()
{
    m_outcome.settle(std::nullopt);
}

// Runs on each press of the confirm button. The check yields either a refusal or the finished
// body; on a refusal nothing is settled and the dialog stays open, so the user can correct the
// entry and press again.
void SaleReturnDialog::confirm()
{
    QStringList typed;
    for (const QLineEdit* field : m_quantities)
        typed << field->text();
    const auto checked = sales::returnRequestBody(m_inputs.branchId, m_inputs.items, typed, m_reason->text(),
                                                  m_refund->currentData().toString());
    if (const auto* refusal = std::get_if<sales::ReturnRefusal>(&checked)) {
        const PemuStrings strings(m_language);
        // Every refusal other than a quantity above the remaining one is shown as the message
        // about the reason.
        SnackBar::show(this, *refusal == sales::ReturnRefusal::quantityAboveRemaining ? strings.saleReturnQuantityHint()
                                                                                     : strings.saleRefundReasonRequired());
        return;
    }
    // Settled before accept() for the same reason as in closeWith(): the finished handler would
    // otherwise report a cancelled return.
    m_outcome.settle(std::get<Json>(checked));
    accept();
}

}  // namespace pemu
