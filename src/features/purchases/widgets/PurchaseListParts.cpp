/*
 * Supplies the parts of a purchases list: a model over JSON rows, a delegate that paints each row
 * as a card, a tile for an unsynced draft and a product filter with suggestions. The model holds a
 * pointer to the rows and a list of the positions to show, and the delegate draws only what it
 * gets through the model's roles. The tile and the filter field change no purchase data
 * themselves; they report the user's choice through signals. Text of mixed scripts goes through
 * the bidi helpers, so numbers and names keep their order in right-to-left layouts.
 */
#include "features/purchases/widgets/PurchaseListParts.h"

#include "core/widgets/BidiText.h"
#include "core/localization/PemuStrings.h"
#include "core/util/NumberText.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/WidgetPalette.h"
#include "features/purchases/PurchaseListRules.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace pemu {

namespace {

// Reads one value as text. The fallback stands in when the map is not an object, the key is
// missing or the value is null, so callers need no checks of their own for incomplete rows.
QString purchaseListText(const Json& map, const char* key, const QString& fallback = QString())
{
    if (!map.is_object())
        return fallback;
    const auto found = map.find(key);
    return found == map.end() || found->is_null() ? fallback : QString::fromStdString(valueText(*found));
}

}  // namespace

PurchaseListModel::PurchaseListModel(QObject* parent) : QAbstractListModel(parent) {}

// Keeps the pointer and does not copy the rows, so they must outlive their use here, and reset
// must be called again when they are replaced. The visible list holds positions in those rows: {4,
// 1} shows row 4 first, then row 1. Both change between begin and end, so views drop their old
// indexes.
void PurchaseListModel::reset(const Json* rows, std::vector<int> visible, PemuLanguage language)
{
    beginResetModel();
    m_rows = rows;
    m_visible = std::move(visible);
    m_language = language;
    endResetModel();
}

int PurchaseListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so an item has no children and a valid parent gives 0.
    return parent.isValid() ? 0 : static_cast<int>(m_visible.size());
}

QVariant PurchaseListModel::data(const QModelIndex& index, int role) const
{
    // Covers a model that has had no rows set yet and an index past the visible rows.
    if (!m_rows || !index.isValid() || index.row() >= rowCount())
        return {};
    // Two steps lead to the data: the view's row picks an entry of m_visible, and that entry picks
    // the JSON row. With {4, 1}, view row 1 reads JSON row 1 and view row 0 reads JSON row 4. The
    // entry is not range-checked, so reset must be given positions that exist.
    const int rowIndex = m_visible[std::size_t(index.row())];
    const Json& row = (*m_rows)[std::size_t(rowIndex)];
    // The texts are built in lambdas, so a request for one role does not pay for the others.
    const auto title = [&] {
        const auto supplier = row.find("supplier");
        return supplier != row.end() ? purchaseListText(*supplier, "name", QStringLiteral("—")) : QStringLiteral("—");
    };
    const auto subtitle = [&] {
        // The number, with its "#", and the date are each isolated, so in Arabic text their digits
        // and signs are not reordered with the words around them. In English, id 7 with 3 items
        // reads "Invoice #7", the date, then 3.
        return t(m_language, "فاتورة", "Invoice", "فاتورة") + QLatin1Char(' ') + bidi::isolated(QStringLiteral("#") + purchaseListText(row, "id"))
               + QStringLiteral(" • ") + bidi::isolated(purchaseListText(row, "date")) + QStringLiteral(" • ")
               + purchaseListText(row, "items_count", QStringLiteral("0"));
    };
    const auto amount = [&] {
        return bidi::isolated(purchaseListText(row, "total_amount", QStringLiteral("0")) + QLatin1Char(' ')
                              + purchaseListText(row, "currency", QStringLiteral("IQD")));
    };
    switch (role) {
    case Qt::DisplayRole:
        return title();
    case SubtitleRole:
        return subtitle();
    case AmountRole:
        return amount();
    case StatusRole:
        return purchaseListText(row, "payment_status");
    // Gives the position in the full rows, not in the view, so a handler can find the record while
    // the list is filtered.
    case RowIndexRole:
        return rowIndex;
    case Qt::AccessibleTextRole:
        // The delegate paints the card by itself, so a screen reader gets the whole content as one
        // text here.
        return QStringList{title(), subtitle(), amount(), purchaseListText(row, "payment_status")}.join(QStringLiteral(", "));
    default:
        return {};
    }
}

