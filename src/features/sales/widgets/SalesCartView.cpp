#include "features/sales/widgets/SalesCartView.h"

#include "core/widgets/BidiText.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/DoublePressGuard.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/TabOrder.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/widgets/CatalogIcons.h"
#include "features/sales/RetailSalesCart.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/SalesProductRules.h"
#include "features/sales/SalesValues.h"
#include "features/sales/widgets/SalesCartIcons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pemu {

namespace {

QLabel* cartLabel(QWidget* parent, int pixelSize, int weight)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(palette::sized(pixelSize, weight));
    return label;
}

// Rows made in one turn of the event loop. A cart read from its file with a hundred lines would
// otherwise hold the window while every row is made, styled and laid out at once; the rest
// follow on the next turns, the first ones (those in view) first. A few a turn: a row costs a
// few milliseconds on a loaded machine, and a turn must stay short whatever the cart holds.
constexpr std::size_t kRowsPerTurn = 4;

// The look of the rows, set once on the column that holds them: a style sheet of each row's own
// would be read again for every row made.
const QString kRowsStyle = QStringLiteral(
    "#salesCartRows { background: transparent; }"
    "#salesCartRow { background: #F7FAFC; border: 1px solid #E2EAF0; border-radius: 10px; }"
    "QToolButton#salesCartStep { border: 1px solid #D5E0EA; border-radius: 16px; background: #FFFFFF; }"
    "QToolButton#salesCartStep:hover { background: #EEF4FB; }");

QToolButton* stepButton(icons::Painter paint, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("salesCartStep"));
    button->setIcon(icons::icon(paint, palette::primary(), 18));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(32, 32);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);  // the line is the stop (SalesCartRow)
    return button;
}

// "<amount> <currency>", kept together when an Arabic line holds it.
QString amountWithCurrency(const RetailSalesController& controller, double amount)
{
    return bidi::isolated(controller._money(amount) + QLatin1Char(' ') + controller._baseCurrency());
}

// What a row stands for: its line's product, unit and batch (the quantity a step changes).
Json rowEntry(const Json& line)
{
    return Json::array({sales::field(line, "product_id"), sales::field(line, "product_unit_id"),
                        sales::field(line, "stock_batch_id")});
}

QString cartTitle(const PemuStrings& s, const Json& cart)
{
    return s.saleCart() + QStringLiteral(" (") + QString::number(cart.size()) + QLatin1Char(')');
}

// The row's texts in the row's font (whose family follows the interface language).
QFont nameFont(const QWidget& row) { return palette::font(row.font(), 14, QFont::Bold); }
QFont detailFont(const QWidget& row) { return palette::font(row.font(), 12, QFont::Normal); }
QFont quantityFont(const QWidget& row) { return palette::font(row.font(), 15, QFont::Bold); }
QFont lineTotalFont(const QWidget& row) { return palette::font(row.font(), 14, QFont::Bold); }
constexpr int kNameToDetail = 2;
constexpr int kQuantityWidth = 30;
constexpr int kLineTotalWidth = 76;

int lineHeight(const QFont& font)
{
    return int(std::ceil(QFontMetricsF(font).lineSpacing()));
}

int textWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// One line of text in `area`, cut with an ellipsis when longer, at the start edge of the row's
// direction unless `alignment` says otherwise.
void drawLine(QPainter& painter, const QRect& area, const QFont& font, const QColor& colour, const QString& text,
              Qt::Alignment alignment)
{
    painter.setFont(font);
    painter.setPen(colour);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, area.width());
    painter.drawText(area, int(alignment | Qt::AlignVCenter), shown);
}

}  // namespace

// The rows of the cart one under the other, each at the place of its line: a row that comes or
// goes moves no other, so a long cart's column is not laid out again as a whole for each row its
// next turn makes (a line not yet made leaves its place empty until then).
class SalesCartColumn : public QWidget {
public:
    static constexpr int kSpacing = 7;

    SalesCartColumn(const std::vector<SalesCartRow*>& rows, QWidget* parent) : QWidget(parent), m_rows(rows) {}

