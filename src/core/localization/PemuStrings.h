/*
 * Gives the interface its wording in one language, fixed when the table is built. An accessor
 * hands its Arabic, English and Kurdish literals to the private text(), which adds the stored
 * language and goes through pemu::t() and pick() to a QString decoded from UTF-8. There is no
 * setter and no signal, so after a change of language a caller builds a new table and asks again;
 * strings already handed out keep the old wording. The accessors are const and the language is the
 * only state, so they can be called in any order.
 */
#pragma once

#include "core/localization/PemuLanguage.h"

#include <QString>
#include <QStringList>

// The message table for one language: one accessor per message, returning the Arabic, English
// or Kurdish text. Cheap to make; screens build one whenever they need texts.
//
// Each feature declares its accessors in its own block below and defines them in its own
// PemuStrings<Feature>.cpp, each through text() so the language rule stays in one place.
class PemuStrings {
public:
    // Explicit, so a bare PemuLanguage never turns into a table unnoticed in a function call. The
    // value is stored unchecked: one cast from 7 gives Kurdish texts and one cast from -1 gives
    // Arabic, because pick() only tests for above 1 and above 0.
    explicit PemuStrings(PemuLanguage language) : m_language(language) {}

    // Lets code that was handed only the table reach the functions that want the language itself,
    // such as textDirection() or pemu::calendar::mediumDate(). The value comes back as it was
    // stored, so an out-of-range one is not corrected here.
    PemuLanguage language() const { return m_language; }

    // ---- App core, workspace shell and dashboard (PemuStringsWorkspace.cpp) ----
    // Top bar and its menus
    QString appName() const;
    // Returned by value, as in the other accessors, so the text outlives the table:
    // PemuStrings(language).back() on a temporary is fine.
    QString back() const;
    QString workspace() const;
    QString openFullSystem() const;
    QString localFirst() const;
    QString logout() const;
    QString logoutConfirmation() const;
    // Carries no feature prefix, unlike purchaseImportCancel(). They are separate functions that
    // both return a QString, so the compiler cannot notice when a screen calls the wrong one.
    QString cancel() const;
    QString close() const;
    QString webSystemOpenFailed() const;
    QString switchBranch() const;
    QString branchSwitchOffline() const;

    // Sidebar and navigation
    QString branchLabel() const;
    QString dashboard() const;
    QString products() const;
    QString sales() const;
    QString purchases() const;
    QString more() const;
    QString inventory() const;
    QString reports() const;
    QString settings() const;

    // Dashboard
    QString pharmacy() const;
    QString retail() const;
    QString welcomeTitle() const;
    QString branchName() const;
    QString overview() const;
    QString quickAccess() const;
    QString localSnapshotOnly() const;
    QString catalogNotSyncedYet() const;
    QString offlineSessionNotice() const;
    QString savedProducts() const;
    QString lowStockProducts() const;
    QString pendingLocalOperations() const;
    QString stockDistribution() const;
    QString healthyStock() const;
    // Returns a text, not a number, in spite of its name. It takes no count either, so the figure
    // shown with it has to come from the caller.
    QString zeroStockCount() const;

    // ---- Date and date-range pickers (PemuStringsDates.cpp) ----
    QString dateSelect() const;
    // This block holds the fixed wording of the pickers. Month and weekday names are not messages
    // of this table; pemu::calendar takes them from QLocale, so a wrong month name is not
    // corrected here.
    QString dateRangeSelect() const;
    QString dateStart() const;
    QString dateEnd() const;
    QString dateOk() const;
    QString dateSave() const;
    QString datePreviousMonth() const;
    QString dateNextMonth() const;

    // ---- Quick unlock: the password check on Linux (PemuStringsSignIn.cpp) ----
    QString passwordPromptTitle() const;
    // "%1" stands for the system user's name.
    QString passwordPromptUser() const;
    QString passwordPromptWrong() const;
    // None of the password accessors takes an argument. For passwordPromptUser() the caller fills
    // the place itself, as in passwordPromptUser().arg(name); without that step the user would see
    // a bare "%1".
    QString passwordPromptUnlock() const;

