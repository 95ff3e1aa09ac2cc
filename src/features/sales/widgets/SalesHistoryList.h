#pragma once

#include "core/localization/PemuStrings.h"
#include "core/util/Json.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace pemu {

// The invoice list of the sales history over the screen's SaleSummary rows, without copying
// them: the model reads the rows it is given by pointer, and sync() follows what changed since
// the last look (rows added at the end are inserted; anything else resets the list).
class SalesHistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { rowRole = Qt::UserRole + 1, subtitleRole, amountRole, subtitlePartsRole };

    explicit SalesHistoryModel(QObject* parent = nullptr);

    // `rows` (a list of maps) must outlive the model or the next setRows().
    void setRows(const Json* rows, PemuStrings strings, Json options);
    // Looks at the rows again after a change of the screen's state.
    void sync();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The row record of an index.
    const Json& rowAt(int row) const;

private:
    void remember();

    const Json* m_rows = nullptr;
    PemuStrings m_strings{PemuLanguage::arabic};
    Json m_options = Json::object();
    int m_count = 0;
    Json m_first;  // the first and last rows shown, to tell an append from a new list
    Json m_last;
};

// One invoice tile: a receipt mark in a light circle at the start, the invoice in bold over
// customer, date and payment, and the amount in bold at the end. Every row has the same height.
class SalesHistoryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace pemu