    void setLines(std::size_t lines)
    {
        if (lines == m_lines)
            return;
        m_lines = lines;
        updateGeometry();
    }
    void place(SalesCartRow* row, std::size_t index)
    {
        if (!fitRowHeight(*row))
            row->setGeometry(0, top(index), width(), m_rowHeight);
    }
    QSize sizeHint() const override
    {
        return QSize(m_minimumWidth, m_lines == 0 ? 0 : top(m_lines) - kSpacing);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (event->oldSize().width() != width())
            placeAll();
    }
    bool event(QEvent* event) override
    {
        // A row's size changed (a font of another language): every place moves with it.
        if (event->type() == QEvent::LayoutRequest) {
            const auto first = std::find_if(m_rows.begin(), m_rows.end(), [](const SalesCartRow* row) { return row != nullptr; });
            if (first != m_rows.end())
                fitRowHeight(**first);
        }
        return QWidget::event(event);
    }

private:
    int top(std::size_t index) const { return int(index) * (m_rowHeight + kSpacing); }
    // True when the rows' height changed and every row was placed anew.
    bool fitRowHeight(const SalesCartRow& row)
    {
        const int height = row.sizeHint().height();
        const int minimumWidth = row.minimumSizeHint().width();
        if (height == m_rowHeight && minimumWidth == m_minimumWidth)
            return false;
        m_rowHeight = height;
        m_minimumWidth = minimumWidth;
        updateGeometry();
        placeAll();
        return true;
    }
    void placeAll()
    {
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i] != nullptr)
                m_rows[i]->setGeometry(0, top(i), width(), m_rowHeight);
        }
    }

    const std::vector<SalesCartRow*>& m_rows;
    std::size_t m_lines = 0;
    int m_rowHeight = 0;
    int m_minimumWidth = 0;
};

SalesCartRow::SalesCartRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesCartRow"));  // styled by the column that holds it
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);

    m_textsSlot = new QSpacerItem(0, 0);
    row->addItem(m_textsSlot);
    m_minus = stepButton(carticons::paintMinus, this);
    row->addWidget(m_minus);
    m_quantitySlot = new QSpacerItem(0, 0);
    row->addItem(m_quantitySlot);
    m_plus = stepButton(carticons::paintPlus, this);
    row->addWidget(m_plus);
    m_totalSlot = new QSpacerItem(0, 0);
    row->addItem(m_totalSlot);
    fitSlots();

    connect(m_minus, &QToolButton::clicked, this, [this] { Q_EMIT stepped(-1); });
    connect(m_plus, &QToolButton::clicked, this, [this] { Q_EMIT stepped(+1); });
}

void SalesCartRow::setLine(const Json& line, const RetailSalesController& controller)
{
    const double quantity = sales::num(sales::field(line, "quantity"));
    const double price = sales::num(sales::field(line, "price"));
    const QString name = QString::fromStdString(sales::textOf(sales::field(line, "product_name")));
    const QString unit = QString::fromStdString(sales::textOf(sales::field(line, "unit_name")));
    m_name = name;
    m_detail = bidi::joinIsolated({controller._money(price) + QLatin1Char(' ') + controller._baseCurrency(), unit},
                                  QStringLiteral(" • "));
    m_quantity = QString::fromStdString(sales::fixedDecimals(quantity, 0));
    m_lineTotal = controller._money(quantity * price);
    fitSlots();
    m_minus->setAccessibleName(QStringLiteral("− ") + name);
    m_plus->setAccessibleName(QStringLiteral("+ ") + name);
    // Read as a screen reader meets the line: the product, then what the line holds.
    const PemuStrings s = controller.strings();
    setAccessibleName(name);
    setAccessibleDescription(s.saleQuantity() + QStringLiteral(": ") + m_quantity + QStringLiteral(" • ")
                             + bidi::withoutMarks(m_detail) + QStringLiteral(" • ") + s.saleTotal()
                             + QStringLiteral(": ") + m_lineTotal);
    update();
}

