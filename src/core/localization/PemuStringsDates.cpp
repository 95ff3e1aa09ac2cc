/*
 * Gives the date pickers their titles, start and end captions, month steps and buttons, each as
 * Arabic, English and Kurdish in that order. The texts hold no dates, and the two confirming
 * captions, OK and Save, are separate entries.
 */
#include "core/localization/PemuStrings.h"

// Texts of the date and date-range pickers.

QString PemuStrings::dateSelect() const { return text("اختر التاريخ", "Select date", "بەروار هەڵبژێرە"); }

QString PemuStrings::dateRangeSelect() const { return text("اختر الفترة", "Select range", "ماوە هەڵبژێرە"); }

QString PemuStrings::dateStart() const { return text("تاريخ البداية", "Start Date", "بەرواری دەستپێک"); }

QString PemuStrings::dateEnd() const { return text("تاريخ النهاية", "End Date", "بەرواری کۆتایی"); }

QString PemuStrings::dateOk() const { return text("موافق", "OK", "باشە"); }

QString PemuStrings::dateSave() const { return text("حفظ", "Save", "پاشەکەوت"); }

QString PemuStrings::datePreviousMonth() const { return text("الشهر السابق", "Previous month", "مانگی پێشوو"); }

QString PemuStrings::dateNextMonth() const { return text("الشهر التالي", "Next month", "مانگی داهاتوو"); }
