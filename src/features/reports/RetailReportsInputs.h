#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"

#include <QString>
#include <QtGlobal>

// What the workspace hands the reports section: plain values, one view flag per report kind.
struct RetailReportsInputs {
    PemuLanguage language = PemuLanguage::arabic;
    QString accessToken;
    qint64 branchId = 0;            // the branch the report filter starts with
    Json branches = Json::array();  // the session's branch maps
    bool canViewSales = false;
    bool canViewPurchases = false;
    bool canViewInventory = false;
    bool canViewExpenses = false;
    bool canViewSessions = false;
    bool canViewReturns = false;
};
