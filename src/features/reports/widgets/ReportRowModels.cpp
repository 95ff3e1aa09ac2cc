/*
 * Prepares report rows for two views: a table with one cell per column, and a list with a title,
 * an info text and a badge per row. setPage() turns the JSON rows into strings once, so data() and
 * the delegates work without JSON; a new language therefore needs another setPage(). Invoice kinds
 * have their own columns and a payment badge, other kinds go through the generic columns. The
 * delegates learn of a badge through BadgeTextRole and BadgeColourRole, where an invalid value
 * means that there is none.
 */
#include "features/reports/widgets/ReportRowModels.h"

#include "core/widgets/BidiText.h"
#include "features/reports/ReportValues.h"
#include "features/reports/widgets/ReportColours.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pemu::reports {

namespace {


// Draws the text in a rounded pill at the start or end of the cell, as seen in the reading
// direction. Table cells use the start, list rows the end.
void paintBadge(QPainter* painter, const QRect& cell, const QString& text, const QColor& colour, bool atEnd,
                Qt::LayoutDirection direction)
{
    QFont font = painter->font();
    font.setBold(true);
    // A font sized in pixels reports a point size of -1, so the lower bound also gives it a usable
    // size.
    font.setPointSizeF(std::max(7.0, font.pointSizeF() - 1));
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text) + 16;
    const int height = metrics.height() + 6;
    // The pill goes right for left-to-right at the end and for right-to-left at the start; in the
    // other two cases it goes left.
    const bool right = (direction == Qt::RightToLeft) != atEnd;
    const int x = right ? cell.right() - width - 6 : cell.left() + 6;
    const QRect pill(x, cell.center().y() - height / 2, width, height);
    QColor fill = colour;
    // Only the copy is made faint; the text is drawn in the full colour.
    fill.setAlphaF(0.10);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(pill, height / 2.0, height / 2.0);
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(pill, Qt::AlignCenter, text);
    painter->restore();
}

}  // namespace

void ReportTableModel::setPage(PemuLanguage language, const QString& kind, const Json& rows)
{
    // A full reset, because a new kind can change the columns as well as the rows. Views must not
    // read between this and endResetModel().
    beginResetModel();
    m_language = language;
    m_kind = kind;
    m_cells.clear();
    m_cells.reserve(rows.size());
    // The number of cells in a row has to equal the number of headers: columnCount() counts the
    // headers, and data() indexes the row with that bound.
    if (isInvoiceKind(kind)) {
        m_headers = invoiceHeaders(language, kind);
        m_statusColumn = invoiceStatusColumn(kind);
        for (const Json& row : rows)
            m_cells.push_back(invoiceCells(language, kind, row));
    } else {
        const QList<Column> columns = genericColumns(language, kind);
        m_headers.clear();
        for (const Column& column : columns)
            m_headers << column.label;
        // Matches no column, so generic kinds get no badge.
        m_statusColumn = -1;
        for (const Json& row : rows) {
            QStringList cells;
            cells.reserve(columns.size());
            for (const Column& column : columns)
                cells << genericValue(language, row, column.key);
            m_cells.push_back(std::move(cells));
        }
    }
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : static_cast<int>(m_cells.size());
}

int ReportTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QString& cell = m_cells[static_cast<std::size_t>(index.row())][index.column()];
    // In the status column the cell holds the status itself, which statusBadge() turns into the
    // text and colour for the current language.
    const bool status = index.column() == m_statusColumn;
    switch (role) {
    case Qt::DisplayRole:
        // Each cell in its own isolate: "#S-1-5901", "117500 IQD" and dates read as written in
        // a right-to-left table.
        return status ? statusBadge(m_language, cell).text : bidi::isolated(cell);
    case Qt::ToolTipRole:
        return status ? statusBadge(m_language, cell).text : cell;
    case Qt::AccessibleTextRole:
        return m_headers[index.column()] + QStringLiteral(": ") + (status ? statusBadge(m_language, cell).text : cell);
    case BadgeTextRole:
        // Other columns return an invalid value, which makes BadgeDelegate fall back to normal
        // drawing.
        return status ? QVariant(statusBadge(m_language, cell).text) : QVariant();
    case BadgeColourRole:
        return status ? QVariant(statusBadge(m_language, cell).colour) : QVariant();
    case Qt::ForegroundRole:
        // Invoice tables stress the first column, dark here and bold below, with the rest in grey.
        // Generic tables are dark throughout.
        return index.column() == 0 || !isInvoiceKind(m_kind) ? colours::dark : colours::grey;
    case Qt::FontRole:
        if (index.column() == 0 && isInvoiceKind(m_kind)) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Other orientations, roles and sections outside the list go to the base class, so m_headers
    // is not read out of range.
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) &&
        section >= 0 && section < m_headers.size())
        return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

int ReportTableModel::minimumTableWidth() const
{
    if (m_kind == QLatin1String("sales"))
        return 1030;
    if (m_kind == QLatin1String("purchases"))
        return 1120;
    // 130 pixels per column within limits: 4 columns give 520, raised to 760; 8 give 1040; 12 give
    // 1560, cut to 1500.
    return std::clamp(static_cast<int>(m_headers.size()) * 130, 760, 1500);
}

