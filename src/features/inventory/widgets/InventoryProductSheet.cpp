#include "features/inventory/widgets/InventoryProductSheet.h"

#include "core/localization/PemuStrings.h"
#include "core/util/NumberText.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/CatalogValues.h"
#include "features/inventory/InventoryRules.h"
#include "features/inventory/widgets/InventoryStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace pemu::inventory {

namespace {

QString textOf(const Json* value)
{
    if (value == nullptr || value->is_null())
        return {};
    return QString::fromStdString(value->is_string() ? value->get_ref<const std::string&>() : valueText(*value));
}

QString orDash(const QString& text, const Json* value)
{
    return value == nullptr || value->is_null() ? QStringLiteral("—") : text;
}

QLabel* label(const QString& text, int size, int weight, const QColor& colour, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(palette::sized(size, weight));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E3E8EF;"));
    return line;
}

}  // namespace

QWidget* productSheetContent(const Json& product, QDate today, PemuLanguage language)
{
    const PemuStrings strings(language);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("inventoryProductSheet"));
    content->setLayoutDirection(textDirection(language));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 8, 20, 20);
    layout->setSpacing(8);

    const Json* name = memberOf(product, "name");
    layout->addWidget(label(orDash(textOf(name), name), 18, QFont::Bold, style::dark(), content));
    const Json* code = memberOf(product, "code");
    QString identity = orDash(textOf(code), code);
    if (const Json* barcode = memberOf(product, "barcode"); barcode != nullptr && !barcode->is_null())
        identity += QStringLiteral("  ·  ") + textOf(barcode);
    layout->addWidget(label(identity, 13, QFont::Normal, style::grey(), content));

    auto* quantityCard = new QFrame(content);
    quantityCard->setObjectName(QStringLiteral("inventoryQuantityCard"));
    quantityCard->setStyleSheet(QStringLiteral("#inventoryQuantityCard { background: rgba(0, 74, 173, 26); border-radius: 12px; }"));
    auto* quantityRow = new QHBoxLayout(quantityCard);
    quantityRow->setContentsMargins(14, 12, 14, 12);
    quantityRow->addWidget(label(strings.inventoryCurrentQuantity(), 13, QFont::DemiBold, style::dark(), quantityCard), 1);
    quantityRow->addWidget(label(quantityText(quantity(product)), 24, QFont::Bold, style::blue(), quantityCard));
    layout->addWidget(quantityCard);

    const Json* units = memberOf(product, "units");
    const Json unitList = objectMaps(units);
    if (!unitList.empty()) {
        layout->addWidget(label(strings.inventorySellingUnits(), 15, QFont::Bold, style::dark(), content));
        for (const Json& unit : unitList) {
            auto* row = new QHBoxLayout;
            auto* texts = new QVBoxLayout;
            const Json* unitName = memberOf(unit, "name");
            texts->addWidget(label(orDash(textOf(unitName), unitName), 13, QFont::DemiBold, style::dark(), content));
            const Json* factor = memberOf(unit, "factor");
            const QString factorText = factor == nullptr || factor->is_null() ? QStringLiteral("1") : textOf(factor);
            texts->addWidget(label(strings.inventoryPackFactor() + QStringLiteral(": ") + factorText, 12, QFont::Normal,
                                   style::grey(), content));
            row->addLayout(texts, 1);
            row->addWidget(label(textOf(memberOf(unit, "barcode")), 12, QFont::Normal, style::grey(), content));
            layout->addLayout(row);
        }
    }

    Json batches = objectMaps(memberOf(product, "batches"));
    layout->addWidget(label(batches.empty() ? strings.inventoryNoBatches() : strings.inventoryBatchesAndExpiry(), 15,
                            QFont::Bold, style::dark(), content));
    // By the expiry text; a batch without one sorts as "9999".
    auto expiryKey = [](const Json& batch) {
        const Json* expiry = memberOf(batch, "expiry_date");
        return expiry == nullptr || expiry->is_null() ? std::string("9999") : valueText(*expiry);
    };
    std::stable_sort(batches.begin(), batches.end(),
                     [&](const Json& a, const Json& b) { return expiryKey(a) < expiryKey(b); });
    bool first = true;
    for (const Json& batch : batches) {
        if (!first)
            layout->addWidget(divider(content));
        first = false;
        const bool expired = isExpiredBatch(batch, today);
        auto* row = new QHBoxLayout;
        auto* marker = new QLabel(content);
        marker->setFixedSize(10, 10);
        marker->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;")
                                  .arg((expired ? style::red() : style::blue()).name()));
        row->addWidget(marker, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        const Json* number = memberOf(batch, "batch_no");
        const QString numberText = textOf(number);
        texts->addWidget(label(numberText.isEmpty() ? strings.inventoryNoBatchNumber() : numberText, 13, QFont::DemiBold,
                               style::dark(), content));
        const Json* expiry = memberOf(batch, "expiry_date");
        QString expiryLine = strings.inventorySheetExpiry() + QStringLiteral(": ") + orDash(textOf(expiry), expiry);
        if (expired)
            expiryLine += QStringLiteral("  ·  ") + strings.inventorySheetExpired();
        texts->addWidget(label(expiryLine, 12, QFont::Normal, expired ? style::red() : style::grey(), content));
        row->addLayout(texts, 1);
        row->addWidget(label(quantityText(batchQuantity(batch)), 14, QFont::Bold, style::dark(), content));
        layout->addLayout(row);
    }
    layout->addStretch(1);
    return content;
}

QCoro::Task<> showProductSheet(QWidget* anchor, Json product, QDate today, PemuLanguage language)
{
    auto* sheet = new BottomSheet(anchor);
    sheet->setObjectName(QStringLiteral("inventoryProductSheetPanel"));
    sheet->setDragHandleVisible(true);
    sheet->setMaximumHeightFraction(0.75);
    sheet->setLayoutDirection(textDirection(language));
    sheet->setContent(productSheetContent(product, today, language));
    sheet->open();
    co_await sheet->result();
}

}  // namespace pemu::inventory