    // ---- Product catalog (features/catalog/PemuStringsCatalog.cpp) ----
    QString syncFailed() const;
    QString syncRateLimited() const;
    QString productSavedOffline() const;
    QString productSaveFailed() const;
    QString catalogFileDamaged() const;
    // `productNames` are those shown (a few), `lostCount` how many products' changes were lost
    // in all, `mayBeMore` whether others may have gone without a trace.
    QString catalogFileChangesLost(const QStringList& productNames, qsizetype lostCount, bool mayBeMore) const;
    // Takes neither names nor a number, so it can be used when there is nothing to list. When
    // losses are known, catalogFileChangesLost() carries them, and its count is passed apart from
    // the names because the list is cut short: 12 lost products may come with 3 names.
    QString catalogFileChangesMayBeLost() const;
    QString catalogFileForeign() const;
    QString fieldRequired() const;
    QString invalidNumber() const;
    // The limit arrives as finished text, so separators, digits and any currency are settled by
    // the caller before the call.
    QString priceTooLarge(const QString& largest) const;

    // ---- Catalog screen, product editor, product tile and details (PemuStringsCatalogScreens.cpp) ----
    // Catalog screen
    QString addProduct() const;
    QString syncPending() const;
    QString syncCatalog() const;
    QString syncing() const;
    QString catalogSynced() const;
    QString lastUpdated() const;
    // Like zeroStockCount(), this is wording without a figure; purchaseDraftCount(int) is the kind
    // that takes its number.
    QString productsCount() const;
    QString productsList() const;
    QString filters() const;
    QString clearFilters() const;
    QString category() const;
    QString supplier() const;
    QString status() const;
    // Stands alone, without a noun. Arabic bends the words around a noun to fit it, so choices
    // that name what they cover have accessors of their own, such as inventoryAllCategories(),
    // rather than being joined from this one and another word.
    QString all() const;
    QString active() const;
    QString inactive() const;
    QString quickFilters() const;
    QString nearExpiry() const;
    QString expired() const;
    QString lowStock() const;
    QString hasBatches() const;
    QString zeroPrice() const;
    QString zeroStock() const;
    QString catalogAccessDenied() const;

    // Product editor
    QString productName() const;
    QString productCode() const;
    QString barcode() const;
    QString baseUnit() const;
    QString costPrice() const;
    QString salePrice() const;
    QString notSet() const;
    QString addSellingUnit() const;
    QString unitName() const;
    QString unitFactor() const;
    QString stockIsManagedByPurchases() const;
    QString saveProduct() const;
    // Taking the number as a parameter leaves its place in the phrase to the definition, which can
    // differ from one language to the next. A caller that appended it would force one order on all
    // three.
    QString sellingUnitNumber(int number) const;

    // Product tile and details
    QString stockInBranch() const;
    QString noCategory() const;
    QString noSupplier() const;
    QString productDetails() const;
    QString editProduct() const;
    QString deactivate() const;
    QString productStatus() const;
    QString sellingUnits() const;
    QString noBatches() const;

