#pragma once

#include "core/documents/DocumentBlocks.h"
#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

class QWidget;

namespace pemu::reports {

// What a report printout shows: the page on screen and the query that produced it.
struct PrintoutContent {
    PemuLanguage language = PemuLanguage::arabic;
    QString kind;
    Json rows = Json::array();
    Json summary = Json::array();
    long long page = 1;
    long long lastPage = 1;
    long long total = 0;
    QDate from;
    QDate to;
    long long branchId = 0;
    Json branches = Json::array();  // the session's branch maps
};

// The name of the branch in the session's list, empty when it is not there or has no name.
QString branchNameOf(const Json& branches, long long branchId);

// "pemu-sales-report-2026-12-01-2026-12-15.pdf" for sales and purchases,
// "pemu-inventory-2026-12-01-2026-12-15.pdf" for the other kinds.
QString printoutJobName(const PrintoutContent& content);

// The A4 document of the printout: the currency summary and the invoices of the page for
// sales and purchases, one table of the kind's columns for the others.
documents::Document printoutDocument(const PrintoutContent& content);

// True when there is something to print: rows and at least one summary.
bool canPrint(const PrintoutContent& content);

// Prints the page through the system print dialog; does nothing without rows or summary.
// Raises what the fonts, the layout or the printing service raise.
QCoro::Task<> printReport(QWidget* parent, PrintoutContent content);

}  // namespace pemu::reports
