#include "features/inventory/widgets/InventoryRowsModel.h"

#include "core/localization/PemuStrings.h"
#include "core/util/NumberText.h"
#include "features/catalog/CatalogValues.h"
#include "features/inventory/InventoryRules.h"
#include "features/inventory/widgets/InventoryStyle.h"

namespace pemu::inventory {

namespace {

QString textOrDash(const Json& product, const char* key)
{
    const Json* value = memberOf(product, key);
    if (value == nullptr || value->is_null())
        return QStringLiteral("—");
    return QString::fromStdString(value->is_string() ? value->get_ref<const std::string&>() : valueText(*value));
}

}  // namespace

InventoryRowsModel::InventoryRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void InventoryRowsModel::setRows(std::shared_ptr<const InventoryIndex> index, std::vector<int> rows)
{
    beginResetModel();
    m_index = index ? std::move(index) : std::make_shared<const InventoryIndex>();
    m_rows = std::move(rows);
    endResetModel();
}

void InventoryRowsModel::setLanguage(PemuLanguage language)
{
    if (language == m_language)
        return;
    beginResetModel();
    m_language = language;
    endResetModel();
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1);
}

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
    const Json& p = product(index.row());
    const QDate day = today();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case productColumn:
            return textOrDash(p, "name");
        case codeColumn:
            return textOrDash(p, "code");
        case categoryColumn:
            return textOrDash(p, "category_name");
        case stockColumn:
            return quantityText(quantity(p));
        case batchesColumn:
            return QString::number(batchCount(p));
        case expiryColumn: {
            const std::string expiry = nearestExpiry(p);
            return expiry == kNoExpiry ? QStringLiteral("—") : QString::fromStdString(expiry);
        }
        case activityColumn:
            return salesActivityText(p, day, m_language);
        case statusColumn:
            return style::statusWord(stockStatus(p, day), m_language);
        default:
            return {};
        }
    case Qt::ForegroundRole:
        if (index.column() == stockColumn)
            return style::quantityColour(p);
        if (index.column() == activityColumn)
            return style::grey();
        return style::dark();
    case Qt::TextAlignmentRole:
        if (index.column() == stockColumn)
            return QVariant::fromValue(Qt::AlignTrailing | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeading | Qt::AlignVCenter);
    case badgeColourRole:
        if (index.column() == statusColumn)
            return style::statusColour(stockStatus(p, day));
        if (index.column() == activityColumn && isStagnant(p, day))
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
