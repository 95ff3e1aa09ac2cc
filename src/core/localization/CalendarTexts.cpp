/*
 * Writes dates for the pickers: English through a QLocale pattern, Arabic and Kurdish pieced
 * together from QLocale names and QString::number(), which keeps the digits Latin.
 */
#include "core/localization/CalendarTexts.h"

namespace pemu::calendar {

QLocale namesLocale(PemuLanguage language)
{
    switch (language) {
    case PemuLanguage::english:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    case PemuLanguage::kurdish:
        return QLocale(QLocale::CentralKurdish, QLocale::Iraq);
    case PemuLanguage::arabic:
        break;
    }
    // Also reached by a value outside the enum: 7 gives Arabic here, whereas pick() would give
    // Kurdish.
    return QLocale(QLocale::Arabic);
}

QString latinDigits(QString text)
{
    for (QChar& c : text) {
        // U+0665 has digit value 5 and becomes '5'; ASCII digits stay as they are.
        if (c.isDigit() && c.unicode() > 0x7F && c.digitValue() >= 0)
            c = QChar(u'0' + c.digitValue());
    }
    return text;
}

QString headline(PemuLanguage language, const QDate& date)
{
    if (language == PemuLanguage::english)
        return namesLocale(language).toString(date, QStringLiteral("ddd, MMM d"));
    // Only names are taken from the locale, because its toString() could write the day in the
    // locale's own digits.
    const QLocale names = namesLocale(language);
    return names.dayName(date.dayOfWeek(), QLocale::LongFormat) + QStringLiteral("، ") + QString::number(date.day())
           + QLatin1Char(' ') + names.standaloneMonthName(date.month(), QLocale::LongFormat);
}

QString mediumDate(PemuLanguage language, const QDate& date)
{
    if (language == PemuLanguage::english)
        return namesLocale(language).toString(date, QStringLiteral("MMM d, yyyy"));
    return QString::number(date.day()) + QLatin1Char(' ')
           + namesLocale(language).standaloneMonthName(date.month(), QLocale::LongFormat) + QLatin1Char(' ')
           + QString::number(date.year());
}

}  // namespace pemu::calendar
