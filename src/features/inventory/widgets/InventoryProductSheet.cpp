/*
 * Builds the detail panel of one product and shows it in a bottom sheet. productSheetContent
 * stacks the name and codes, the quantity, the selling units and the batches in one column, taking
 * quantities and expiry from the stock rules. The labels hold finished texts, so the panel is a
 * snapshot that does not follow later changes to the product. showProductSheet puts this content
 * into a sheet, opens it and waits for its result. Small label helpers keep Latin and Arabic text
 * in place in either layout direction.
 */
#include "features/inventory/widgets/InventoryProductSheet.h"

#include "core/widgets/BidiText.h"
#include "core/localization/PemuStrings.h"
#include "core/util/NumberText.h"
#include "core/widgets/BottomSheet.h"
#include "features/catalog/widgets/CatalogIcons.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/CatalogValues.h"
#include "features/inventory/InventoryRules.h"
#include "features/inventory/widgets/InventoryStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace pemu::inventory {

namespace {

// Gives an empty text for a missing or null value, so callers choose what to show instead: a dash,
// another wording or nothing.
QString textOf(const Json* value)
{
    if (value == nullptr || value->is_null())
        return {};
    return QString::fromStdString(value->is_string() ? value->get_ref<const std::string&>() : valueText(*value));
}

// Looks at the value and not at the text, so an empty string stays empty and just a missing or
// null one becomes a dash.
QString orDash(const QString& text, const Json* value)
{
    return value == nullptr || value->is_null() ? QStringLiteral("—") : text;
}

QLabel* label(const QString& text, int size, int weight, const QColor& colour, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // By default a QLabel guesses whether its text is markup. Product data is free text, so a name
    // with angle brackets must show as written.
    l->setTextFormat(Qt::PlainText);
    l->setFont(palette::sized(size, weight));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

// A line of the sheet that starts at the sheet's start edge whatever its script: a Latin unit
// name in an Arabic sheet stands where an Arabic one does.
QLabel* startLabel(const QString& text, int size, int weight, const QColor& colour, QWidget* parent)
{
    // Takes the direction from the parent, so the parent's layout direction must be set before its
    // labels are made.
    QLabel* l = label(bidi::inDirection(bidi::isolated(text), parent->layoutDirection()), size, weight, colour, parent);
    // Leading means the start edge, which is the right one in a right-to-left sheet.
    l->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    l->setWordWrap(true);
    return l;
}

// A value at the row's end edge (a quantity, a barcode), read as written.
QLabel* endLabel(const QString& text, int size, int weight, const QColor& colour, QWidget* parent)
{
    // Isolated so that neighbouring right-to-left text cannot reorder its digits. It does not
    // wrap, unlike the start labels, so a barcode stays on one line.
    QLabel* l = label(bidi::isolated(text), size, weight, colour, parent);
    l->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    return l;
}

// The batch's glyph, a box in a tinted circle: red for an expired batch.
QLabel* batchMark(bool expired, QWidget* parent)
{
    const QColor colour = expired ? style::red() : style::blue();
    constexpr int side = 34;
    // Drawn at double size, 68 by 68 pixels, to stay sharp on dense screens. With the ratio set to
    // 2, the drawing below still counts in units of the 34 pixel side.
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // An alpha of 0x22 is 34 of 255, about 13 percent of the glyph's colour.
    painter.setBrush(palette::withAlpha(colour, 0x22));
    painter.drawEllipse(QRectF(0, 0, side, side));
    catalogicons::paintInventory(painter, QRectF(8, 8, side - 16, side - 16), colour);
    // Ended before the pixmap is handed on, since a pixmap should not be copied while a painter is
    // still active on it.
    painter.end();
    auto* mark = new QLabel(parent);
    mark->setPixmap(pixmap);
    mark->setFixedSize(side, side);
    return mark;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E3E8EF;"));
    return line;
}

}  // namespace

// The widget is returned without a parent, so the caller has to give it an owner.
QWidget* productSheetContent(const Json& product, QDate today, PemuLanguage language)
{
    const PemuStrings strings(language);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("inventoryProductSheet"));
    // Set before any label is made, because startLabel reads it from this widget when it prepares
    // the text.
    content->setLayoutDirection(textDirection(language));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 8, 20, 20);
    layout->setSpacing(8);

    const Json* name = memberOf(product, "name");
    layout->addWidget(startLabel(orDash(textOf(name), name), 18, QFont::Bold, style::dark(), content));
    const Json* code = memberOf(product, "code");
    // The code has its place even when missing, as a dash, while the barcode is added just when
    // there is one. Joining isolated parts keeps a Latin code and a barcode from swapping places
    // in an Arabic sheet.
    QStringList identity{orDash(textOf(code), code)};
    if (const Json* barcode = memberOf(product, "barcode"); barcode != nullptr && !barcode->is_null())
        identity << textOf(barcode);
    layout->addWidget(startLabel(bidi::joinIsolated(identity, QStringLiteral("  ·  ")), 13, QFont::Normal, style::grey(), content));

    auto* quantityCard = new QFrame(content);
    quantityCard->setObjectName(QStringLiteral("inventoryQuantityCard"));
    // Selected by object name, so that the background applies to the card and not to the labels
    // inside it.
    quantityCard->setStyleSheet(QStringLiteral("#inventoryQuantityCard { background: rgba(0, 74, 173, 26); border-radius: 12px; }"));
    auto* quantityRow = new QHBoxLayout(quantityCard);
    quantityRow->setContentsMargins(14, 12, 14, 12);
    // The stretch of 1 gives the caption the spare width and pushes the quantity to the end of the
    // card.
    quantityRow->addWidget(label(strings.inventoryCurrentQuantity(), 13, QFont::DemiBold, style::dark(), quantityCard), 1);
    quantityRow->addWidget(label(quantityText(quantity(product)), 24, QFont::Bold, style::blue(), quantityCard));
    layout->addWidget(quantityCard);

    const Json* units = memberOf(product, "units");
    const Json unitList = objectMaps(units);
    // Without units the section disappears, heading included. The batches below do it differently:
    // their heading remains and says that there are none.
    if (!unitList.empty()) {
        layout->addWidget(label(strings.inventorySellingUnits(), 15, QFont::Bold, style::dark(), content));
        for (const Json& unit : unitList) {
            auto* row = new QHBoxLayout;
            row->setSpacing(12);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            const Json* unitName = memberOf(unit, "name");
            // A layout is no widget and cannot be a parent, so the labels in these rows belong to
            // content.
            texts->addWidget(startLabel(orDash(textOf(unitName), unitName), 13, QFont::DemiBold, style::dark(), content));
            const Json* factor = memberOf(unit, "factor");
            // A unit without a factor reads as 1, one base piece, and not as a dash.
            const QString factorText = factor == nullptr || factor->is_null() ? QStringLiteral("1") : textOf(factor);
            texts->addWidget(startLabel(strings.inventoryPackFactor() + QStringLiteral(": ") + bidi::isolated(factorText), 12,
                                        QFont::Normal, style::grey(), content));
            row->addLayout(texts, 1);
            // A unit without a barcode gets an empty label here.
            row->addWidget(endLabel(textOf(memberOf(unit, "barcode")), 12, QFont::Normal, style::grey(), content));
            layout->addLayout(row);
        }
    }

    Json batches = objectMaps(memberOf(product, "batches"));
    layout->addWidget(label(batches.empty() ? strings.inventoryNoBatches() : strings.inventoryBatchesAndExpiry(), 15,
                            QFont::Bold, style::dark(), content));
    // By the expiry text; a batch without one sorts as "9999".
    auto expiryKey = [](const Json& batch) {
        // Ordinary dates begin with a smaller year, so "2026-11-15" sorts before "9999" and
        // undated batches come last.
        const Json* expiry = memberOf(batch, "expiry_date");
        return expiry == nullptr || expiry->is_null() ? std::string("9999") : valueText(*expiry);
    };
    // Stable, so batches with the same expiry keep the order they have in the product. Batches
    // without stock are listed too, though the nearest expiry in the report leaves them out.
    std::stable_sort(batches.begin(), batches.end(),
                     [&](const Json& a, const Json& b) { return expiryKey(a) < expiryKey(b); });
    bool first = true;
    for (const Json& batch : batches) {
        // Placed before each batch but the first, so three batches get two lines and none hangs at
        // the end.
        if (!first)
            layout->addWidget(divider(content));
        first = false;
        // One flag drives the red mark, the added word and the red line, so they cannot disagree.
        // It needs stock: a used-up batch with a past date stays blue and grey.
        const bool expired = isExpiredBatch(batch, today);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(batchMark(expired, content), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        const Json* number = memberOf(batch, "batch_no");
        const QString numberText = textOf(number);
        // Tests the text, so an empty batch number gets the wording for "none" just like a missing
        // one.
        texts->addWidget(startLabel(numberText.isEmpty() ? strings.inventoryNoBatchNumber() : numberText, 13,
                                    QFont::DemiBold, style::dark(), content));
        const Json* expiry = memberOf(batch, "expiry_date");
        QString expiryLine = strings.inventorySheetExpiry() + QStringLiteral(": ") + bidi::isolated(orDash(textOf(expiry), expiry));
        if (expired)
            expiryLine += QStringLiteral("  ·  ") + strings.inventorySheetExpired();
        texts->addWidget(startLabel(expiryLine, 12, QFont::Normal, expired ? style::red() : style::grey(), content));
        row->addLayout(texts, 1);
        row->addWidget(endLabel(quantityText(batchQuantity(batch)), 14, QFont::Bold, style::dark(), content));
        layout->addLayout(row);
    }
    // Takes up the spare height, so the rows stay together at the top when the sheet is taller
    // than its content.
    layout->addStretch(1);
    return content;
}

// The product is taken by value: a coroutine keeps its own copy, which stays valid while it is
// suspended, whatever the caller does with the original.
QCoro::Task<> showProductSheet(QWidget* anchor, Json product, QDate today, PemuLanguage language)
{
    auto* sheet = new BottomSheet(anchor);
    sheet->setObjectName(QStringLiteral("inventoryProductSheetPanel"));
    sheet->setDragHandleVisible(true);
    sheet->setMaximumHeightFraction(0.75);
    // The sheet gets the direction as well as the content, so its own parts are laid out the same
    // way.
    sheet->setLayoutDirection(textDirection(language));
    sheet->setContent(productSheetContent(product, today, language));
    sheet->open();
    // The coroutine ends when the sheet has its result. The value itself is not used, so a caller
    // learns just that the sheet is done.
    co_await sheet->result();
}

}  // namespace pemu::inventory