    // ---- Point of sale: screen shell and register sessions (PemuStringsSales.cpp) ----
    QString saleHistory() const;
    QString saleRefresh() const;
    QString saleOnline() const;
    QString saleOffline() const;
    QString saleNoSession() const;
    QString saleSessionSummary() const;
    QString catalogOffline() const;
    QString saleSessionOpen() const;
    QString saleSessionClose() const;
    QString salePending() const;
    QString saleNeedsReview() const;
    QString salePermissionDenied() const;
    QString saleSaveFailed() const;
    QString saleNotYetSaved() const;
    QString saleFileDamaged() const;
    QString saleFileForeign() const;
    QString salePriceUnreadable() const;
    QString saleNoPrice() const;
    // The close texts work together with unsavedNotSavedYet() below, whose two counts are both
    // int: sales first, then drafts. Swapped arguments still compile, and 3 sales with 1 draft
    // would be reported as 1 sale with 3 drafts.
    QString unsavedCloseQuestion() const;
    QString unsavedCloseAnyway() const;
    QString unsavedKeepOpen() const;
    // How many sales and purchase drafts are not saved on the device yet (a general sentence
    // when neither is counted).
    QString unsavedNotSavedYet(int sales, int drafts) const;
    QString unsavedKeptForLater() const;
    // A close asked for while a printout is still being made: the window waits for it.
    QString printFinishingBeforeClose() const;
    QString alreadyRunning() const;
    QString dataFolderNotWritable() const;
    QString ok() const;
    QString saleOpeningCash() const;
    QString saleCountedCash() const;
    QString saleCannotClosePending() const;
    // One letter away from saleSessionClose(). Both return a QString, so a slip between them
    // compiles and shows only on the screen.
    QString saleSessionClosed() const;
    // The session figures from here to saleSessionDifference() take no amount. The caller formats
    // the money and places it beside the text, so a change in how amounts are written does not
    // touch these accessors.
    QString saleSessionCashSales() const;
    QString saleSessionReturns() const;
    QString saleSessionExpenses() const;
    QString saleSessionExpected() const;
    QString saleSessionCounted() const;
    QString saleSessionDifference() const;
    QString saleConfirm() const;