QSize PurchaseTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), 76);
}

// Draws the card from back to front: background, focus ring, glyph, chevron, then the texts. The
// painter is shared with the view, so its state is saved first and restored at the end.
void PurchaseTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(2, 4, -2, -4);
    const bool hovered = option.state & QStyle::State_MouseOver;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), 14, 14);
    painter->fillPath(shape, hovered ? QColor(0xF5, 0xF9, 0xFC) : QColor(Qt::white));
    painter->setPen(QPen(palette::outline(), 1));
    painter->drawPath(shape);
    if (option.state & QStyle::State_HasFocus)
        palette::paintFocusRing(*painter, shape);

    const Qt::LayoutDirection direction = option.direction;
    // Positions are written as for left-to-right and mirrored inside the card when the direction
    // is right-to-left. The square 12 from the left edge then stands 12 from the right edge.
    const auto place = [&](QRect rect) { return QStyle::visualRect(direction, card, rect); };
    // The receipt glyph: a tinted square with a sheet and three lines.
    const QRect square = place(QRect(card.left() + 12, card.center().y() - 20, 40, 40));
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette::withAlpha(palette::primary(), 30));
    painter->drawRoundedRect(square, 10, 10);
    painter->setPen(QPen(palette::primary(), 2));
    painter->setBrush(Qt::NoBrush);
    // The 40 by 40 square leaves a sheet 16 wide and 22 high; the integer division puts the lines
    // at 5, 11 and 16 below its top.
    const QRect sheet = square.adjusted(12, 9, -12, -9);
    painter->drawRect(sheet);
    for (int i = 1; i <= 3; ++i)
        painter->drawLine(sheet.left() + 3, sheet.top() + i * sheet.height() / 4, sheet.right() - 3, sheet.top() + i * sheet.height() / 4);

    // The chevron points along the reading direction.
    const QRect chevron = place(QRect(card.right() - 26, card.center().y() - 7, 14, 14));
    painter->setPen(QPen(palette::mutedInk(), 2));
    const bool rtl = direction == Qt::RightToLeft;
    // The tip is the side the reading runs towards, and back is the open side, drawn 4 in from the
    // opposite edge.
    const int tip = rtl ? chevron.left() : chevron.right();
    const int back = rtl ? chevron.right() - 4 : chevron.left() + 4;
    painter->drawLine(back, chevron.top(), tip, chevron.center().y());
    painter->drawLine(tip, chevron.center().y(), back, chevron.bottom());

    QFont bold = option.font;
    bold.setBold(true);
    QFont small = option.font;
    // The floor of 7 also covers a font set in pixels, whose point size reads as -1.
    small.setPointSizeF(std::max(7.0, option.font.pointSizeF() - 1));
    const QFontMetrics boldMetrics(bold);
    const QString amount = index.data(PurchaseListModel::AmountRole).toString();
    const QString status = index.data(PurchaseListModel::StatusRole).toString();
    // The end column is as wide as the wider of amount and status, measured in the fonts they are
    // drawn with, so neither is shortened; name and subtitle get the rest. In a card 400 wide with
    // endWidth 90, counted from its left edge, the texts take 64 to 265, the end column 273 to 362
    // and the chevron 373 to 386.
    const int endWidth = std::max(boldMetrics.horizontalAdvance(amount), QFontMetrics(small).horizontalAdvance(status)) + 4;
    const QRect end = place(QRect(card.right() - 36 - endWidth, card.top() + 12, endWidth, card.height() - 24));
    const QRect texts = place(QRect(card.left() + 64, card.top() + 12, card.width() - 64 - 44 - endWidth, card.height() - 24));
    const Qt::Alignment startSide = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment endSide = rtl ? Qt::AlignLeft : Qt::AlignRight;

    painter->setPen(palette::ink());
    painter->setFont(bold);
    // Each column is split in half by height: name and amount above, subtitle and status below. A
    // row 76 high gives a card of 68, columns of 44 and halves of 22.
    painter->drawText(texts.adjusted(0, 0, 0, -texts.height() / 2), startSide | Qt::AlignVCenter,
                      bidi::elided(boldMetrics, index.data(Qt::DisplayRole).toString(), texts.width()));
    painter->drawText(end.adjusted(0, 0, 0, -end.height() / 2), endSide | Qt::AlignVCenter, amount);
    painter->setFont(small);
    painter->setPen(palette::mutedInk());
    painter->drawText(texts.adjusted(0, texts.height() / 2, 0, 0), startSide | Qt::AlignVCenter,
                      bidi::elided(QFontMetrics(small), index.data(PurchaseListModel::SubtitleRole).toString(), texts.width()));
    painter->drawText(end.adjusted(0, end.height() / 2, 0, 0), endSide | Qt::AlignVCenter, status);
    painter->restore();
}