void SalesCartRow::fitSlots()
{
    // The number slots widen for a long number, as the labels they stand for did.
    const QSize texts(0, lineHeight(nameFont(*this)) + kNameToDetail + lineHeight(detailFont(*this)));
    const QSize quantity(std::max(kQuantityWidth, textWidth(quantityFont(*this), m_quantity)), lineHeight(quantityFont(*this)));
    const QSize total(std::max(kLineTotalWidth, textWidth(lineTotalFont(*this), m_lineTotal)), lineHeight(lineTotalFont(*this)));
    if (texts == m_textsSlot->sizeHint() && quantity == m_quantitySlot->sizeHint() && total == m_totalSlot->sizeHint())
        return;
    m_textsSlot->changeSize(texts.width(), texts.height(), QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_quantitySlot->changeSize(quantity.width(), quantity.height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_totalSlot->changeSize(total.width(), total.height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout()->invalidate();
}

void SalesCartRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        fitSlots();
    QWidget::changeEvent(event);
}

void SalesCartRow::keyPressEvent(QKeyEvent* event)
{
    // "+" comes with Shift on most layouts, "=" shares its key; "−" also from the number pad.
    const Qt::KeyboardModifiers others = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const int key = event->key();
    if (others == Qt::NoModifier && (key == Qt::Key_Plus || key == Qt::Key_Equal)) {
        Q_EMIT stepped(+1);
        return;
    }
    if (others == Qt::NoModifier && key == Qt::Key_Minus) {
        Q_EMIT stepped(-1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void SalesCartRow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);  // the style sheet's box is painted as the background
    QPainter painter(this);
    const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    const QRect texts = m_textsSlot->geometry();
    const QFont name = nameFont(*this);
    const QFont detail = detailFont(*this);
    const int nameHeight = lineHeight(name);
    const int top = texts.top() + (texts.height() - (nameHeight + kNameToDetail + lineHeight(detail))) / 2;
    drawLine(painter, QRect(texts.left(), top, texts.width(), nameHeight), name, palette::ink(), m_name, start);
    drawLine(painter, QRect(texts.left(), top + nameHeight + kNameToDetail, texts.width(), lineHeight(detail)), detail,
             palette::mutedInk(), m_detail, start);
    const QColor numbers = palette().color(QPalette::WindowText);
    drawLine(painter, m_quantitySlot->geometry(), quantityFont(*this), numbers, m_quantity, Qt::AlignHCenter);
    drawLine(painter, m_totalSlot->geometry(), lineTotalFont(*this), numbers, m_lineTotal,
             layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight);
    if (!hasFocus())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette::primary(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
}

void SalesCartRow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void SalesCartRow::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

SalesCartView::SalesCartView(Form form, RetailSalesController& controller, RetailSalesCart& cart, QWidget* parent)
    : QWidget(parent), m_form(form), m_controller(controller), m_cart(cart)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(form == Form::panel ? 18 : 20, 14, form == Form::panel ? 18 : 20, 16);
    layout->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    m_title = cartLabel(this, 18, QFont::ExtraBold);
    titleRow->addWidget(m_title, 1);
    if (form == Form::panel) {
        m_clear = new QPushButton(this);
        m_clear->setFlat(true);
        m_clear->setCursor(Qt::PointingHandCursor);
        m_clear->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; font-weight: 600; border: none; padding: 4px 8px; }"
                                              "QPushButton:hover { background: #FFF0EE; border-radius: 8px; }"));
        connect(m_clear, &QPushButton::clicked, this, [this] { m_cart.clearCart(); });
        titleRow->addWidget(m_clear);
    } else {
        m_close = new QToolButton(this);
        m_close->setAutoRaise(true);
        m_close->setIcon(icons::icon(catalogicons::paintClose, palette::ink(), 20));
        m_close->setFixedSize(36, 36);
        connect(m_close, &QToolButton::clicked, this, [this] {
            if (BottomSheet* sheet = BottomSheet::of(this))
                sheet->dismiss();
        });
        titleRow->addWidget(m_close);
    }
    layout->addLayout(titleRow);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rowsHost = new SalesCartColumn(m_rows, m_scroll);
    m_column = rowsHost;
    rowsHost->setObjectName(QStringLiteral("salesCartRows"));
    rowsHost->setStyleSheet(kRowsStyle);
    m_scroll->setWidget(rowsHost);
    DoublePressGuard::followMoves(rowsHost);
    m_scroll->viewport()->setAutoFillBackground(false);
    rowsHost->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    m_empty = cartLabel(this, 14, QFont::Medium);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setStyleSheet(QStringLiteral("color: #6B7C8F;"));
    layout->addWidget(m_empty, 1);

    if (form == Form::sheet) {
        auto* divider = new QFrame(this);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: #E2EAF0; border: none;"));
        layout->addWidget(divider);
    }
    auto* totalRow = new QHBoxLayout;
    m_totalLabel = cartLabel(this, 16, QFont::Bold);
    totalRow->addWidget(m_totalLabel, 1);
    m_totalAmount = cartLabel(this, 18, QFont::ExtraBold);
    m_totalAmount->setStyleSheet(QStringLiteral("color: #004AAD;"));
    totalRow->addWidget(m_totalAmount);
    layout->addLayout(totalRow);

    m_checkout = new QPushButton(this);
    m_checkout->setProperty("buttonStyle", QStringLiteral("filled"));
    m_checkout->setMinimumHeight(46);
    connect(m_checkout, &QPushButton::clicked, this, [this] {
        if (m_form == Form::panel) {
            Q_EMIT checkoutRequested();
        } else if (BottomSheet* sheet = BottomSheet::of(this)) {
            sheet->done(true);
        }
    });
    layout->addWidget(m_checkout);
    // While a checkout runs (the sale is saved and sent before its dialog opens) the button
    // turns a ring instead of taking another press.
    m_checkoutBusy = new CircularSpinner(22, m_checkout);
    m_checkoutBusy->setColor(Qt::white);
    m_checkoutBusy->hide();

    connect(&m_controller, &RetailSalesController::changed, this, &SalesCartView::refresh);
    refresh();
}

