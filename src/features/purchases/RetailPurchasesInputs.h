#pragma once

#include "core/localization/PemuLanguage.h"

#include <QString>
#include <QtGlobal>

// What the workspace hands the purchases section. A change of user, company or branch is a
// change of scope.
struct RetailPurchasesInputs {
    PemuLanguage language = PemuLanguage::arabic;
    QString accessToken;
    qint64 userId = 0;
    qint64 companyId = 0;
    qint64 branchId = 0;
    bool offline = false;    // the session was opened without the server
    bool canManage = false;  // "purchases.manage": without it the section makes no request
};
