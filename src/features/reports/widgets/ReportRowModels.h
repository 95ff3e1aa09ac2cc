#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

namespace pemu::reports {

// Roles both row models give beside the display text.
enum ReportRowRole {
    BadgeTextRole = Qt::UserRole + 1,  // the payment status badge of sales and purchases
    BadgeColourRole,
    InfoRole,  // the narrow row's wrapping line, items joined
};

// The wide table of one page: the fixed columns of sales and purchases or the kind's generic
// columns. The cells are read once per page, so scrolling reads no record.
class ReportTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setPage(PemuLanguage language, const QString& kind, const Json& rows);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The least width of the table: 1030 for sales, 1120 for purchases, else 130 a column
    // within 760..1500.
    int minimumTableWidth() const;

private:
    PemuLanguage m_language = PemuLanguage::arabic;
    QString m_kind;
    QStringList m_headers;
    std::vector<QStringList> m_cells;
    int m_statusColumn = -1;
};

// The narrow rows of one page: a title and a line of facts per record.
class ReportRowListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setPage(PemuLanguage language, const QString& kind, const Json& rows);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        QString title;
        QString info;
        QString badge;
        QColor badgeColour;
    };
    std::vector<Row> m_rows;
};

// Draws the status badge of the wide table: bold text in its colour on a pill of it at 10 %.
class BadgeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Draws a narrow row: the bold title (and badge) over the grey facts, a thin line under it.
class ReportRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace pemu::reports