void ReportRowListModel::setPage(PemuLanguage language, const QString& kind, const Json& rows)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (const Json& row : rows) {
        Row item;
        if (isInvoiceKind(kind)) {
            item.title = invoiceTitle(kind, row);
            item.info = invoiceInfo(language, kind, row).join(QStringLiteral("   "));
            const Badge badge = statusBadge(language, paymentStatusOf(row));
            item.badge = badge.text;
            item.badgeColour = badge.colour;
        } else {
            const QList<Column> columns = genericColumns(language, kind);
            // The first generic column becomes the title and the others follow as "label: value"
            // facts in the info text. This needs at least one column, since first() must not be
            // called on an empty list.
            item.title = genericValue(language, row, columns.first().key);
            QStringList facts;
            for (qsizetype c = 1; c < columns.size(); ++c)
                facts << QStringLiteral("◦ ") + columns[c].label + QStringLiteral(": ") +
                             genericValue(language, row, columns[c].key);
            item.info = facts.join(QStringLiteral("   "));
        }
        m_rows.push_back(std::move(item));
    }
    endResetModel();
}

int ReportRowListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ReportRowListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        // The full text, because the delegate may shorten the title when it draws it.
        return row.title + QLatin1Char('\n') + row.info;
    case InfoRole:
        return row.info;
    case BadgeTextRole:
        return row.badge.isEmpty() ? QVariant() : QVariant(row.badge);
    case BadgeColourRole:
        return row.badge.isEmpty() ? QVariant() : QVariant(row.badgeColour);
    default:
        return {};
    }
}

void BadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant badge = index.data(BadgeTextRole);
    // A badge cell skips the base class, which would draw the display text, the same status,
    // beneath the pill.
    if (!badge.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    paintBadge(painter, option.rect, badge.toString(), index.data(BadgeColourRole).value<QColor>(), false,
               option.direction);
}

void ReportRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QRect area = option.rect.adjusted(12, 8, -12, -8);
    const Qt::Alignment start = Qt::AlignVCenter | (option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    QFont titleFont = option.font;
    titleFont.setBold(true);
    const QFontMetrics titleMetrics(titleFont);
    const QVariant badge = index.data(BadgeTextRole);
    // Keeps 90 pixels free at the end of the title line, on the left in right-to-left. With an
    // area 300 wide the title is shortened to 210, while the badge is placed within the full 300.
    const int badgeRoom = badge.isValid() ? 90 : 0;
    QRect titleRect(area.left(), area.top(), area.width(), titleMetrics.height() + 6);
    const QRect textRect = option.direction == Qt::RightToLeft ? titleRect.adjusted(badgeRoom, 0, 0, 0)
                                                                : titleRect.adjusted(0, 0, -badgeRoom, 0);
    painter->setFont(titleFont);
    painter->setPen(colours::dark);
    painter->drawText(textRect, start,
                      bidi::elided(titleMetrics, index.data().toString(), textRect.width()));
    if (badge.isValid())
        paintBadge(painter, titleRect, badge.toString(), index.data(BadgeColourRole).value<QColor>(), true,
                   option.direction);
    QFont infoFont = option.font;
    infoFont.setPointSizeF(std::max(7.0, option.font.pointSizeF() - 1));
    painter->setFont(infoFont);
    painter->setPen(colours::grey);
    const QRect infoRect(area.left(), titleRect.bottom() + 4, area.width(), area.bottom() - titleRect.bottom() - 4);
    // The vertical centring is taken out of the shared alignment, so that wrapped lines start at
    // the top, right below the title.
    painter->drawText(infoRect, int(start & ~Qt::AlignVCenter) | Qt::AlignTop | Qt::TextWordWrap,
                      index.data(InfoRole).toString());
    painter->setPen(QColor(0xE2, 0xEA, 0xF0));
    // Uses the item's whole rectangle and not the padded area, so the separating line runs from
    // edge to edge.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

// Has to repeat the fonts and distances of paint(), or the info text is cut off or leaves a gap.
// 24 is the side padding, 16 the padding above and below, 6 the extra title height and 4 the gap.
// A title of 16 and an info text of 30 give 16 + 6 + 4 + 30 + 16 = 72.
QSize ReportRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QFont titleFont = option.font;
    titleFont.setBold(true);
    QFont infoFont = option.font;
    infoFont.setPointSizeF(std::max(7.0, option.font.pointSizeF() - 1));
    // The lower bound keeps the wrapping sensible when the item's rectangle is still empty or very
    // narrow.
    const int width = std::max(100, option.rect.width() - 24);
    // The height of 10000 is just ample room; the result is the height that the wrapped text needs
    // at this width.
    const QRect info = QFontMetrics(infoFont).boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap,
                                                            index.data(InfoRole).toString());
    return {width + 24, QFontMetrics(titleFont).height() + 6 + 4 + info.height() + 16};
}

}  // namespace pemu::reports
