// The composer's invoice-image import: a sheet to choose the source, the file dialog, the
// upload, the review dialog and the merge.

#include "core/api/RetailApi.h"
#include "core/api/RetailApiException.h"
#include "core/localization/PemuStrings.h"
#include "core/platform/PlatformServices.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/WidgetPalette.h"
#include "features/purchases/PurchaseImport.h"
#include "features/purchases/widgets/ComposerParts.h"
#include "features/purchases/widgets/OcrReviewDialog.h"
#include "features/purchases/widgets/PurchaseComposer.h"
#include "features/purchases/widgets/PurchaseItemsSection.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pemu {

// Brings both import buttons in line with m_state.importing; call it after each change of that
// flag. The scan button and its spinner are optional, so they are tested for null.
void PurchaseComposer::refreshImporting()
{
    const bool importing = m_state.importing;
    m_items->setImporting(importing);
    if (m_scan != nullptr) {
        m_scan->setEnabled(!importing);
        m_scanSpinner->setVisible(importing);
    }
}

// Shows the state again after an import has been merged into it. The rows come first, then the
// header fields and the totals, all read from m_state.
void PurchaseComposer::showImported()
{
    m_items->reloadRows();
    {
        // Blocked so that filling in the merged notes does not signal a change as typing would.
        const QSignalBlocker quiet(m_notes->edit());
        m_notes->edit()->setText(m_state.notes);
    }
    // An invalid QVariant stands for no supplier chosen.
    m_supplier->select(m_state.supplierId ? QVariant(m_state.supplierId.value()) : QVariant());
    refreshHeader();
    refreshTotals();
}

// Runs the import as one sequence of waits: sheet, file dialog, upload, review. The composer may
// be closed during any of them, so `self` is tested after each one before a member is used.
QCoro::Task<> PurchaseComposer::importPhoto()
{
    if (m_state.importing)
        co_return;
    const PemuLanguage language = m_state.inputs.language;
    const PemuStrings strings(language);
    if (m_state.inputs.offline) {
        SnackBar::show(this, strings.purchaseImportNeedsInternet());
        co_return;
    }
    QPointer<PurchaseComposer> self(this);

    auto* sheet = new BottomSheet(this);
    sheet->setLayoutDirection(textDirection(language));
    auto* choices = new QWidget;
    auto* column = new QVBoxLayout(choices);
    auto* library = new QPushButton(icons::icon(composer::paintCamera, palette::primary(), 18),
                                    strings.purchaseImportChooseImage(), choices);
    library->setAccessibleName(strings.purchaseImportChooseImage());
    library->setFlat(true);
    column->addWidget(library);
    sheet->setContent(choices);
    // Only the presence of a result is tested below; the text "library" itself is not read.
    connect(library, &QPushButton::clicked, sheet, [sheet] { sheet->done(QStringLiteral("library")); });
    sheet->open();
    auto sheetClosing = sheet->result();
    const std::optional<QVariant> source = co_await sheetClosing;
    if (!self || !source)
        co_return;

    try {
        const std::shared_ptr<FileSelection> files = PlatformServices::sharedFileSelection();
        auto picking = files->pickImageFile(this, strings.purchaseImportChooseImage());
        const std::optional<QString> path = co_await picking;
        if (!self || !path) {
            if (self) {
                m_state.importing = false;
                refreshImporting();
            }
            co_return;
        }
        // Raised once there is a file to upload and held through the review dialog, so the buttons
        // stay disabled until the end.
        m_state.importing = true;
        refreshImporting();

        auto uploading = m_api->importPurchaseImage(m_state.inputs.branchId, *path, m_state.inputs.accessToken);
        const Json answer = co_await uploading;
        if (!self)
            co_return;
        // The reading is split: its matched and review parts go to the dialog, while its data part
        // waits here for the merge.
        purchases::ImportReading reading = purchases::readImportAnswer(answer);

        auto* review = new OcrReviewDialog(this, language, reading.matched, reading.review);
        review->open();
        auto reviewing = review->result();
        const std::optional<Json> accepted = co_await reviewing;
        // The state changes only on acceptance; a review closed without a result leaves the
        // invoice as it was.
        if (self && accepted) {
            purchases::mergeImport(m_state, reading.data, *accepted);
            showImported();
            SnackBar::show(this, strings.purchaseImportAdded());
        }
    } catch (const RetailApiException& error) {
        if (self)
            SnackBar::show(this, error.message());
    } catch (const std::exception& error) {
        if (self)
            SnackBar::show(this, QString::fromUtf8(error.what()));
    }
    // Reached after success, a dismissed review and a caught error alike, so the import buttons
    // become usable again in each case.
    if (self) {
        m_state.importing = false;
        refreshImporting();
    }
}

}  // namespace pemu
