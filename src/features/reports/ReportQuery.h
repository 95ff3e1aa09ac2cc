#pragma once

#include "core/util/Json.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>
#include <stdexcept>

class RetailApi;

namespace pemu::reports {

// Everything one report request is made of. The screen keeps the one it edits; the controller
// keeps a copy of the one that produced the rows on screen (the printouts read that one).
struct ReportQuery {
    QString kind = QStringLiteral("sales");
    long long branchId = 0;
    QDate from;
    QDate to;
    QString search;
    QString totalFrom;  // as typed
    QString totalTo;
    QString paymentStatus;  // "" means any
    QString paymentType;
    QString currency;
    QString inventoryStatus = QStringLiteral("all");
    QString sessionStatus = QStringLiteral("all");
    QString returnType = QStringLiteral("all");
};

// A typed total bound: the trimmed text read as a finite decimal number; nothing when empty or
// unreadable ("1e400", "inf" and "nan" are not numbers), so such a bound is never sent.
std::optional<double> totalBound(const QString& text);

// True when both bounds of a sales or purchases query exist and the minimum is above the maximum.
bool totalsReversed(const ReportQuery& query);

// The request of the query's kind for one page: GET /sales (100 a page), GET /purchases or
// GET /reports/{kind}. Raises what the client raises.
QCoro::Task<Json> requestReport(RetailApi& api, ReportQuery query, long long page, QString token);

// A page of a report as the screen keeps it.
struct ReportPage {
    Json rows = Json::array();
    Json summary = Json::array();
    long long page = 1;
    long long lastPage = 1;  // always within 1..999999
    long long total = 0;
};

// An answer whose rows are neither a list nor absent.
class ReportFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads an answer: its map rows, its summaries, "current_page" (else the page asked for),
// "last_page" (else 1, kept within 1..999999) and "total" (else the number of rows).
ReportPage readReportPage(const Json& answer, long long pageAsked);

}  // namespace pemu::reports
