#pragma once

#include "core/util/Json.h"

#include <QDate>
#include <QString>

#include <optional>

// The answer of every paged list of the server (sales, purchases, reports) and the records it
// carries: rows ("data"), and a "meta" object with the page numbers, the result count and one
// summary per currency of the whole query. Rows and summaries stay string-keyed maps in the
// order received: each screen reads the fields it shows, and its page numbers with the
// defaults of its own.
namespace pemu {

// The map rows of "data", in order (other entries skipped; none when "data" is absent).
Json listPageRows(const Json& answer);

// The "meta" object; {} when absent or not an object.
Json listPageMeta(const Json& answer);

// The per-currency summaries of "meta"."summary": its map entries when it is a list, the one
// map when it is an object, else none.
Json listPageSummaries(const Json& meta);

// A calendar date as the server's date key, YYYY-MM-DD (year zero-padded to four digits):
// 5 March 2026 gives "2026-03-05". Empty for an invalid date.
QString dateKey(QDate date);

// Text form of a record's field for showing it as the server sent it: "" when the key is
// missing or null, else the stored value's text (12.0 stays "12.0").
QString sentText(const Json& record, const char* key);

// One row of a sales list: a server row of GET /sales, or a local row the sale queue writes.
// A view over the map, which stays as received; it must outlive the view.
class SaleSummary {
public:
    explicit SaleSummary(const Json& row) : m_row(row) {}

    // "id" as an integer when it is a number (reals truncated), else nothing.
    std::optional<long long> id() const;
    // "invoice_no" as text, else the id; "" when neither is there.
    QString invoiceText() const;
    // A field as text ("customer_name", "date", "payment_type", "currency"...), "" when missing.
    QString text(const char* key) const { return sentText(m_row, key); }
    // An amount ("total", "paid_total"...) read leniently: a number, else a parsed text, else 0.
    double amount(const char* key) const;
    const Json& json() const { return m_row; }

private:
    const Json& m_row;
};

// One per-currency summary of a list's "meta"."summary" (sales: invoice_count, sales_total,
// paid_total, due_total, returned_total; purchases and reports carry totals of their own).
class ReportSummary {
public:
    explicit ReportSummary(const Json& entry) : m_entry(entry) {}

    // "currency" as text; `fallback` when missing or empty.
    QString currency(const QString& fallback) const;
    // "invoice_count" as sent, "0" when missing.
    QString invoiceCount() const;
    // An amount read leniently (0 when missing).
    double amount(const char* key) const;
    const Json& json() const { return m_entry; }

private:
    const Json& m_entry;
};

}  // namespace pemu
