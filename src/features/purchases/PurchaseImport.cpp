/*
 * Carries an invoice-image import from the server's answer into the purchase composer.
 * readImportAnswer checks the shape of the answer and copies its lines into a matched list and a
 * review list. OcrReviewState holds the user's decisions on the review list, keyed by position in
 * it, and confirm yields the accepted lines once each review line is chosen or skipped.
 * mergeImport then appends those lines to the composer state and fills notes, supplier, currency
 * and date from the header that was read.
 */
#include "features/purchases/PurchaseImport.h"

#include "core/util/NumberText.h"
#include "features/purchases/PurchaseLine.h"

#include <QTimeZone>

#include <cmath>
#include <stdexcept>

namespace pemu::purchases {

namespace {

// Missing, null and "parent is not a map" all come back as nullptr, which is what lets
// firstPresent move on to the next source.
const Json* importMember(const Json& map, const char* key)
{
    if (!map.is_object())
        return nullptr;
    const auto found = map.find(key);
    return found == map.end() || found->is_null() ? nullptr : &*found;
}

// A value is present for these rules when it is there and is not a number beyond a double.
bool isNonFiniteReading(const Json& value)
{
    // JSON integers are finite by nature, so among numbers just the floating ones need the test;
    // texts are judged by isNonFiniteNumberText.
    if (value.is_number_float())
        return !std::isfinite(value.get<double>());
    return value.is_string() && isNonFiniteNumberText(value.get<std::string>());
}

// The member is erased rather than set to 0 so that the later defaults apply: a quantity of
// "1e400" disappears here, and _convert then uses 1.
void dropNonFiniteReadings(Json& map)
{
    if (!map.is_object())
        return;
    for (const char* key : {"quantity", "paid_quantity", "bonus_quantity", "cost", "sale_price", "line_total",
                            "rate_to_base", "exchange_rate"}) {
        const auto found = map.find(key);
        if (found != map.end() && isNonFiniteReading(*found))
            map.erase(found);
    }
}

// An absent list gives an empty array, while a value of another kind throws. Entries that are not
// maps are left out, so positions in the result can differ from those in the answer; the review
// decisions count positions in the result.
Json importLineMaps(const Json& data, const char* key)
{
    Json lines = Json::array();
    const Json* list = importMember(data, key);
    if (!list)
        return lines;
    if (!list->is_array())
        throw std::runtime_error(std::string("The import answer's ") + key + " is not a list");
    for (const Json& entry : *list) {
        if (!entry.is_object())
            continue;
        Json line = entry;
        dropNonFiniteReadings(line);
        // The contains test comes first because operator[] on a mutable Json would insert a null
        // "suggestions" into lines that have none.
        if (Json* suggestions = line.contains("suggestions") ? &line["suggestions"] : nullptr;
            suggestions && suggestions->is_array()) {
            for (Json& suggestion : *suggestions)
                dropNonFiniteReadings(suggestion);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The first present value among the keys, as received; null when none.
Json firstPresent(std::initializer_list<std::pair<const Json*, const char*>> sources)
{
    for (const auto& [map, key] : sources) {
        if (const Json* value = map ? importMember(*map, key) : nullptr)
            return *value;
    }
    return nullptr;
}

QString importText(const Json* value) { return value ? QString::fromStdString(valueText(*value)) : QString(); }

// Ten characters are taken as a plain date and give the start of that day in local time. Other
// lengths are read as an ISO date-time, and one with Z or an offset is moved to local time: 10:00Z
// becomes 13:00 on a machine at UTC+3. Empty or unreadable text gives nothing.
std::optional<QDateTime> importedMoment(const QString& value)
{
    const QString trimmedValue = value.trimmed();
    if (trimmedValue.size() == 10) {
        const QDate date = QDate::fromString(trimmedValue, Qt::ISODate);
        if (date.isValid())
            return date.startOfDay();
        return std::nullopt;
    }
    QDateTime moment = QDateTime::fromString(trimmedValue, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime();
}

}  // namespace

// When "data" is absent, reading.data stays an empty record, so both list lookups below find
// nothing and yield empty arrays.
ImportReading readImportAnswer(const Json& answer)
{
    ImportReading reading;
    if (const Json* data = importMember(answer, "data")) {
        if (!data->is_object())
            throw std::runtime_error("The import answer's data is not a record");
        reading.data = *data;
    }
    reading.matched = importLineMaps(reading.data, "strong_items");
    reading.review = importLineMaps(reading.data, "review_lines");
    return reading;
}

OcrReviewState::OcrReviewState(Json matchedLines, Json reviewLines)
    : m_matched(std::move(matchedLines)), m_review(std::move(reviewLines))
{
}

void OcrReviewState::choose(int line, std::optional<int> choice)
{
    if (choice)
        m_choices[line] = *choice;
    else
        m_choices.erase(line);
}

// Skips are stored apart from choices, so undoing a skip brings back the choice made earlier for
// that line.
void OcrReviewState::skip(int line, bool skipped)
{
    if (skipped)
        m_skipped.insert(line);
    else
        m_skipped.erase(line);
}

std::optional<int> OcrReviewState::choice(int line) const
{
    const auto found = m_choices.find(line);
    return found == m_choices.end() ? std::nullopt : std::optional<int>(found->second);
}

// With no review lines this is true at once, so an import made up of matched lines alone can be
// confirmed.
bool OcrReviewState::allDecided() const
{
    for (int i = 0; i < static_cast<int>(m_review.size()); ++i) {
        if (!isDecided(i))
            return false;
    }
    return true;
}

std::optional<Json> OcrReviewState::confirm() const
{
    if (!allDecided())
        return std::nullopt;
    Json accepted = m_matched;
    for (int i = 0; i < static_cast<int>(m_review.size()); ++i) {
        if (isSkipped(i))
            continue;
        // at() cannot throw here: allDecided has passed and the line is not skipped, so a choice
        // must exist.
        const int chosen = m_choices.at(i);
        const Json& line = m_review[std::size_t(i)];
        if (chosen == kManual) {
            // A manual choice has no suggestion behind it, so a record holding just the type is
            // passed to take _convert down its manual path.
            accepted.push_back(_convert(line, Json{{"type", "manual"}}));
            continue;
        }
        const Json* suggestions = importMember(line, "suggestions");
        if (!suggestions || !suggestions->is_array())
            continue;
        // The drop-down offers only the suggestions that are maps, so its index counts those.
        int index = 0;
        // The index advances on maps alone. With the suggestions {A}, 5, {B}, a choice of 1 skips
        // the 5 and picks {B}.
        for (const Json& suggestion : *suggestions) {
            if (!suggestion.is_object())
                continue;
            if (index++ == chosen) {
                accepted.push_back(_convert(line, suggestion));
                break;
            }
        }
    }
    return accepted;
}

// Builds a fresh line instead of copying the review line, so members not set below do not carry
// over. A manual line gets null product ids and its name as description; another line keeps the
// suggestion's type and ids and has a null description.
Json OcrReviewState::_convert(const Json& line, const Json& suggestion)
{
    const bool manual = importText(importMember(suggestion, "type")) == QLatin1String("manual");
    Json lineName = firstPresent({{&line, "name"}, {&line, "raw_text"}});
    const QString name = lineName.is_null() ? QStringLiteral("بند مستورد") : QString::fromStdString(valueText(lineName));
    const Json nameJson = name.toStdString();
    // The quantity comes from the review line alone, since a suggestion identifies the product and
    // not how much was bought; 1 replaces a missing one.
    const Json quantity = firstPresent({{&line, "quantity"}});
    Json converted = Json::object();
    converted["type"] = manual ? Json("manual") : (importMember(suggestion, "type") ? *importMember(suggestion, "type") : Json("product"));
    converted["product_id"] = manual ? Json() : firstPresent({{&suggestion, "product_id"}});
    converted["product_unit_id"] = manual ? Json() : firstPresent({{&suggestion, "product_unit_id"}});
    converted["description"] = manual ? nameJson : Json();
    converted["name"] = manual ? nameJson : (importMember(suggestion, "product_name") ? *importMember(suggestion, "product_name") : nameJson);
    converted["unit"] = firstPresent({{&suggestion, "product_unit_name"}});
    converted["quantity"] = quantity.is_null() ? Json(1) : quantity;
    converted["paid_quantity"] = converted["quantity"];
    converted["bonus_quantity"] = 0;
    // The suggestion's cost goes before the one read from the image: 250 in the suggestion and 240
    // on the line give 250. Batch and expiry follow the same order.
    const Json cost = firstPresent({{&suggestion, "cost"}, {&line, "cost"}});
    converted["cost"] = cost.is_null() ? Json(0) : cost;
    converted["batch_no"] = firstPresent({{&suggestion, "batch_no"}, {&line, "batch_no"}});
    converted["expiry_date"] = firstPresent({{&suggestion, "expiry_date"}, {&line, "expiry_date"}});
    converted["line_discount_type"] = "none";
    converted["line_discount_value"] = 0;
    return converted;
}

void mergeImport(PurchaseComposerState& state, const Json& data, const Json& accepted)
{
    for (const Json& line : accepted) {
        if (!line.is_object())
            continue;
        // The copy keeps the line's other members, such as ids and cost; name and unit are then
        // filled so that neither is missing or null.
        Json copy = line;
        const Json name = firstPresent({{&line, "name"}, {&line, "product_name"}, {&line, "variant_product_name"},
                                   {&line, "description"}});
        copy["name"] = name.is_null() ? Json("—") : name;
        const Json unit = firstPresent({{&line, "unit"}, {&line, "product_unit_name"}});
        copy["unit"] = unit.is_null() ? Json("") : unit;
        state.items.push_back(std::move(copy));
    }
    // This runs before the header check, so the session id is taken even when the answer has no
    // header. An answer without an id clears the one from an earlier import.
    const Json* session = importMember(data, "session_id");
    state.importSessionId = session ? truncatedInteger(*session) : std::nullopt;

    const Json* header = importMember(data, "header");
    if (!header || !header->is_object())
        return;
    if (state.notes.isEmpty()) {
        QStringList parts;
        for (const char* key : {"invoice_number", "supplier_name"}) {
            if (const QString part = importText(importMember(*header, key)); !part.trimmed().isEmpty())
                parts << part;
        }
        state.notes = parts.join(QStringLiteral(" • "));
    }
    // Names are compared trimmed and in lower case, and the loop below stops at the first supplier
    // that matches.
    const QString key = importText(importMember(*header, "supplier_name")).trimmed().toLower();
    for (const Json& supplier : state.suppliers()) {
        if (importText(importMember(supplier, "name")).trimmed().toLower() != key)
            continue;
        const Json* id = importMember(supplier, "id");
        state.supplierId = id ? truncatedInteger(*id) : std::nullopt;
        const QString currency = importText(importMember(supplier, "currency")).toUpper();
        // setRate gives a rate of 0 for a code that is not offered, so it is called just when the
        // supplier's currency is in the list; otherwise the invoice's currency stays.
        for (const Json& entry : state.currencies()) {
            if (importText(importMember(entry, "code")) == currency) {
                state.setRate(currency);
                break;
            }
        }
        break;
    }
    // A date that cannot be read leaves the invoice date as it was.
    if (const std::optional<QDateTime> date = importedMoment(importText(importMember(*header, "invoice_date"))))
        state.invoiceDate = *date;
}

}  // namespace pemu::purchases