    // ---- Point of sale: the sale queue (PemuStringsSaleQueue.cpp) ----
    QString saleQueued() const;
    QString saleReviewMessage() const;
    QString saleInvoice() const;
    QString saleProducts() const;
    // ---- Purchase composer: lines, totals, header, checks (PemuStringsPurchaseComposer.cpp) ----
    QString purchaseInvoiceItems() const;
    // A word without its number, as the missing parameter shows. A caller that writes a count
    // beside it settles the order of the two, and the form of the noun, for all three languages at
    // once.
    QString purchaseItemsWord() const;
    QString purchaseAddManualItem() const;
    QString purchaseNoItems() const;
    QString purchaseItemsSubtotal() const;
    QString purchaseQuickEntry() const;
    QString purchasePhotoCamera() const;
    QString purchaseSearchItem() const;
    QString purchaseSearchHint() const;
    QString purchaseQty() const;
    QString purchaseCost() const;
    QString purchaseAddItem() const;
    QString purchaseNoMatch() const;
    QString purchaseItemName() const;
    QString purchaseQuantity() const;
    QString purchaseAdd() const;
    QString purchaseSave() const;
    QString purchaseBonusQuantity() const;
    QString purchaseOptionalSalePrice() const;
    QString purchaseBatchRequired() const;
    QString purchaseExpiry() const;
    QString purchaseLineDiscount() const;
    QString purchaseDeleteLine() const;
    QString purchaseDiscountNone() const;
    QString purchaseDiscountPercent() const;
    QString purchaseDiscountFixed() const;
    QString purchaseLineDiscountValue() const;
    QString purchaseNewInvoice() const;
    QString purchaseEditInvoice() const;
    QString purchaseScanInvoice() const;
    QString purchaseInvoiceInformation() const;
    QString purchaseInvoiceInformationHint() const;
    QString purchaseSupplier() const;
    QString purchaseChooseSupplier() const;
    QString purchaseInvoiceDate() const;
    QString purchaseInvoiceCurrency() const;
    QString purchasePaymentType() const;
    QString purchaseCash() const;
    QString purchaseCredit() const;
    // The purchase payment types exist twice: here as purchaseCash(), purchaseCredit() and
    // purchasePartial(), and in the list block as purchasesCash(), purchasesCredit() and
    // purchasesPartial(). Only the "s" tells them apart, so check which block a screen draws on
    // before changing a wording, and look at the other one too.
    QString purchasePartial() const;
    QString purchaseAmountPaid() const;
    QString purchaseEnterValidAmount() const;
    QString purchaseNotes() const;
    QString purchaseCompanyRate() const;
    QString purchaseEditReason() const;
    QString purchaseEnterShortReason() const;
    QString purchaseDiscountsAndExpenses() const;
    QString purchaseExpensesHint() const;
    QString purchaseInvoiceDiscountType() const;
    QString purchaseDiscountValue() const;
    QString purchaseShipping() const;
    QString purchaseCustoms() const;
    QString purchaseTransport() const;
    QString purchaseLabor() const;
    QString purchaseOtherExpenses() const;
    QString purchaseEstimatedTotal() const;
    QString purchaseDraft() const;
    QString purchaseConfirmInvoice() const;
    QString purchaseChooseSupplierFirst() const;
    QString purchaseAddOneItem() const;
    QString purchaseAddShortReason() const;
    QString purchaseSetCurrencyRate() const;
    QString purchaseEnterPartialAmount() const;
    QString purchaseSaveDraftUntilOnline() const;
    // Both currencies are plain strings, so their order is not checked: the one converted from
    // comes first, the one converted to second. Swapping "USD" and "IQD" compiles and states the
    // opposite conversion.
    QString purchaseAmountsConverted(const QString& from, const QString& to) const;
    // Takes only the target, so the message cannot name the currencies that were left unconverted.
    QString purchaseAmountsNotConverted(const QString& to) const;
    QString purchaseDraftSaved() const;
    QString purchaseDraftNotSaved() const;
    // ---- Point of sale: checkout (PemuStringsCheckout.cpp) ----
    QString saleCheckout() const;
    QString saleTotal() const;
    QString salePaymentMethod() const;
    QString saleNotBuilt() const;
    QString saleCash() const;
    QString saleCard() const;
    // Stands with cash and card as a way to pay. The state of an invoice that is paid in part has
    // its own accessor, salePartialStatus(), next to the unpaid and paid ones.
    QString salePartial() const;
    QString saleTenderCurrency() const;
    QString saleAmountReceived() const;
    // Takes no limit, unlike priceTooLarge(), so a caller that wants the largest allowed amount
    // shown has to add it separately.
    QString saleAmountTooLarge() const;
    QString saleTotalTooLarge() const;
    // Takes the whole list, so one message can cover several currencies and the caller need not
    // raise one for each. Deciding whether there is a problem at all remains the caller's part.
    QString saleRateUnusable(const QStringList& currencies) const;
    QString saleChange() const;
    QString saleDue() const;
    QString saleSearchCustomer() const;
    QString saleCustomerName() const;
    QString saleCustomerPhone() const;
    // ---- Point of sale: sale-complete dialog and receipt printing (PemuStringsReceipts.cpp) ----
    QString saleSaved() const;
    QString salePrintInvoice() const;
    QString salePrintDraft() const;
    // Sales, inventory and purchase details each have a print failure text of their own.
    // PrintJobs::allEnded() passes on only how many jobs failed, so the wording for the user has
    // to be chosen where the job is started or handled.
    QString salePrintFailed() const;
    // ---- Purchases: data of the section and its connection view (PemuStringsPurchaseData.cpp) ----
    QString purchasesOnlineNote() const;
    QString purchasesOfflineNote() const;
    // The count goes into the accessor because Arabic changes the noun with it: one, two, three to
    // ten and eleven upwards take different forms. Text joined outside from a number and a fixed
    // word cannot follow that.
    QString purchaseDraftCount(int count) const;
    QString purchaseDraftsSynchronized(int count) const;
    // ---- Point of sale: products pane and cart (PemuStringsSalesCart.cpp) ----
    QString searchProducts() const;
    QString noProductsFound() const;
    // A scanned code that names no product; the code is put in as it was scanned.
    QString saleCodeNotFound(const QString& code) const;
    QString saleInStock() const;
    QString saleChooseUnit() const;
    // Distinct from unitFactor() of the product editor and inventoryPackFactor() of the inventory
    // block; a change of term has to be made in each.
    QString saleUnitFactor() const;
    QString unitPiece() const;
    QString batchesExpiry() const;
    QString saleOutOfStock() const;
    QString saleCart() const;
    QString saleEmptyCart() const;
    QString saleClearCart() const;

