#pragma once

#include "core/localization/PemuLanguage.h"

#include <QDate>
#include <QLocale>
#include <QString>

// Month and weekday names of the date pickers, in the interface language. The names come from
// the locale of the language (English (United States), Arabic "ar", Central Kurdish "ckb");
// numbers stay in Latin digits in every language, as everywhere else in the app.
namespace pemu::calendar {

QLocale namesLocale(PemuLanguage language);

// The text with every decimal digit of another script (Arabic-Indic, Extended Arabic-Indic...)
// written as the Latin digit of the same value.
QString latinDigits(QString text);

// The picked day as the picker's headline: "Tue, Dec 1", "الثلاثاء، 1 ديسمبر".
QString headline(PemuLanguage language, const QDate& date);

// A day with its month and year: "Mar 5, 2026", "5 مارس 2026".
QString mediumDate(PemuLanguage language, const QDate& date);

}  // namespace pemu::calendar
