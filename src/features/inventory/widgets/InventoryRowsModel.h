#pragma once

#include "core/localization/PemuLanguage.h"
#include "features/inventory/InventoryIndex.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QDate>

#include <array>
#include <memory>
#include <vector>

namespace pemu::inventory {

// The rows of one page (at most 50), as the table's columns and the cards read them.
class InventoryRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { productColumn, codeColumn, categoryColumn, stockColumn, batchesColumn, expiryColumn,
                  activityColumn, statusColumn, columnCount_ };
    enum Role {
        // The colour of the cell's badge, when the cell is drawn as one.
        badgeColourRole = Qt::UserRole + 1,
    };

    struct Badge {
        QString text;
        QColor colour;
    };
    // What a row shows, worked out once when the page is set (painting asks many times).
    struct RowView {
        std::array<QString, columnCount_> texts;
        QColor quantityColour;
        QColor statusColour;
        bool stagnant = false;
        QString unit;            // "base_unit_name", empty when absent
        QList<Badge> badges;     // the card's badges, in order
    };

    explicit InventoryRowsModel(QObject* parent = nullptr);

    void setRows(std::shared_ptr<const InventoryIndex> index, std::vector<int> rows);
    void setLanguage(PemuLanguage language);

    const Json& product(int row) const;
    const RowView& view(int row) const { return m_views.at(static_cast<std::size_t>(row)); }
    QDate today() const;
    PemuLanguage language() const { return m_language; }

    // The sort key of a column heading, empty for a column that does not sort.
    static QString sortKey(int column);
    static int columnOfSortKey(const QString& key);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void makeViews();

    std::shared_ptr<const InventoryIndex> m_index = std::make_shared<const InventoryIndex>();
    std::vector<int> m_rows;
    std::vector<RowView> m_views;
    PemuLanguage m_language = PemuLanguage::arabic;
};

}  // namespace pemu::inventory