bool SalesCartView::hasHeightForWidth() const
{
    return minimumHeight() == maximumHeight() || QWidget::hasHeightForWidth();
}

int SalesCartView::heightForWidth(int width) const
{
    if (minimumHeight() == maximumHeight())
        return minimumHeight();
    return QWidget::heightForWidth(width);
}

void SalesCartView::refresh()
{
    const PemuStrings s = m_controller.strings();
    const Json& cart = m_controller.state().cart;
    setLayoutDirection(textDirection(m_controller.inputs().language));
    m_title->setText(cartTitle(s, cart));
    if (m_clear) {
        m_clear->setText(s.saleClearCart());
        m_clear->setVisible(!cart.empty());
    }
    if (m_close)
        m_close->setAccessibleName(s.close());

    // Rows are reused: a step changes the texts of the rows there are. A row whose line and
    // number texts are as they were keeps its texts (a cart of a hundred lines is redrawn at
    // every change of the screen's state).
    const QString textsFor = QString::number(int(m_controller.inputs().language)) + QLatin1Char('|')
                             + m_controller._baseCurrency() + QLatin1Char('|') + m_controller._money(1234.5);
    if (textsFor != m_rowTextsFor) {
        m_rowTextsFor = textsFor;
        m_rowShown.assign(m_rowShown.size(), Json());
    }
    const std::size_t linesBefore = m_rows.size();
    dropRowsPast(cart.size());
    m_rows.resize(cart.size(), nullptr);
    m_rowShown.resize(cart.size());
    m_column->setLines(cart.size());
    // Lines just added (a scan, a tap) get their rows now, whatever is still to be made before
    // them; then the first rows still missing, those in view first.
    std::size_t budget = kRowsPerTurn;
    bool rowsAdded = false;
    for (std::size_t i = linesBefore; i < cart.size() && budget > 0; ++i, --budget)
        rowsAdded |= makeRow(i);
    for (std::size_t i = 0; i < cart.size() && budget > 0; ++i) {
        if (m_rows[i] == nullptr) {
            rowsAdded |= makeRow(i);
            --budget;
        }
    }
    const bool rowsMissing = std::find(m_rows.begin(), m_rows.end(), nullptr) != m_rows.end();
    if (rowsMissing && !m_moreRowsPending) {
        m_moreRowsPending = true;
        QTimer::singleShot(0, this, [this] {
            m_moreRowsPending = false;
            refresh();
        });
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Json& shown = m_rowShown[i];
        if (m_rows[i] == nullptr || shown == cart[i])
            continue;
        // A row that now shows another line (the lines after a removed one move up) is another
        // control under the pointer and the keyboard: a burst that removed its line stops there.
        if (!shown.is_null() && rowEntry(shown) != rowEntry(cart[i]))
            DoublePressGuard::surfaceAppeared(m_rows[i]);
        shown = cart[i];
        m_rows[i]->setLine(shown, m_controller);
    }
    // Ordered once the last row is made, and again when rows come: walking the whole view every
    // turn of a long cart's rows would cost the window more than the rows themselves.
    if (!rowsMissing && (rowsAdded || !m_tabsOrdered)) {
        m_tabsOrdered = true;
        orderTabsByLayout(this);  // new lines before Checkout
    }
    m_scroll->setVisible(!cart.empty());
    m_empty->setVisible(cart.empty());
    m_empty->setText(s.saleEmptyCart());

    m_totalLabel->setText(s.saleTotal());
    m_totalAmount->setText(amountWithCurrency(m_controller, m_cart._total()));
    m_checkout->setText(s.saleCheckout());
    m_checkout->setAccessibleName(s.saleCheckout());
    m_checkout->setEnabled(m_cart.checkoutOffered());
    const bool checkingOut = m_controller.state().checkingOut;
    m_checkout->setText(checkingOut ? QString() : s.saleCheckout());
    m_checkoutBusy->setVisible(checkingOut);
    if (checkingOut)
        m_checkoutBusy->move((m_checkout->width() - m_checkoutBusy->width()) / 2,
                             (m_checkout->height() - m_checkoutBusy->height()) / 2);
}

