/*
 * Turns one page of the inventory index into finished texts, colours and badges, so that painting
 * looks values up instead of reading JSON. A new page or a new language rebuilds the row views
 * inside a model reset, and data() then answers from them. The page is held as positions in a
 * shared index, so the index and the row list are replaced together in setRows(). The sort key
 * functions link table columns to the names the filters sort by.
 */
#include "features/inventory/widgets/InventoryRowsModel.h"

#include "core/localization/PemuStrings.h"
#include "core/util/NumberText.h"
#include "features/catalog/CatalogValues.h"
#include "features/inventory/InventoryRules.h"
#include "features/inventory/widgets/InventoryStyle.h"

namespace pemu::inventory {

namespace {

// A missing key and a JSON null both give the dash, while an empty string is passed on and leaves
// the cell blank.
QString textOrDash(const Json& product, const char* key)
{
    const Json* value = memberOf(product, key);
    if (value == nullptr || value->is_null())
        return QStringLiteral("—");
    return QString::fromStdString(value->is_string() ? value->get_ref<const std::string&>() : valueText(*value));
}

}  // namespace

InventoryRowsModel::InventoryRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

// Each entry of rows must be a valid position in the products of the index passed with it, because
// makeViews() looks them up without a range check.
void InventoryRowsModel::setRows(std::shared_ptr<const InventoryIndex> index, std::vector<int> rows)
{
    // The reset spans the swap and the rebuild, so no view reads while m_rows and m_views differ
    // in length.
    beginResetModel();
    // A null index is replaced by an empty one, so the other methods can use m_index without a
    // null check.
    m_index = index ? std::move(index) : std::make_shared<const InventoryIndex>();
    m_rows = std::move(rows);
    makeViews();
    endResetModel();
}

void InventoryRowsModel::makeViews()
{
    const PemuStrings strings(m_language);
    // Read once, so that the whole page is judged by one date even if midnight passes during the
    // loop.
    const QDate day = today();
    m_views.clear();
    m_views.reserve(m_rows.size());
    for (const int row : m_rows) {
        const Json& p = m_index->products()[static_cast<std::size_t>(row)];
        RowView view;
        view.texts[productColumn] = textOrDash(p, "name");
        view.texts[codeColumn] = textOrDash(p, "code");
        view.texts[categoryColumn] = textOrDash(p, "category_name");
        view.texts[stockColumn] = quantityText(quantity(p));
        view.texts[batchesColumn] = QString::number(batchCount(p));
        const std::string expiry = nearestExpiry(p);
        view.texts[expiryColumn] = expiry == kNoExpiry ? QStringLiteral("—") : QString::fromStdString(expiry);
        view.texts[activityColumn] = salesActivityText(p, day, m_language);
        const StockStatus status = stockStatus(p, day);
        view.texts[statusColumn] = style::statusWord(status, m_language);
        view.statusColour = style::statusColour(status);
        view.quantityColour = style::quantityColour(p);
        view.stagnant = isStagnant(p, day);
        // The unit stays empty when it is absent, so the test comes before textOrDash(), which
        // would give a dash.
        if (const Json* unit = memberOf(p, "base_unit_name"); unit != nullptr && !unit->is_null())
            view.unit = textOrDash(p, "base_unit_name");
        // Badges are added in a fixed order: stock, expiry, stagnant. Within the first two the
        // graver test comes first, so a product that passes both gets the red badge alone.
        if (isOutOfStock(p))
            view.badges.append({strings.inventoryMetricOutOfStock(), style::red()});
        else if (isLowStock(p))
            view.badges.append({strings.inventoryLowStock(), style::amber()});
        if (hasExpiry(p, true, day))
            view.badges.append({strings.inventoryBadgeExpiredBatch(), style::red()});
        else if (hasExpiry(p, false, day))
            view.badges.append({strings.inventoryExpiringSoon(), style::amber()});
        if (view.stagnant)
            view.badges.append({view.texts[activityColumn], style::amber()});
        m_views.push_back(std::move(view));
    }
}

void InventoryRowsModel::setLanguage(PemuLanguage language)
{
    if (language == m_language)
        return;
    beginResetModel();
    m_language = language;
    makeViews();
    endResetModel();
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1);
}

// With m_rows holding 12, 3 and 40, row 1 gives the product at position 3 of the index. The
// reference lasts no longer than the index does, so copy the product before anything that may call
// setRows().
const Json& InventoryRowsModel::product(int row) const
{
    return m_index->products()[static_cast<std::size_t>(m_rows.at(static_cast<std::size_t>(row)))];
}

QDate InventoryRowsModel::today() const
{
    return m_index->today().isValid() ? m_index->today() : QDate::currentDate();
}

QString InventoryRowsModel::sortKey(int column)
{
    switch (column) {
    case productColumn:
        return QStringLiteral("name");
    case codeColumn:
        return QStringLiteral("code");
    case stockColumn:
        return QStringLiteral("stock");
    case expiryColumn:
        return QStringLiteral("expiry");
    case activityColumn:
        return QStringLiteral("last_sale");
    default:
        return {};
    }
}

// The key "expiry" fails on columns 0 to 4 and gives 5; an unknown key such as "price" falls back
// to the product column.
int InventoryRowsModel::columnOfSortKey(const QString& key)
{
    for (int column = 0; column < columnCount_; ++column) {
        if (sortKey(column) == key)
            return column;
    }
    return productColumn;
}

int InventoryRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int InventoryRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant InventoryRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const RowView& row = view(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return column >= 0 && column < columnCount_ ? row.texts[std::size_t(column)] : QString();
    case Qt::ForegroundRole:
        if (column == stockColumn)
            return row.quantityColour;
        if (column == activityColumn)
            return style::grey();
        return style::dark();
    case Qt::TextAlignmentRole:
        if (column == stockColumn)
            return QVariant::fromValue(Qt::AlignTrailing | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeading | Qt::AlignVCenter);
    // Status has a colour on each row, activity just on stagnant ones; other cells return an
    // invalid value and so have no badge colour.
    case badgeColourRole:
        if (column == statusColumn)
            return row.statusColour;
        if (column == activityColumn && row.stagnant)
            return style::amber();
        return {};
    default:
        return {};
    }
}

QVariant InventoryRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const PemuStrings strings(m_language);
    switch (section) {
    case productColumn:
        return strings.inventoryColumnProduct();
    case codeColumn:
        return strings.inventoryColumnCode();
    case categoryColumn:
        return strings.inventoryColumnCategory();
    case stockColumn:
        return strings.inventoryColumnStock();
    case batchesColumn:
        return strings.inventoryColumnBatches();
    case expiryColumn:
        return strings.inventoryColumnNearestExpiry();
    case activityColumn:
        return strings.inventoryColumnSalesActivity();
    case statusColumn:
        return strings.inventoryColumnStatus();
    default:
        return {};
    }
}

}  // namespace pemu::inventory
