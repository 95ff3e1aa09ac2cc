/*
 * Wraps text in Unicode direction controls so that parts of different scripts keep their order
 * when joined into one line, and strips them again for comparison. The functions hold no state;
 * joinIsolated() and both elided() overloads build on isolated().
 */
#include "core/widgets/BidiText.h"

namespace pemu::bidi {

QString isolated(const QString& text)
{
    if (text.isEmpty())
        return text;
    return kFirstStrongIsolate + text + kPopDirectionalIsolate;
}

QString joinIsolated(const QStringList& parts, const QString& separator)
{
    QStringList wrapped;
    wrapped.reserve(parts.size());
    for (const QString& part : parts)
        wrapped.append(isolated(part));
    return wrapped.join(separator);
}

QString inDirection(const QString& line, Qt::LayoutDirection direction)
{
    return QChar(direction == Qt::RightToLeft ? 0x200F : 0x200E) + line;
}

QString elided(const QFontMetrics& metrics, const QString& text, int width)
{
    // Cut first, wrap second: eliding a wrapped text could cut off the closing mark and leave the
    // isolate open.
    return isolated(metrics.elidedText(text, Qt::ElideRight, width));
}

QString elided(const QFontMetricsF& metrics, const QString& text, qreal width)
{
    return isolated(metrics.elidedText(text, Qt::ElideRight, width));
}

QString withoutMarks(QString text)
{
    for (const char16_t mark : {u'\u2068', u'\u2069', u'\u200E', u'\u200F'})
        text.remove(QChar(mark));
    return text;
}

}  // namespace pemu::bidi
