/*
 * Opens the bottom sheets for choosing a unit, choosing a batch and showing the cart. Each show
 * function is a coroutine that builds the content, opens it through openSheet, waits for the
 * sheet's result and turns that into its answer. A choice row reports only a position, which the
 * coroutine looks up in its own copy of the list, so rows must be made in list order. A sheet
 * closed without a value gives nullopt, or false for the cart.
 */
#include "features/sales/widgets/SalesCartSheets.h"

#include "core/localization/PemuStrings.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/ElidedTextLabel.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/WidgetPalette.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/SalesProductRules.h"
#include "features/sales/SalesValues.h"
#include "features/sales/widgets/SalesCartView.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace pemu {

namespace {

// Plain text keeps a name holding markup characters as typed. Mouse events pass through, so a
// press on a label inside a SheetChoiceRow reaches the button beneath it.
QLabel* sheetLabel(const QString& text, int pixelSize, int weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(palette::sized(pixelSize, weight));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* sheetTitle(const QString& text, Qt::LayoutDirection direction, QWidget* parent)
{
    QLabel* title = sheetLabel(bidi::inDirection(text, direction), 20, QFont::Bold, parent);
    title->setWordWrap(true);
    // A title lies on no button, so it takes mouse events itself again.
    title->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return title;
}

// The sheet is looked up at the moment of the click because the content is built before its sheet
// exists. Content shown outside a sheet ignores the click.
void closeWith(QWidget* content, int position)
{
    if (BottomSheet* sheet = BottomSheet::of(content))
        sheet->done(position);
}

QVBoxLayout* sheetColumn(QWidget* content)
{
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 6, 20, 18);
    column->setSpacing(6);
    return column;
}

// Returns as soon as the sheet is open, not when it closes; the caller awaits result() for that.
BottomSheet* openSheet(QWidget* anchor, PemuLanguage language, QWidget* content, qreal heightFraction)
{
    auto* sheet = new BottomSheet(anchor);
    sheet->setLayoutDirection(textDirection(language));
    sheet->setDragHandleVisible(true);
    sheet->setMaximumHeightFraction(heightFraction);
    sheet->setContent(content);
    sheet->open();
    return sheet;
}

}  // namespace

