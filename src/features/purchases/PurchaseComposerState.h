#pragma once

#include "core/localization/PemuStrings.h"
#include "core/util/Json.h"
#include "core/util/UtcTime.h"
#include "features/catalog/CatalogSnapshot.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <string>

namespace pemu {

// What the opener hands the purchase composer. Edit mode is chosen by `editId`.
struct PurchaseComposerInputs {
    PemuLanguage language = PemuLanguage::arabic;
    QString accessToken;
    long long branchId = 0;
    bool offline = false;         // a new purchase opened offline stays offline for its life
    Json options = Json::object();  // PurchaseOptions of the branch
    ProductList products;         // the opener's catalog products, shared read-only
    std::optional<long long> editId;
    std::optional<Json> editData;   // PurchaseDetail of the purchase being edited
};

// The form errors found on saving; each field shows its own under it.
struct PurchaseFormErrors {
    std::optional<QString> supplier;
    std::optional<QString> paidAmount;
    std::optional<QString> editReason;
    std::optional<QString> discountValue;
    std::array<std::optional<QString>, 5> expenses;

    bool any() const;
};

// What a change of the invoice currency did to the amounts already typed (line costs, fixed
// discounts, expenses, the partial amount paid): they are in the old currency, so they are
// converted at the company rates, never re-labelled.
enum class CurrencyAmounts {
    unchanged,     // the currency stayed, or nothing was typed yet
    converted,     // converted at the old and new currency's rates
    notConverted,  // a rate is missing: kept as typed, and the user must be told
};

// Everything the composer page holds, without a window: the typed texts (the page writes each
// keystroke here), the lines, the header choices, and the rules over them — totals, the checks
// before saving, the payload and the draft.
struct PurchaseComposerState {
    static constexpr int kExpenseCount = 5;
    // The expense keys of the payload, in the order of the fields.
    static constexpr const char* kExpenseKeys[kExpenseCount] = {"shipping_expense", "customs_expense", "transport_expense",
                                                                "labor_expense", "other_expense"};

    // Sets the currency and rate, and in edit mode loads the purchase. `now` is the local time
    // a new invoice is dated with.
    explicit PurchaseComposerState(PurchaseComposerInputs composerInputs,
                                   QDateTime now = QDateTime::currentDateTime());

    PurchaseComposerInputs inputs;

    // Quick item entry.
    QString search;
    QString entryQuantity = QStringLiteral("1");
    QString entryCost;
    // Header, discount and expenses.
    QString notes;
    QString paidAmount = QStringLiteral("0");
    QString discountValue = QStringLiteral("0");
    QString editReason;
    std::array<QString, kExpenseCount> expenses{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                                QStringLiteral("0"), QStringLiteral("0")};
    Json items = Json::array();   // PurchaseLine maps in order of appending
    std::optional<long long> supplierId;
    QDateTime invoiceDate;
    QString currency = QStringLiteral("IQD");
    QString paymentType = QStringLiteral("cash");
    QString discountType = QStringLiteral("none");
    double rate = 1.0;
    std::optional<long long> importSessionId;
    bool saving = false;
    bool importing = false;

    bool isEdit() const { return inputs.editId.has_value(); }

    // The currencies offered: the options' maps, and in edit mode the purchase's own currency
    // when the options no longer list it.
    Json currencies() const;
    Json suppliers() const;
    // The options' base currency as text, "IQD" when absent.
    QString baseCurrencyText() const;
    // The currency becomes `code`; the rate that of the first currency with exactly that code, 0
    // when none has it.
    void setRate(const QString& code);
    // The user chose the invoice currency `code`: setRate, and the amounts typed so far follow.
    CurrencyAmounts switchCurrency(const QString& code);
    // The supplier's own currency (upper-cased) becomes the invoice's when it is offered; the
    // amounts typed so far follow as with switchCurrency.
    CurrencyAmounts chooseSupplier(long long id);
    // The "Company exchange rate" line is shown: another currency than the base, with a rate.
    bool showsRateLine() const;

    double subtotal() const;
    double expenseTotal() const;
    double invoiceDiscount() const;
    double invoiceDiscountFor(double itemsSubtotal) const;
    double total() const;

    // The catalog records matching the quick entry's search.
    std::vector<const Json*> matches() const;
    // Appends the line of a catalog record from the quick entry and resets the entry.
    void appendCatalogRecord(const Json& record);

    // The checks of the form (supplier, amount paid, reason for edit, and any amount that reads
    // as a number that is not finite).
    PurchaseFormErrors formErrors(const PemuStrings& strings) const;
    // The first check after the form that refuses the save, with its message; nothing when the
    // invoice may be saved.
    std::optional<QString> saveRefusal(const PemuStrings& strings) const;

    // The body of POST /purchases or PUT /purchases/{id}. A new purchase carries the given
    // operation UUID; payload() makes a fresh one each time.
    Json payload(const std::string& operationUuid) const;
    Json payload() const;
    // The draft kept on the device for this payload.
    Json draft(Json payload, const UtcTime& createdAt, const std::string& draftId) const;
    Json draft(Json payload) const;
    // The name of the chosen supplier, "" when the options do not hold it.
    QString supplierName() const;
};

}  // namespace pemu
