#pragma once

#include <QDate>
#include <QString>

class QCalendarWidget;
class QLabel;
class QWidget;

// Pieces shared by the date and date-range dialogs. Their own texts are the toolkit's: English.
namespace pemu::datedialog {

QLocale englishLocale();
// A month calendar limited to [first, last], English, weeks from Sunday, no week numbers.
QCalendarWidget* makeCalendar(QWidget* parent, const QDate& first, const QDate& last);
QLabel* makeHelpLabel(QWidget* parent, const QString& text);
QLabel* makeHeadline(QWidget* parent);
// The date moved into [first, last]; an invalid bound does not limit.
QDate clampDate(const QDate& date, const QDate& first, const QDate& last);
// "Mar 5, 2026"
QString mediumDate(const QDate& date);

}  // namespace pemu::datedialog
