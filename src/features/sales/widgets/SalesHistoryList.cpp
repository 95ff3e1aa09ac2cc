/*
 * Presents a JSON array of sales as a flat list and paints each sale as a card. The model only
 * points at the array, so whoever changes it has to call sync(), which compares it with a
 * remembered count and end rows to choose between an insert, a repaint and a reset. The texts are
 * built on request in data(), and the delegate fetches them through the model's roles.
 */
#include "features/sales/widgets/SalesHistoryList.h"

#include "core/widgets/BidiText.h"
#include "core/widgets/WidgetPalette.h"
#include "features/sales/SaleHistory.h"

#include <QPainter>
#include <QPainterPath>

namespace pemu {

SalesHistoryModel::SalesHistoryModel(QObject* parent) : QAbstractListModel(parent) {}

// `rows` is not copied and must stay alive while the model uses it; null or a non-array shows as
// an empty list. The strings and options are copies, so a new language or currency needs another
// call.
void SalesHistoryModel::setRows(const Json* rows, PemuStrings strings, Json options)
{
    beginResetModel();
    m_rows = rows;
    m_strings = strings;
    m_options = std::move(options);
    remember();
    endResetModel();
}

// Stores copies of the end rows, because the array itself may change before the next comparison.
// It moves m_count, which rowCount() reports, so call it only between a begin and end
// notification.
void SalesHistoryModel::remember()
{
    m_count = m_rows != nullptr && m_rows->is_array() ? static_cast<int>(m_rows->size()) : 0;
    m_first = m_count > 0 ? (*m_rows)[0] : Json();
    m_last = m_count > 0 ? (*m_rows)[static_cast<std::size_t>(m_count - 1)] : Json();
}

void SalesHistoryModel::sync()
{
    const int now = m_rows != nullptr && m_rows->is_array() ? static_cast<int>(m_rows->size()) : 0;
    // The size checks come first and keep both indexes within the array.
    const bool sameStart = m_count > 0 && now >= m_count && (*m_rows)[0] == m_first
                           && (*m_rows)[static_cast<std::size_t>(m_count - 1)] == m_last;
    // With 20 rows shown and 35 now, rows 20 to 34 are announced. Unlike a reset, an insert lets
    // the view keep its scroll position and selection.
    if (sameStart && now > m_count) {
        // A page appended after the rows already shown.
        beginInsertRows({}, m_count, now - 1);
        remember();
        endInsertRows();
    } else if (sameStart || (now == 0 && m_count == 0)) {
        // Equal ends do not prove that the rows between are unchanged, so the whole range is
        // redrawn.
        if (now > 0)
            Q_EMIT dataChanged(index(0), index(now - 1));
    } else {
        beginResetModel();
        remember();
        endResetModel();
    }
}

int SalesHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

const Json& SalesHistoryModel::rowAt(int row) const
{
    static const Json none = Json::object();
    // Checks the array's present size besides m_count, since it may have shrunk before sync() was
    // called.
    if (m_rows == nullptr || row < 0 || row >= m_count || static_cast<std::size_t>(row) >= m_rows->size())
        return none;
    return (*m_rows)[static_cast<std::size_t>(row)];
}

QVariant SalesHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    // Views ask for many roles per item; leaving early avoids building the texts for roles that
    // have none.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != subtitleRole && role != amountRole
        && role != subtitlePartsRole)
        return {};
    const sales::InvoiceTileTexts texts = sales::invoiceTileTexts(m_strings, rowAt(index.row()), m_options);
    switch (role) {
    case Qt::DisplayRole:
        return texts.title;
    case subtitleRole:
        return texts.subtitle;
    case amountRole:
        return texts.amount;
    // The unjoined parts let the delegate isolate each one's text direction before joining them.
    case subtitlePartsRole:
        return texts.subtitleParts;
    // Only the accessible text gets here; a role added to the check above needs its own case.
    default:
        return texts.title + QStringLiteral(", ") + texts.subtitle + QStringLiteral(", ") + texts.amount;
    }
}

QSize SalesHistoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kRowHeight};
}

// Painter coordinates do not mirror themselves, so each position is worked out for both
// directions.
void SalesHistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QRect area = option.rect.adjusted(8, 3, -8, -3);
    const bool rtl = option.direction == Qt::RightToLeft;
    QPainterPath card;
    card.addRoundedRect(area, 12, 12);
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(card, hovered ? QColor(0xF2, 0xF7, 0xFA) : QColor(Qt::white));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(palette::primary(), 1.5));
        painter->drawPath(card);
    }

    // The receipt mark: a light circle with three receipt lines.
    const int circle = 38;
    const int pad = 12;
    const QRect mark(rtl ? area.right() - pad - circle : area.left() + pad, area.center().y() - circle / 2, circle, circle);
    QColor light = palette::primary();
    light.setAlpha(28);
    painter->setPen(Qt::NoPen);
    painter->setBrush(light);
    painter->drawEllipse(mark);
    painter->setPen(QPen(palette::primary(), 2, Qt::SolidLine, Qt::RoundCap));
    for (int line = 0; line < 3; ++line) {
        // The lines lie 13, 19 and 25 below the circle's top, and the last one ends 4 short of the
        // others.
        const int y = mark.top() + 13 + line * 6;
        painter->drawLine(mark.left() + 12, y, mark.right() - (line == 2 ? 16 : 12), y);
    }

    const QString amount = index.data(SalesHistoryModel::amountRole).toString();
    QFont strong = palette::sized(14, QFont::Bold);
    const QFontMetrics strongMetrics(strong);
    const int amountWidth = strongMetrics.horizontalAdvance(amount) + 4;
    const int textStart = pad + circle + 12;
    // The title and subtitle give way to the amount, which is never elided. They start 12 + 38 +
    // 12 = 62 in from the card's edge; an amount 80 wide gets 84, and with its padding keeps 108
    // free at the other end. Right to left swaps the two sides.
    QRect text = area.adjusted(rtl ? amountWidth + pad * 2 : textStart, 8, rtl ? -textStart : -(amountWidth + pad * 2), -8);
    const QRect amountRect(rtl ? area.left() + pad : area.right() - pad - amountWidth, area.top(), amountWidth, area.height());
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;

    painter->setFont(strong);
    painter->setPen(palette::ink());
    painter->drawText(amountRect, (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, amount);
    const QRect titleRect(text.left(), text.top(), text.width(), text.height() / 2);
    painter->drawText(titleRect, start, bidi::elided(strongMetrics, index.data(Qt::DisplayRole).toString(), titleRect.width()));
    const QFont small = palette::sized(12, QFont::Normal);
    painter->setFont(small);
    painter->setPen(palette::mutedInk());
    // Customer names and dates of either script keep their places in the line's direction.
    const QString subtitle = bidi::inDirection(
        bidi::joinIsolated(index.data(SalesHistoryModel::subtitlePartsRole).toStringList(), QStringLiteral(" • ")),
        option.direction);
    const QRect subtitleRect(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);
    painter->drawText(subtitleRect, start,
                      bidi::elided(QFontMetrics(small), subtitle, subtitleRect.width()));
    painter->restore();
}

}  // namespace pemu
