#pragma once

#include "core/localization/PemuLanguage.h"

#include <QDate>
#include <QString>

class QCalendarWidget;
class QDialogButtonBox;
class QLabel;
class QWidget;

// Pieces shared by the date and date-range dialogs: they speak the interface language.
namespace pemu::datedialog {

// A month calendar limited to [first, last], no week numbers and no weekend marked: month and
// weekday names, the first day of the week and the direction of the week are the language's;
// the day and year numbers are in Latin digits.
QCalendarWidget* makeCalendar(QWidget* parent, PemuLanguage language, const QDate& first, const QDate& last);
QLabel* makeHelpLabel(QWidget* parent, const QString& text);
QLabel* makeHeadline(QWidget* parent);
// Cancel and the given confirming button, with the texts of the language.
QDialogButtonBox* makeButtons(QWidget* parent, PemuLanguage language, bool saves);
// The date moved into [first, last]; an invalid bound does not limit.
QDate clampDate(const QDate& date, const QDate& first, const QDate& last);

}  // namespace pemu::datedialog
