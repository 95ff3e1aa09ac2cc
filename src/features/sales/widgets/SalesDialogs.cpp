/*
 * Builds the two modal dialogs of a sales register: one asks for an amount, the other lists the
 * cash figures of a closed session. Both lay their content out in the frame's body() and share the
 * label and button helpers. A caller awaits the outcome, which the finished signal settles however
 * the dialog was closed. The destructors settle it too, for a dialog destroyed without finishing.
 * Both dialogs delete themselves on close, so callers must not keep their pointers past that
 * point.
 */
#include "features/sales/widgets/SalesDialogs.h"

#include "core/localization/PemuStrings.h"
#include "core/widgets/WidgetPalette.h"
#include "features/sales/SalesValues.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pemu {

namespace {

constexpr QRgb kAccentBlue = 0xFF004AAD;
constexpr QRgb kDarkText = 0xFF14283F;

// Changes WindowText, the role a QLabel draws its text with, on a copy of the label's palette, so
// its other colours stay as they were.
void setInk(QLabel* label, QColor colour)
{
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, colour);
    label->setPalette(ink);
}

}  // namespace

QLabel* salesDialogLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // QLabel's default is to guess the format, so a text that looks like HTML would be rendered as
    // markup instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The buttons become children of `dialog`, and the returned pointers do not own them. No click is
// connected here; that is up to the caller. The leading stretch pushes the pair to the end edge,
// which is the left one in a right-to-left layout.
SalesDialogButtons addSalesDialogButtons(QBoxLayout* layout, QWidget* dialog, const QString& cancelText,
                                         const QString& confirmText, const QIcon& confirmIcon)
{
    SalesDialogButtons buttons;
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    buttons.cancel = new QPushButton(cancelText, dialog);
    buttons.cancel->setAccessibleName(cancelText);
    // Push buttons in a QDialog are auto-default, so a focused Cancel would take Enter over from
    // the confirm button.
    buttons.cancel->setAutoDefault(false);
    row->addWidget(buttons.cancel);
    buttons.confirm = new QPushButton(confirmIcon, confirmText, dialog);
    buttons.confirm->setProperty("buttonStyle", QStringLiteral("filled"));
    buttons.confirm->setAccessibleName(confirmText);
    buttons.confirm->setDefault(true);
    row->addWidget(buttons.confirm);
    layout->addLayout(row);
    return buttons;
}

SalesAmountDialog::SalesAmountDialog(QWidget* parent, PemuLanguage language, const QString& title,
                                     const QString& currency)
    : DialogFrame(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(title);
    // Set on the dialog so that child widgets without a direction of their own inherit it and the
    // rows mirror.
    setLayoutDirection(textDirection(language));
    setCardWidth(360);
    const PemuStrings strings(language);

    QWidget* content = body();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(16);
    auto* heading = salesDialogLabel(title, content);
    heading->setFont(palette::sized(18, QFont::Bold));
    layout->addWidget(heading);

    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    m_field = new QLineEdit(QStringLiteral("0"), content);
    // This is only a hint to on-screen keyboards; other text can still be typed or pasted, and
    // typedAmount deals with it when the dialog closes.
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Amounts are written left to right in every language.
    m_field->setLayoutDirection(Qt::LeftToRight);
    m_field->setAccessibleName(title + QStringLiteral(" (") + currency + QStringLiteral(")"));
    m_field->setMinimumHeight(40);
    fieldRow->addWidget(m_field, 1);
    auto* code = salesDialogLabel(currency, content);
    code->setFont(palette::sized(14, QFont::DemiBold));
    code->setBuddy(m_field);
    fieldRow->addWidget(code);
    layout->addLayout(fieldRow);

    const SalesDialogButtons buttons = addSalesDialogButtons(layout, content, strings.cancel(), strings.saleConfirm(), QIcon());
    m_cancel = buttons.cancel;
    m_confirm = buttons.confirm;
    setTabOrder(m_field, m_cancel);
    setTabOrder(m_cancel, m_confirm);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    // finished comes from both buttons, from Escape and from closing the window, so one handler
    // covers them all. The field can still be read here because deletion on close waits for the
    // event loop. An accepted text that typedAmount can't read gives the same empty outcome as
    // Cancel.
    connect(this, &QDialog::finished, this, [this](int code) {
        m_outcome.settle(code == QDialog::Accepted ? sales::typedAmount(m_field->text()) : std::nullopt);
    });
    // With the "0" selected the first key replaces it: typing 25 gives "25", not "025".
    m_field->selectAll();
    setInitialFocus(m_field);
}

