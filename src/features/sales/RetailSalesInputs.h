#pragma once

#include "core/localization/PemuLanguage.h"

#include <QString>
#include <QtGlobal>

// What the workspace hands the sales screen. A change of user, company or branch is a change
// of scope.
struct RetailSalesInputs {
    PemuLanguage language = PemuLanguage::arabic;
    QString accessToken;
    qint64 userId = 0;
    qint64 companyId = 0;
    qint64 branchId = 0;
    bool offline = false;  // the session was opened without the server: no server calls
    bool canSell = false;
    QString companyName;  // printed on receipts
    QString branchName;
};
