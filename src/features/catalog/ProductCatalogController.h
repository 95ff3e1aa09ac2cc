#pragma once

#include "core/localization/PemuStrings.h"
#include "core/util/UtcTime.h"
#include "features/catalog/CatalogDownload.h"
#include "features/catalog/ProductChanges.h"
#include "features/catalog/RetailCatalogStore.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class RetailApi;

// What the workspace gives the screen.
struct ProductCatalogInputs {
    PemuLanguage language = PemuLanguage::arabic;
    QString accessToken;
    qint64 userId = 0;
    qint64 companyId = 0;
    qint64 branchId = 0;
    bool offline = false;
    bool canView = false;
    bool canManage = false;
};

// Periods of the two timers, the delay of the first upload and the bounds of a download; tests
// shorten them.
struct ProductCatalogTimings {
    std::chrono::milliseconds download{900'000};
    std::chrono::milliseconds upload{45'000};
    std::chrono::milliseconds firstUpload{2'000};
    pemu::PagingLimits downloadLimits;
};

// The data side of the products screen: the saved catalog it shows, when and how it is
// downloaded, and the product changes made on the device with their upload. It holds no
// widget; the screen calls the hooks below (first show, new inputs, return to the foreground,
// close) and redraws on changed().
//
// Every wait is followed by a check that the controller still exists and is shown; results
// for a scope that is no longer the current one are not applied.
class ProductCatalogController : public QObject {
    Q_OBJECT
public:
    using Inputs = ProductCatalogInputs;
    using Timings = ProductCatalogTimings;

    // Opens the product editor for a product (nothing: a new one) and gives its result, or
    // nothing when it was cancelled. The screen supplies the dialog.
    using EditorOpener = std::function<QCoro::Task<std::optional<ProductEditorResult>>(
        PemuLanguage language, Json categories, Json suppliers, std::optional<CatalogProduct> product)>;

    explicit ProductCatalogController(Inputs inputs, Timings timings = {}, const pemu::Clock& clock = pemu::Clock::system(),
                                      QObject* parent = nullptr);
    ~ProductCatalogController() override;

    void setEditorOpener(EditorOpener opener) { m_openEditor = std::move(opener); }

    // ---- Hooks of the screen ----
    // First show: load the saved catalog (and download when due), start the timers, and
    // upload waiting changes 2 seconds later unless offline.
    void show();
    // The screen was closed: timers stop and later results are not applied. A running
    // download still completes and stores its result.
    void close();
    // The workspace rebuilt the screen with new inputs.
    void setInputs(Inputs inputs);
    // The application came back to the foreground.
    void returnedToForeground();

    // ---- State the view reads ----
    const Inputs& inputs() const { return m_inputs; }
    // The shown catalog: the scope's shared snapshot, never a copy of its own.
    const CatalogSnapshot& snapshot() const { return m_saved; }
    const pemu::ProductList& products() const { return m_saved.data(); }
    const Json& categories() const { return m_saved.categories(); }
    const Json& suppliers() const { return m_saved.suppliers(); }
    const Json& syncedAt() const { return m_syncedAt; }          // text or null
    const Json& fullSyncedAt() const { return m_fullSyncedAt; }  // text or null
    const std::optional<QString>& message() const { return m_message; }
    bool loading() const { return m_loading; }
    bool syncing() const { return m_syncing; }
    bool uploading() const { return m_uploading; }
    bool isShown() const { return m_shown && !m_closed; }

    // ---- Operations (the view's buttons; tests await them) ----
    QCoro::Task<> loadLocalThenSync();
    QCoro::Task<> reloadLocal();
    QCoro::Task<> synchronize();
    QCoro::Task<> syncPendingOperations();
    // Opens the editor and queues the change it returns (products permission only).
    QCoro::Task<> editProduct(std::optional<CatalogProduct> product);
    QCoro::Task<> deactivate(CatalogProduct product);

    bool syncIsDue() const;
    bool fullSyncIsDue() const;
    QString syncKey() const;

    // "No saved catalog for this branch. Connect to the internet and sync first."
    static QString noSavedCatalogText(PemuLanguage language);
    // "This change needs review before syncing."
    static QString needsReviewText(PemuLanguage language);

Q_SIGNALS:
    // A member the view shows has changed.
    void changed();
    // A floating message for the snack bar: a change saved, or one that could not be saved.
    void notice(const QString& text);
    // The saved file could not be used as it was: a notice the user must see and close.
    void fileNotice(const QString& text);
    // The user, company or branch changed: the view resets its category and supplier filters.
    void scopeChanged();

private:
    struct Scope {
        qint64 userId = 0;
        qint64 companyId = 0;
        qint64 branchId = 0;
        QString token;
        bool operator==(const Scope& other) const
        {
            return userId == other.userId && companyId == other.companyId && branchId == other.branchId;
        }
    };

    Scope currentScope() const;
    PemuStrings strings() const { return PemuStrings(m_inputs.language); }
    void takeSnapshot(CatalogSnapshot snapshot);
    void setMessage(std::optional<QString> message);
    // Enqueue, reload, upload when online; the failure notice when the change was not stored.
    QCoro::Task<bool> queueChange(Scope scope, PendingProductOperation operation);

    Inputs m_inputs;
    Timings m_timings;
    const pemu::Clock* m_clock;
    std::shared_ptr<RetailApi> m_api;
    RetailCatalogStore m_store;
    EditorOpener m_openEditor;

    CatalogSnapshot m_saved;
    Json m_syncedAt;
    Json m_fullSyncedAt;
    std::optional<QString> m_message;
    bool m_loading = true;
    bool m_syncing = false;
    bool m_uploading = false;
    bool m_shown = false;
    bool m_closed = false;
    // A download asked for while the saved list was still loading: it runs once the list is in,
    // so that it is not taken for the full download of an empty catalog.
    bool m_syncAfterLoad = false;

    QTimer m_downloadTimer;
    QTimer m_uploadTimer;
};