// Covers a dialog deleted without finished, for example along with its parent, so that whoever
// awaits result() still gets an outcome.
SalesAmountDialog::~SalesAmountDialog()
{
    m_outcome.settle(std::nullopt);
}

// Reads `summary` and `options` only while constructing; the labels keep finished texts, so later
// changes to either do not show.
SessionSummaryDialog::SessionSummaryDialog(QWidget* parent, PemuLanguage language, const Json& summary,
                                           const Json& options)
    : DialogFrame(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const PemuStrings strings(language);
    setWindowTitle(strings.saleSessionClosed());
    setLayoutDirection(textDirection(language));
    setCardWidth(420);

    QWidget* content = body();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    auto* heading = salesDialogLabel(strings.saleSessionClosed(), content);
    heading->setFont(palette::sized(18, QFont::Bold));
    heading->setWordWrap(true);
    layout->addWidget(heading);

    const QString currency = sales::baseCurrency(options);
    // Captures by reference, so it must not outlive the constructor.
    auto amount = [&](const char* key) {
        return sales::money(sales::num(sales::field(summary, key)), options) + QLatin1Char(' ') + currency;
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(0, 1);
    // Every figure is taken from the summary as sent; nothing is added up here, not even the
    // difference. The divider holds grid row 4, so the strong rows go on from 5, and a row added
    // above it means renumbering those below.
    addRow(grid, 0, strings.saleOpeningCash(), amount("opening_cash"), false);
    addRow(grid, 1, strings.saleSessionCashSales(), amount("cash_sales_total"), false);
    addRow(grid, 2, strings.saleSessionReturns(), amount("returns_cash_total"), false);
    addRow(grid, 3, strings.saleSessionExpenses(), amount("expenses_total"), false);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E2EAF0;"));
    grid->addWidget(divider, 4, 0, 1, 2);
    addRow(grid, 5, strings.saleSessionExpected(), amount("expected_cash"), true);
    addRow(grid, 6, strings.saleSessionCounted(), amount("counted_cash"), true);
    addRow(grid, 7, strings.saleSessionDifference(), amount("difference"), true);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_back = new QPushButton(strings.back(), content);
    m_back->setAccessibleName(strings.back());
    m_back->setDefault(true);
    buttons->addWidget(m_back);
    layout->addLayout(buttons);

    connect(m_back, &QPushButton::clicked, this, &QDialog::accept);
    connect(this, &QDialog::finished, this, [this] { m_outcome.settle(true); });
}

SessionSummaryDialog::~SessionSummaryDialog()
{
    m_outcome.settle(true);
}

// Drops the value, as there is only one way to end. Nothing of the dialog may be used after the
// await, since the destructor is one of the places that settle the outcome.
QCoro::Task<> SessionSummaryDialog::closed() const
{
    co_await m_outcome.wait();
}

// Needs the dialog's layout direction to be set already, because the amount's alignment is worked
// out from it.
void SessionSummaryDialog::addRow(QGridLayout* grid, int row, const QString& label, const QString& value, bool strong)
{
    auto* name = salesDialogLabel(label, body());
    name->setFont(palette::sized(14, strong ? QFont::Bold : QFont::Medium));
    name->setWordWrap(true);
    setInk(name, QColor::fromRgba(kDarkText));
    auto* amount = salesDialogLabel(value, body());
    amount->setFont(palette::sized(strong ? 15 : 14, strong ? QFont::ExtraBold : QFont::DemiBold));
    setInk(amount, QColor::fromRgba(strong ? kAccentBlue : kDarkText));
    // Amounts read left to right whatever the language; the value keeps to the row's end.
    amount->setLayoutDirection(Qt::LeftToRight);
    // The label itself is always left to right, so left and right are the physical sides here and
    // the row's end has to be chosen from the dialog's direction.
    amount->setAlignment(Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight));
    amount->setAccessibleName(label + QStringLiteral(": ") + value);
    grid->addWidget(name, row, 0);
    grid->addWidget(amount, row, 1);
    m_values.append(amount);
}

// Follows the order of the addRow calls; the divider adds no entry, which leaves seven texts.
QStringList SessionSummaryDialog::valueTexts() const
{
    QStringList texts;
    for (const QLabel* value : m_values)
        texts << value->text();
    return texts;
}

}  // namespace pemu