// The members keep the texts as passed in, while the labels show the title and subtitle with
// direction marks added; comparisons should use the accessors, not the labels. A trailing amount
// gets no marks here, so the caller isolates it first.
SheetChoiceRow::SheetChoiceRow(const QString& title, const QString& subtitle, const QString& trailing,
                               Qt::LayoutDirection direction, QWidget* parent)
    : QPushButton(parent), m_title(title), m_subtitle(subtitle), m_trailing(trailing)
{
    setObjectName(QStringLiteral("sheetChoiceRow"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(58);
    setStyleSheet(QStringLiteral(
        "#sheetChoiceRow { background: transparent; border: none; border-radius: 10px; text-align: left; }"
        "#sheetChoiceRow:hover, #sheetChoiceRow:focus { background: #EEF4FB; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* titleLabel = sheetLabel(bidi::inDirection(title, direction), 15, QFont::DemiBold, this);
    // Transparent, so the highlighted row's tint shows behind the text rather than a band of
    // the label's own background across it.
    titleLabel->setStyleSheet(QStringLiteral("color: #14283F; background: transparent;"));
    texts->addWidget(titleLabel);
    QLabel* subtitleLabel = sheetLabel(bidi::inDirection(subtitle, direction), 12, QFont::Normal, this);
    subtitleLabel->setStyleSheet(QStringLiteral("color: #6B7C8F; background: transparent;"));
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    if (!trailing.isEmpty()) {
        QLabel* amount = sheetLabel(trailing, 14, QFont::Bold, this);
        amount->setStyleSheet(QStringLiteral("color: #004AAD; background: transparent;"));
        row->addWidget(amount);
    }
    // As tall as its texts need: an Arabic unit name in the English interface is set in the
    // taller Arabic face.
    setMinimumHeight(std::max(58, row->totalMinimumSize().height()));
    // The button has no text of its own, only child labels, so a screen reader needs this name. An
    // empty trailing text adds no final comma: "A1" and "In stock: 5" read as "A1, In stock: 5".
    setAccessibleName(bidi::withoutMarks(title + QStringLiteral(", ") + subtitle
                                         + (trailing.isEmpty() ? QString() : QStringLiteral(", ") + trailing)));
}

// Everything in inputs is read while the rows are built, and inputs is gone when the constructor
// ends. The click handlers therefore capture only this and a position, never inputs or the amount
// lambda.
UnitChoiceSheet::UnitChoiceSheet(Inputs inputs, QWidget* parent) : QWidget(parent)
{
    QVBoxLayout* column = sheetColumn(this);
    column->addWidget(sheetTitle(inputs.productTitle, inputs.direction, this));
    const auto amount = [&](double value) {
        return bidi::isolated(inputs.formatMoney(value) + QLatin1Char(' ') + inputs.currency);
    };
    auto* base = new SheetChoiceRow(inputs.baseUnitName, amount(inputs.basePrice), QString(), inputs.direction, this);
    connect(base, &QPushButton::clicked, this, [this] { closeWith(this, -1); });
    column->addWidget(base);
    // The base row comes first, so m_rows runs one ahead of the positions reported: m_rows[0]
    // closes with -1 and m_rows[3] with 2, the index of its unit.
    m_rows << base;
    for (std::size_t i = 0; i < inputs.units.size(); ++i) {
        const Json& unit = inputs.units[i];
        const QString subtitle = bidi::joinIsolated(
            {inputs.factorLabel + QStringLiteral(" ×") + _formatFactor(sales::field(unit, "factor")), amount(inputs.priceOf(unit))},
            QStringLiteral(" • "));
        auto* row = new SheetChoiceRow(QString::fromStdString(sales::textOf(sales::field(unit, "name"))), subtitle,
                                       QString(), inputs.direction, this);
        connect(row, &QPushButton::clicked, this, [this, i] { closeWith(this, int(i)); });
        column->addWidget(row);
        m_rows << row;
    }
}

QString UnitChoiceSheet::_formatFactor(const Json& value)
{
    return sales::formatFactor(value);
}

// The arguments are read only during construction. An empty batches array leaves the title alone,
// with no row to pick.
BatchChoiceSheet::BatchChoiceSheet(const PemuStrings& strings, const Json& product, const Json& batches,
                                   const std::function<QString(double)>& formatMoney, const QString& currency,
                                   Qt::LayoutDirection direction, QWidget* parent)
    : QWidget(parent)
{
    QVBoxLayout* column = sheetColumn(this);
    const QString name = QString::fromStdString(sales::textOf(sales::field(product, "name")));
    column->addWidget(
        sheetTitle(bidi::joinIsolated({name, strings.batchesExpiry()}, QStringLiteral(" • ")), direction, this));
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const Json& batch = batches[i];
        const std::string number = sales::textOf(sales::field(batch, "batch_no"));
        const QString title = number.empty() ? QStringLiteral("—") : QString::fromStdString(number);
        const QString subtitle = bidi::joinIsolated(
            {strings.saleInStock() + QStringLiteral(": ")
                 + QString::fromStdString(sales::fixedDecimals(sales::num(sales::field(batch, "quantity")), 0)),
             QString::fromStdString(sales::textOf(sales::field(batch, "expiry_date")))},
            QStringLiteral(" • "));
        // Only a null batch price falls back to the product's price. With a product price of 10, a
        // batch holding null shows 10, one holding 8 shows 8 and one holding 0 shows 0.
        const Json& ownPrice = sales::field(batch, "sale_price");
        const double price = sales::num(ownPrice.is_null() ? sales::field(product, "sale_price") : ownPrice);
        auto* row = new SheetChoiceRow(title, subtitle, bidi::isolated(formatMoney(price) + QLatin1Char(' ') + currency),
                                       direction, this);
        connect(row, &QPushButton::clicked, this, [this, i] { closeWith(this, int(i)); });
        column->addWidget(row);
        m_rows << row;
    }
}

// The parameters are taken by value so that they live in the coroutine frame: choice is read again
// after the wait, when the caller's own objects may be gone.
QCoro::Task<std::optional<Json>> showUnitSheet(QWidget* anchor, PemuLanguage language, UnitSheetChoice choice,
                                               std::function<QString(double)> formatMoney, QString currency)
{
    const PemuStrings strings(language);
    UnitChoiceSheet::Inputs inputs;
    inputs.productTitle = choice.productTitle;
    inputs.baseUnitName = choice.baseUnitName;
    inputs.currency = currency;
    inputs.factorLabel = strings.saleUnitFactor();
    inputs.basePrice = choice.basePrice;
    inputs.units = choice.units;
    // The prices were worked out with the batch in mind; a row finds its own by position.
    inputs.priceOf = [&choice](const Json& unit) {
        for (std::size_t i = 0; i < choice.units.size(); ++i) {
            if (&choice.units[i] == &unit || choice.units[i] == unit)
                return choice.unitPrices[i];
        }
        return 0.0;
    };
    inputs.formatMoney = std::move(formatMoney);
    inputs.direction = textDirection(language);
    BottomSheet* sheet = openSheet(anchor, language, new UnitChoiceSheet(std::move(inputs)), 1.0);
    const std::optional<QVariant> picked = co_await sheet->result();
    if (!picked)
        co_return std::nullopt;
    const int position = picked->toInt();
    // Tested before the cast below: -1 as std::size_t is a huge number, and the base unit would
    // come back as nullopt, like a cancelled sheet.
    if (position < 0)
        co_return choice.baseUnit;
    if (std::size_t(position) >= choice.units.size())
        co_return std::nullopt;
    co_return choice.units[std::size_t(position)];
}

QCoro::Task<std::optional<Json>> showBatchSheet(QWidget* anchor, PemuLanguage language, Json product, Json batches,
                                                std::function<QString(double)> formatMoney, QString currency)
{
    const PemuStrings strings(language);
    BottomSheet* sheet =
        openSheet(anchor, language,
                  new BatchChoiceSheet(strings, product, batches, formatMoney, currency, textDirection(language)), 1.0);
    const std::optional<QVariant> picked = co_await sheet->result();
    if (!picked)
        co_return std::nullopt;
    const int position = picked->toInt();
    // There is no base row here, so a negative position is no choice either. With three batches, 0
    // to 2 are valid.
    if (position < 0 || std::size_t(position) >= batches.size())
        co_return std::nullopt;
    co_return batches[std::size_t(position)];
}

// The controller and the cart are held by reference and must outlive the sheet's content.
// SalesCartView closes the sheet with true from its Checkout button, while its close button only
// dismisses it.
QCoro::Task<bool> showCartSheet(QWidget* anchor, RetailSalesController& controller, RetailSalesCart& cart)
{
    auto* content = new SalesCartView(SalesCartView::Form::sheet, controller, cart);
    // 72 % of the window with the handle; the rows scroll inside, the total and Checkout stay.
    content->setFixedHeight(std::max(240, int(anchor->window()->height() * 0.72) - 28));
    BottomSheet* sheet = openSheet(anchor, controller.inputs().language, content, 1.0);
    SnackBar::keepClearOf(content->checkoutButton());
    // The rows act on the screen's cart: the sheet goes with the screen.
    QObject::connect(anchor, &QObject::destroyed, sheet, [sheet] {
        sheet->setEnabled(false);
        sheet->dismiss();
    });
    const std::optional<QVariant> closed = co_await sheet->result();
    // A sheet that was dismissed holds no value, so has_value() must be tested before toBool() is
    // reached.
    co_return closed.has_value() && closed->toBool();
}

}  // namespace pemu