PurchaseDraftTile::PurchaseDraftTile(const Json& draft, PemuLanguage language, QWidget* parent) : QWidget(parent)
{
    const PemuStrings strings(language);
    setObjectName(QStringLiteral("purchaseDraftTile"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // sheet selects by object name, so the border does not spread to the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#purchaseDraftTile { background: white; border: 1px solid #FFE0B2; border-radius: 12px; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    auto* mark = new QLabel(this);
    mark->setPixmap(icons::icon(icons::paintRefresh, QColor(0xEF, 0x6C, 0x00), 22).pixmap(22, 22));
    layout->addWidget(mark);
    m_text = new QLabel(draftText(draft, language), this);
    // The supplier name and sync error are data, so they are shown as written and never read as
    // rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    layout->addWidget(m_text, 1);
    m_sync = new QPushButton(strings.purchasesSync(), this);
    // The draft's text is part of the accessible name, because several tiles would otherwise offer
    // buttons that sound the same.
    m_sync->setAccessibleName(strings.purchasesSync() + QStringLiteral(": ") + m_text->text());
    m_sync->setAutoDefault(false);
    layout->addWidget(m_sync);
    m_delete = icons::iconButton(icons::paintClose, QColor(0xD3, 0x2F, 0x2F), strings.purchasesDeleteDraft(), this);
    m_delete->setAccessibleName(strings.purchasesDeleteDraft() + QStringLiteral(": ") + m_text->text());
    layout->addWidget(m_delete);
    connect(m_sync, &QPushButton::clicked, this, &PurchaseDraftTile::syncRequested);
    connect(m_delete, &QToolButton::clicked, this, &PurchaseDraftTile::deleteRequested);
}

QString PurchaseDraftTile::draftText(const Json& draft, PemuLanguage language)
{
    // Every line starts at the reading edge whatever the script of the supplier or the error,
    // and the amount reads "total currency" as in the rest of the section.
    const Qt::LayoutDirection direction = textDirection(language);
    // The checks must stay in this order: subscripting a constant value needs an object that has
    // the key. A draft without a supplier name gets the general title, and its total is then not
    // shown.
    const bool named = draft.is_object() && draft.contains("supplier_name") && !draft["supplier_name"].is_null();
    QString text = named ? bidi::isolated(purchaseListText(draft, "supplier_name")) + QStringLiteral(" • ")
                               + bidi::isolated(purchaseListText(draft, "total") + QLatin1Char(' ')
                                                + purchaseListText(draft, "currency"))
                         : t(language, "مسودة شراء", "Purchase draft", "مسودة شراء");
    text = bidi::inDirection(text, direction);
    // A sync error goes on a line of its own, set in the reading direction separately from the
    // first line.
    if (const QString error = purchaseListText(draft, "sync_error"); draft.is_object() && draft.contains("sync_error")
                                                             && !draft["sync_error"].is_null())
        text += QLatin1Char('\n') + bidi::inDirection(error, direction);
    return text;
}

PurchaseProductFilterField::PurchaseProductFilterField(ProductList products, std::optional<long long> value,
                                                       const QString& label, const QString& hint, QWidget* parent)
    : QWidget(parent), m_products(std::move(products))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label, this);
    caption->setTextFormat(Qt::PlainText);
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    // Reads the member, not the parameter, which was already moved from in the initializer list.
    m_edit = new QLineEdit(productFilterText(m_products, value), this);
    m_edit->setPlaceholderText(hint);
    m_edit->setAccessibleName(label);
    row->addWidget(m_edit, 1);
    m_clear = icons::iconButton(icons::paintClose, palette::mutedInk(), hint, this, 18, 36);
    m_clear->setVisible(value.has_value());
    row->addWidget(m_clear);
    column->addLayout(row);
    m_chosen = value.has_value();

    m_model = new QStandardItemModel(this);
    m_completer = new QCompleter(m_model, this);
    // productFilterSuggestions does the matching, so the completer must show the model's rows as
    // they are. Its own filter would hide products found by a code and not by the start of the
    // entry.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // The completer is attached with setWidget and not installed on the edit, so it neither opens
    // nor fills in text by itself; suggest() opens it and choose() writes the name.
    m_completer->setWidget(m_edit);
    m_completer->popup()->setMaximumSize(520, 300);
    // textEdited fires for typing only, so the setText and clear calls in this class do not start
    // a new search.
    connect(m_edit, &QLineEdit::textEdited, this, &PurchaseProductFilterField::suggest);
    // The popup is unfiltered, so its row number is also the position in m_suggestions.
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { choose(index.row()); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (!m_suggestions.empty())
            choose(0);
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_edit->clear();
        m_clear->hide();
        // Clearing the edit does not run suggest(), so the old suggestions are dropped here;
        // otherwise Enter in the empty field would still choose the first one.
        m_suggestions.clear();
        m_model->clear();
        Q_EMIT changed(std::nullopt);
    });
}