bool SalesCartView::makeRow(std::size_t index)
{
    if (m_rows[index] != nullptr)
        return false;
    auto* row = new SalesCartRow(m_column);
    connect(row, &SalesCartRow::stepped, this, [this, index](double step) { m_cart._changeQuantity(index, step); });
    m_rows[index] = row;
    m_rowShown[index] = Json();
    // The column's children stay in the order of their lines, as Tab and a screen reader go.
    const auto next = std::find_if(m_rows.begin() + std::ptrdiff_t(index) + 1, m_rows.end(),
                                   [](const SalesCartRow* made) { return made != nullptr; });
    if (next != m_rows.end())
        row->stackUnder(*next);
    m_column->place(row, index);
    row->show();
    return true;
}

void SalesCartView::dropRowsPast(std::size_t lines)
{
    while (m_rows.size() > lines) {
        SalesCartRow* gone = m_rows.back();
        m_rows.pop_back();
        m_rowShown.pop_back();
        if (gone == nullptr)
            continue;
        // The line whose − removed it keeps the keyboard on the cart: the focus goes to the
        // line now in its place, else the last one (rows stand for positions).
        const auto last = std::find_if(m_rows.rbegin(), m_rows.rend(), [](const SalesCartRow* made) { return made != nullptr; });
        if (gone->hasFocus() && last != m_rows.rend()) {
            (*last)->setFocus(Qt::OtherFocusReason);
            DoublePressGuard::surfaceAppeared(*last);
        }
        delete gone;
    }
}

bool SalesCartView::rowsComplete() const
{
    return m_rows.size() == m_controller.state().cart.size()
           && std::find(m_rows.begin(), m_rows.end(), nullptr) == m_rows.end();
}

void SalesCartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_checkoutBusy != nullptr)
        m_checkoutBusy->move((m_checkout->width() - m_checkoutBusy->width()) / 2,
                         (m_checkout->height() - m_checkoutBusy->height()) / 2);
}

SalesCartBar::SalesCartBar(RetailSalesController& controller, RetailSalesCart& cart, QWidget* parent)
    : QPushButton(parent), m_controller(controller), m_cart(cart)
{
    setObjectName(QStringLiteral("salesCartBarButton"));
    setMinimumHeight(64);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral(
        // The theme gives buttons a height of their own; this one holds two lines.
        "#salesCartBarButton { background: #004AAD; border: none; border-radius: 14px; color: white;"
        " padding: 0px; min-height: 60px; }"
        "#salesCartBarButton:disabled { background: #AFC3DA; }"
        "#salesCartBarButton QLabel { color: white; background: transparent; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 8, 18, 8);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_count = cartLabel(this, 14, QFont::Bold);
    texts->addWidget(m_count);
    m_total = cartLabel(this, 16, QFont::ExtraBold);
    texts->addWidget(m_total);
    row->addLayout(texts, 1);
    m_basket = new QLabel(this);
    m_basket->setPixmap(icons::icon(carticons::paintBasket, Qt::white, 22).pixmap(22, 22));
    row->addWidget(m_basket);
    m_checkoutText = cartLabel(this, 15, QFont::Bold);
    row->addWidget(m_checkoutText);
    for (QLabel* label : {m_count, m_total, m_checkoutText})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_basket->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(&m_controller, &RetailSalesController::changed, this, &SalesCartBar::refresh);
    refresh();
}

void SalesCartBar::refresh()
{
    const PemuStrings s = m_controller.strings();
    setLayoutDirection(textDirection(m_controller.inputs().language));
    m_count->setText(s.saleCart() + QStringLiteral(": ") + QString::number(m_cart.itemCount()));
    // A line of only the amount would otherwise stand at the left edge of an Arabic bar.
    m_total->setText(bidi::inDirection(amountWithCurrency(m_controller, m_cart._total()), layoutDirection()));
    m_checkoutText->setText(s.saleCheckout());
    setAccessibleName(m_count->text() + QStringLiteral(", ") + bidi::withoutMarks(m_total->text()));
    setEnabled(!m_controller.state().cart.empty());
}

}  // namespace pemu
