#pragma once

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <Qt>

// Lines joined from parts of different scripts ("<category> · <supplier>", a code and a
// barcode): without isolates the Unicode bidi rules reorder neighbouring parts, so an Arabic
// category beside a Latin supplier could swap places. Each part is wrapped in a first-strong
// isolate (U+2068 … U+2069): it keeps its own direction inside, and the parts follow the line's
// direction outside.
namespace pemu::bidi {

inline constexpr QChar kFirstStrongIsolate = QChar(0x2068);
inline constexpr QChar kPopDirectionalIsolate = QChar(0x2069);

// The text wrapped in one isolate; an empty text stays empty.
QString isolated(const QString& text);

// The parts, each isolated, joined by the separator.
QString joinIsolated(const QStringList& parts, const QString& separator);

// The line led by a mark of the interface direction (U+200E or U+200F). A line made only of
// isolates has no strong letter of its own, and a label lays such a line out left to right:
// the mark makes it follow the screen's direction, so the first part stands at the start edge.
QString inDirection(const QString& line, Qt::LayoutDirection direction);

// The text cut with an ellipsis to fit `width`, in an isolate: the ellipsis stands where the
// text itself ends (at the right of a Latin name in a right-to-left line, at the left of an
// Arabic name in a left-to-right one), not where the line ends.
QString elided(const QFontMetrics& metrics, const QString& text, int width);
QString elided(const QFontMetricsF& metrics, const QString& text, qreal width);

// The text without isolates and direction marks, for comparing what a user reads.
QString withoutMarks(QString text);

}  // namespace pemu::bidi