    // ---- Company and app settings (PemuStringsSettings.cpp) ----
    QString settingsTitle() const;
    QString settingsSubtitle() const;
    QString settingsRefresh() const;
    QString settingsCurrencies() const;
    QString settingsCashierPolicies() const;
    QString settingsInvoicesAndPrinting() const;
    QString settingsAppPreferences() const;
    QString settingsSaveChanges() const;
    QString settingsSaving() const;
    QString settingsSaved() const;
    QString settingsNeedConnection() const;
    QString settingsCannotView() const;
    QString settingsGroupNotLoaded() const;
    QString settingsCurrencyPanelTitle() const;
    QString settingsCurrencyPanelSubtitle() const;
    QString settingsBaseCurrency() const;
    QString settingsBaseCurrencyLocked() const;
    QString settingsCustomerRate() const;
    QString settingsStoreRate() const;
    QString settingsRatesNote() const;
    QString settingsIraqiDinar() const;
    QString settingsUsDollar() const;
    QString settingsSyrianPound() const;
    QString settingsCashierPanelSubtitle() const;
    QString settingsBelowCostReason() const;
    // In this block an accessor ending in "Line" goes with the one of the same stem, as
    // settingsBelowCostReason() does here. When the meaning of a setting changes, both texts need
    // another look.
    QString settingsBelowCostReasonLine() const;
    QString settingsAdjustReason() const;
    QString settingsAdjustReasonLine() const;
    QString settingsRoundSales() const;
    QString settingsRoundSalesLine() const;
    QString settingsPrintPanelSubtitle() const;
    QString settingsReceiptIdentity() const;
    QString settingsBusinessName() const;
    QString settingsPhoneNumber() const;
    QString settingsAddress() const;
    QString settingsReceiptTitle() const;
    QString settingsTagline() const;
    QString settingsTaxNumber() const;
    QString settingsFooterNote() const;
    QString settingsPrintTemplates() const;
    QString settingsDefaultPrintFormat() const;
    QString settingsThermal() const;
    QString settingsA4() const;
    QString settingsAfterCheckout() const;
    QString settingsAskWhetherToPrint() const;
    QString settingsPrintDirectly() const;
    QString settingsDoNotPrint() const;
    QString settingsThermalTemplate() const;
    QString settingsA4Template() const;
    QString settingsTemplate() const;
    QString settingsLogoNote() const;
    QString settingsAppPanelSubtitle() const;
    // The names of the languages are not in this table. pemu::ownName() gives each in its own
    // script whatever language is showing, so users who cannot read the current one still
    // recognise theirs.
    QString settingsInterfaceLanguage() const;
    QString settingsQuickUnlock() const;
    QString settingsQuickUnlockLine() const;
    QString settingsCompany() const;
    QString settingsUser() const;

