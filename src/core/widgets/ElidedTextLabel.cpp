/*
 * Wraps plain text to the label's width and paints it line by line, cutting the last permitted
 * line with an ellipsis. One routine, linesForWidth(), does the wrapping for painting, for heights
 * and for visibleLines(), so the height given to a layout rests on the same breaks that are drawn.
 * Only the one-line width is cached; a new text or font drops it. Changes that can alter the size
 * call updateGeometry() as well as update(), while colour and alignment only repaint.
 */
#include "core/widgets/ElidedTextLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pemu {

ElidedTextLabel::ElidedTextLabel(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedTextLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // -1 makes the next sizeHint() measure again; the old width belongs to the old text.
    m_textWidth = -1;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedTextLabel::setMaximumLines(int lines)
{
    if (lines == m_maxLines)
        return;
    m_maxLines = std::max(0, lines);
    updateGeometry();
    update();
}

void ElidedTextLabel::setTextColor(const QColor& colour)
{
    m_colour = colour;
    update();
}

void ElidedTextLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QStringList ElidedTextLabel::linesForWidth(int width) const
{
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    const QFontMetricsF metrics(font());
    // Each paragraph is wrapped on its own; a line break in the text starts a new line.
    const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
    for (int p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs.at(p);
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // An empty paragraph still yields one line, so a blank line in the text keeps its height
        // and counts towards the limit.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // The count runs across paragraphs: with a limit of 2, the line being laid out is the
            // last one when one line is already stored.
            const bool last = m_maxLines > 0 && lines.size() + 1 == m_maxLines;
            const bool more = line.textStart() + line.textLength() < paragraph.size() || p + 1 < paragraphs.size();
            if (last && more) {
                // The whole remainder is elided, not just the wrapped piece: that piece already
                // fits, so elidedText() would add no ellipsis. Later paragraphs are joined by
                // spaces, so "a\nb" limited to one line shows "a b" if there is room.
                QString rest = paragraph.mid(line.textStart());
                for (int q = p + 1; q < paragraphs.size(); ++q)
                    rest += QLatin1Char(' ') + paragraphs.at(q);
                lines.append(metrics.elidedText(rest.simplified(), Qt::ElideRight, width));
                layout.endLayout();
                return lines;
            }
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return lines;
}

QStringList ElidedTextLabel::visibleLines() const
{
    return linesForWidth(contentsRect().width());
}

int ElidedTextLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // At most one line is always one line: no need to lay the text out (a list of many rows
    // asks for every row's height at each layout).
    const int lineCount =
        m_maxLines == 1 ? 1 : int(std::max<qsizetype>(1, linesForWidth(width - m.left() - m.right()).size()));
    // Rounded up once, after multiplying: 3 lines of 14.4 make 43.2 and give 44.
    return int(std::ceil(lineCount * QFontMetricsF(font()).lineSpacing())) + m.top() + m.bottom();
}

QSize ElidedTextLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    if (m_textWidth < 0)
        m_textWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text)));
    const int width = m_textWidth + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

QSize ElidedTextLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    // Width 0 lets a layout squeeze the label freely, since the text can wrap or elide; one line's
    // height stays.
    return QSize(0, int(std::ceil(QFontMetricsF(font()).lineSpacing())) + m.top() + m.bottom());
}

void ElidedTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_colour.isValid() ? m_colour : palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    const qreal lineHeight = QFontMetricsF(font()).lineSpacing();
    qreal y = area.top();
    int flags = int(Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    if (m_alignment & Qt::AlignHorizontal_Mask) {
        // The alignment is resolved against the label's direction here, then marked absolute below
        // so that drawText() does not flip it a second time.
        const Qt::Alignment across = (m_alignment & Qt::AlignAbsolute)
                                         ? m_alignment
                                         : QStyle::visualAlignment(layoutDirection(), m_alignment);
        flags = int(Qt::AlignVCenter | Qt::AlignAbsolute | (across & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter)));
    }
    for (const QString& line : linesForWidth(area.width())) {
        painter.drawText(QRectF(area.left(), y, area.width(), lineHeight), flags, line);
        y += lineHeight;
    }
}

void ElidedTextLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        m_textWidth = -1;
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace pemu
