#pragma once

#include "core/util/Json.h"

#include <QDate>
#include <QString>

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

}  // namespace pemu