int PurchaseProductFilterField::suggestionCount() const
{
    return static_cast<int>(m_suggestions.size());
}

// Fills m_suggestions and the popup's model in the same order, which choose() depends on. Typing
// alone emits no change; the filter moves on when a product is chosen or the field is cleared.
void PurchaseProductFilterField::suggest(const QString& text)
{
    m_suggestions = productFilterSuggestions(m_products, text);
    m_model->clear();
    for (const Json* product : m_suggestions) {
        QStringList codes;
        for (const char* key : {"sku", "barcode", "local_code"}) {
            // Blank codes are left out, so no stray separator appears. A product with sku "A1" and
            // barcode "123" shows its name, then "A1 • 123" on a second line.
            if (const QString code = purchaseListText(*product, key); !code.trimmed().isEmpty())
                codes << code;
        }
        QString entry = purchaseListText(*product, "name", QStringLiteral("—"));
        if (!codes.isEmpty())
            entry += QLatin1Char('\n') + codes.join(QStringLiteral(" • "));
        auto* item = new QStandardItem(entry);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    // With no matches an open popup is hidden, since its rows are gone. Otherwise its width
    // follows the edit between 260 and 520: an edit 200 wide gives 260, one of 400 gives 400, one
    // of 900 gives 520.
    if (m_suggestions.empty())
        m_completer->popup()->hide();
    else
        m_completer->complete(QRect(0, 0, std::min(520, std::max(m_edit->width(), 260)), m_edit->height()));
}

void PurchaseProductFilterField::choose(int row)
{
    // An invalid index has row -1, so both ends are checked before the row is used as a position.
    if (row < 0 || row >= suggestionCount())
        return;
    const Json& product = *m_suggestions[std::size_t(row)];
    const auto id = product.find("id");
    // The id may be missing or not readable as an integer; productId is then empty, and the clear
    // button stays hidden.
    const std::optional<long long> productId = id == product.end() ? std::nullopt : truncatedInteger(*id);
    m_edit->setText(purchaseListText(product, "name", QStringLiteral("—")));
    m_completer->popup()->hide();
    m_clear->setVisible(productId.has_value());
    Q_EMIT changed(productId);
}

}  // namespace pemu