    // ---- Inventory: screen, notices and printed report (PemuStringsInventory.cpp) ----
    QString inventoryReadFailed() const;
    QString inventorySyncFailed() const;
    QString inventoryNoPermission() const;
    QString inventoryTitle() const;
    QString inventorySavedOnDevice() const;
    QString inventorySubtitle() const;
    QString inventoryPrintReport() const;
    QString inventoryRefresh() const;
    QString inventoryMetricProducts() const;
    QString inventoryLowStock() const;
    QString inventoryMetricOutOfStock() const;
    QString inventoryChipOutOfStock() const;
    QString inventoryExpiringSoon() const;
    QString inventorySearchHint() const;
    QString inventoryChipAll() const;
    QString inventoryChipExpired() const;
    QString inventoryChipStagnant() const;
    QString inventoryAllCategories() const;
    QString inventoryAllSuppliers() const;
    QString inventoryItems() const;
    QString inventoryUpdated() const;
    QString inventoryRowsPerPage() const;
    QString inventoryNoSnapshot() const;
    QString inventoryEmptyBranch() const;
    QString inventoryNoMatch() const;
    QString inventoryBadgeExpiredBatch() const;
    QString inventoryInStock() const;
    QString inventoryColumnProduct() const;
    QString inventoryColumnCode() const;
    QString inventoryColumnCategory() const;
    QString inventoryColumnStock() const;
    QString inventoryColumnBatches() const;
    QString inventoryColumnNearestExpiry() const;
    QString inventoryColumnSalesActivity() const;
    QString inventoryColumnStatus() const;
    // The five status texts from here to inventoryStatusAvailable() have five counterparts for the
    // printed report, from inventoryReportExpiredBatch() to inventoryReportAvailable(). A new
    // status therefore needs a text in both sets.
    QString inventoryStatusExpired() const;
    QString inventoryStatusOut() const;
    QString inventoryStatusLow() const;
    QString inventoryStatusExpiring() const;
    QString inventoryStatusAvailable() const;
    // A fragment without parameters: the numbers around it, and their order in a right-to-left
    // line, are up to the caller.
    QString inventoryOf() const;
    QString inventoryPrevious() const;
    QString inventoryNext() const;
    QString inventoryCurrentQuantity() const;
    QString inventorySellingUnits() const;
    QString inventoryPackFactor() const;
    QString inventoryBatchesAndExpiry() const;
    QString inventoryNoBatches() const;
    QString inventoryNoBatchNumber() const;
    QString inventorySheetExpiry() const;
    QString inventorySheetExpired() const;
    QString inventoryCategoryFilter() const;
    QString inventorySupplierFilter() const;
    QString inventorySearchClear() const;
    QString inventoryPrintProgress() const;
    QString inventoryReportTitle() const;
    QString inventoryReportBranch() const;
    QString inventoryReportItems() const;
    QString inventoryReportPrinted() const;
    // The report headings repeat the eight inventoryColumn names and add one,
    // inventoryReportUnit(). They are separate functions, so a column that is renamed, added or
    // dropped on the screen leaves the printout unchanged until its report accessor is handled
    // too.
    QString inventoryReportProduct() const;
    QString inventoryReportCode() const;
    QString inventoryReportCategory() const;
    QString inventoryReportUnit() const;
    QString inventoryReportStock() const;
    QString inventoryReportBatches() const;
    QString inventoryReportNearestExpiry() const;
    QString inventoryReportSalesActivity() const;
    QString inventoryReportStatus() const;
    QString inventoryReportExpiredBatch() const;
    QString inventoryReportOutOfStock() const;
    QString inventoryReportLowStock() const;
    QString inventoryReportExpiringSoon() const;
    QString inventoryReportAvailable() const;
    QString inventoryPrintFailed() const;
    // ---- Purchases: list, invoice image import and details (PemuStringsPurchasesList.cpp) ----
    QString purchasesRefresh() const;
    QString purchasesNewPurchase() const;
    QString purchasesSearchHint() const;
    QString purchasesClearSearch() const;
    QString purchasesFilters() const;
    QString purchasesFiltersSubtitle() const;
    QString purchasesFilterSupplier() const;
    QString purchasesAllSuppliers() const;
    QString purchasesFilterCategory() const;
    QString purchasesAllCategories() const;
    QString purchasesFilterProduct() const;
    QString purchasesAllProductsHint() const;
    QString purchasesPaymentStatus() const;
    QString purchasesAllStatuses() const;
    QString purchasesPaid() const;
    // Describes how far an invoice has been paid, beside paid and unpaid. purchasesPartial()
    // further down belongs to the payment types, so the two filters must not share a text.
    QString purchasesPartiallyPaid() const;
    QString purchasesUnpaid() const;
    QString purchasesPaymentType() const;
    QString purchasesAllMethods() const;
    QString purchasesCash() const;
    QString purchasesCredit() const;
    QString purchasesPartial() const;
    QString purchasesCurrency() const;
    QString purchasesAllCurrencies() const;
    QString purchasesTotalFrom() const;
    QString purchasesTotalTo() const;
    QString purchasesDateRange() const;
    QString purchasesClearFilters() const;
    QString purchasesApply() const;
    QString purchasesRetry() const;
    QString purchasesDraftsOnDevice() const;
    QString purchasesNoneYet() const;
    QString purchasesNoneLocal() const;
    QString purchasesLoadMore() const;
    QString purchasesDetailsNeedInternet() const;
    QString purchasesConnectFirst() const;
    QString purchasesSavedAsDraft() const;
    QString purchasesFileDamaged() const;
    QString purchasesFileFailed() const;
    QString purchasesInvoiceWord() const;
    // Like purchasesInvoiceWord(), a bare word; where a number of drafts is to be told,
    // purchaseDraftCount(int) takes it along.
    QString purchasesDraftWord() const;
    QString purchasesSync() const;
    QString purchasesDeleteDraft() const;
    QString purchaseImportNeedsInternet() const;
    QString purchaseImportChooseImage() const;
    QString purchaseImportReviewTitle() const;
    // Takes no count, so a caller that shows how many lines were matched writes the figure itself.
    QString purchaseImportMatched() const;
    QString purchaseImportNeedReview() const;
    QString purchaseImportMatchHint() const;
    QString purchaseImportAddManual() const;
    QString purchaseImportSkipLine() const;
    QString purchaseImportCancel() const;
    QString purchaseImportAddConfirmed() const;
    QString purchaseImportDecideEveryLine() const;
    QString purchaseImportAdded() const;
    QString purchaseDetailsTitle() const;
    QString purchaseDetailsInvoiceItems() const;
    QString purchaseDetailsNotes() const;
    QString purchaseDetailsPrint() const;
    QString purchaseDetailsEdit() const;
    QString purchaseDetailsPrintFailed() const;
    QString purchaseDetailsBack() const;
    // ---- Point of sale: sales history, sale details and returns (PemuStringsSalesHistory.cpp) ----
    QString saleLoadMore() const;
    QString saleNoHistory() const;
    QString saleAllCurrencies() const;
    QString saleCurrencyLabel() const;
    QString saleAllPaymentTypes() const;
    QString saleUnpaidStatus() const;
    QString salePartialStatus() const;
    QString salePaidStatus() const;
    QString saleAllStatuses() const;
    QString salePaymentStatus() const;
    QString saleClearFilters() const;
    QString saleAllDates() const;
    QString saleHistorySearch() const;
    QString saleTransfer() const;
    QString saleCredit() const;
    QString saleReturnInvoice() const;
    QString saleReturnedTotal() const;
    QString salePaid() const;
    QString saleHistorySummary() const;
    // Wording only. The chosen days are written by pemu::calendar::mediumDate(), which keeps Latin
    // digits in every language.
    QString saleDateRange() const;
    QString saleNoReturnableItems() const;
    QString saleReturnQuantityHint() const;
    QString saleQuantity() const;
    QString saleReturnReason() const;
    QString saleRefundMethod() const;
    QString saleRefundReasonRequired() const;
    QString saleReturnSaved() const;
    QString saleHistoryList() const;

private:
    // Spares each definition from naming the language: it passes three literals and m_language
    // does the choosing, so with English (index 1) the second one is returned. The order is
    // Arabic, English, Kurdish, and since all three are const char*, a swapped pair compiles and
    // shows the wrong language. The literals must be UTF-8 and end in a null character, because
    // they are decoded without a length.
    QString text(const char* ar, const char* en, const char* ku) const
    {
        // The namespace has to be written out. This class and PemuLanguage are both global, so
        // neither the scope nor the arguments lead the compiler to pemu. With const char*
        // arguments the literal overload matches exactly, and only the chosen text is converted to
        // a QString.
        return pemu::t(m_language, ar, en, ku);
    }

    // The only data member, so copying a table copies one enum value. It is not const, which lets
    // a widget that keeps a table replace it by assignment in applyLanguage(), as in strings =
    // PemuStrings(language).
    PemuLanguage m_language;
};
