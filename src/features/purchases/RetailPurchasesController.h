#pragma once

#include "core/localization/PemuStrings.h"
#include "core/util/UnsavedWork.h"
#include "core/util/UtcTime.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/purchases/PurchasesScreenState.h"
#include "features/purchases/RetailPurchaseStore.h"
#include "features/purchases/RetailPurchasesInputs.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <set>
#include <string>

class RetailApi;

namespace pemu {

// The periods of the purchases section's two timers; tests shorten them.
struct RetailPurchasesTimings {
    std::chrono::milliseconds syncTick{35'000};      // send drafts, or probe while offline
    std::chrono::milliseconds catalogTick{600'000};  // pull catalog changes
};

// The data side of the purchases section: the purchases file and the branch catalog on the
// device, the list from the server with its paging, the drafts and their sending, the view of
// the connection and the background catalog pull. It holds no widget: the screen calls the
// hooks (show, new inputs, close), redraws on changed() and shows toast() texts.
//
// Every wait is followed by a check that the controller still exists, is shown and serves the
// same user, company and branch; work that ends after a close or a change of scope changes
// nothing, neither the state nor the purchases file.
class RetailPurchasesController : public QObject {
    Q_OBJECT
public:
    using Inputs = RetailPurchasesInputs;
    using Timings = RetailPurchasesTimings;

    explicit RetailPurchasesController(Inputs inputs, Timings timings = {}, const Clock& clock = Clock::system(),
                                       QObject* parent = nullptr);
    ~RetailPurchasesController() override;

    // ---- Hooks of the screen ----
    // First show: read the two files (then refresh) and start the timers.
    void show();
    // The section was closed: the timers stop and later results are dropped.
    void close();
    void setInputs(Inputs inputs);
    // The 35 s tick: send the drafts while online, probe the server while offline.
    void syncTick();
    // The 600 s tick: pull catalog changes while online.
    void catalogTick();

    // ---- State the view reads ----
    const Inputs& inputs() const { return m_inputs; }
    const PurchasesScreenState& state() const { return m_state; }
    const PurchaseListFilters& filters() const { return m_filters; }
    void setFilters(PurchaseListFilters filters);
    // The filters of the first page on screen; "Load more" continues with these.
    const PurchaseListFilters& appliedFilters() const { return m_appliedFilters; }
    bool isShown() const { return m_shown && !m_closed; }
    PemuStrings strings() const { return PemuStrings(m_inputs.language); }
    // The section's own client, handed on to the composer and the details page.
    const std::shared_ptr<RetailApi>& api() const { return m_api; }

    // ---- Operations (the screen's controls and tests await them) ----
    QCoro::Task<> _load();
    QCoro::Task<> _refresh(bool refreshMetadata = false);
    QCoro::Task<> _loadMore();
    QCoro::Task<> _syncDrafts();
    // Writes drafts, options and rows as they are now; raises the file's failure.
    QCoro::Task<> _persist();
    QCoro::Task<> _probeConnection();
    QCoro::Task<> _syncCatalog();

    // A draft the composer handed back: kept at the end of the drafts and written. False when
    // the file could not be written (the draft stays in memory and goes with the next write).
    QCoro::Task<bool> addDraft(Json draft);
    // Removes the draft with this "draft_id" at once and writes the file; false as above.
    QCoro::Task<bool> deleteDraft(QString draftId);
    // The file's last write failed: drafts in memory are not on the device yet.
    bool hasUnsavedChanges() const { return m_unsaved; }
    // The drafts in memory that are in no file yet (nothing while the file is up to date).
    UnsavedCount unsavedCount() const;

Q_SIGNALS:
    // A member the view shows has changed.
    void changed();
    // A floating message for the screen's snack bar.
    void toast(const QString& text);
    // The only report of a purchases file that could not be used as it was: kept on the screen
    // until the user closes it.
    void notice(const QString& text);

private:
    struct Scope {
        qint64 userId = 0;
        qint64 companyId = 0;
        qint64 branchId = 0;
        QString token;
    };

    Scope currentScope() const;
    bool serves(quint64 generation) const { return isShown() && m_generation == generation; }
    bool mayTalkToServer() const { return m_state._online && m_inputs.canManage; }
    // The rows and page numbers of an answered list page into the state.
    void takeFirstPage(const Json& page);
    QCoro::Task<bool> persistChange();
    // Every write of the file: a failure marks the drafts unsaved (retried at the next tick)
    // and is raised; a success clears the mark.
    QCoro::Task<> writeFile(Json drafts, Json options, Json rows);
    QCoro::Task<> retrySave();
    // What is unsaved of a scope's document, for the keeper of unsaved work.
    static UnsavedWork::Held heldDocument(const Scope& scope, Json drafts, Json options, Json rows,
                                          const std::set<std::string>& savedDrafts, quint64 stamp);
    // The scope stops being served here: what its file still lacks is handed to the keeper.
    void handOverUnsaved(const Scope& scope);
    // The file's own error names paths and is English: a device-file failure gets the
    // language's text; others keep their own.
    QString failureText(const std::exception& error) const;

    Inputs m_inputs;
    Timings m_timings;
    const Clock* m_clock;
    std::shared_ptr<RetailApi> m_api;
    RetailPurchaseStore m_store;
    RetailCatalogStore m_catalogStore;

    PurchasesScreenState m_state;
    PurchaseListFilters m_filters;
    PurchaseListFilters m_appliedFilters;
    quint64 m_generation = 0;  // grows with every change of scope
    bool m_shown = false;
    bool m_closed = false;
    bool m_unsaved = false;  // the last write of the file failed
    std::set<std::string> m_savedDrafts;  // the drafts the file holds (last read or write)

    QTimer m_syncTimer;
    QTimer m_catalogTimer;
};

}  // namespace pemu
