#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"

#include <QCoroTask>
#include <QDate>

class QWidget;

namespace pemu::inventory {

// The product sheet: name, code and barcode, the branch quantity, the selling units and every
// batch by expiry date (expired ones marked). A sheet from the bottom, up to three quarters of
// the window; resumes when it is closed.
QCoro::Task<> showProductSheet(QWidget* anchor, Json product, QDate today, PemuLanguage language);

// The sheet's content alone (tests look at it without a window).
QWidget* productSheetContent(const Json& product, QDate today, PemuLanguage language);

}  // namespace pemu::inventory
