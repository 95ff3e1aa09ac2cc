#pragma once

#include "features/workspace/DashboardFigures.h"
#include "features/workspace/SectionScreen.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>

class QLabel;
class QScrollArea;
class RetailCatalogStore;
class RetailPurchaseStore;

namespace pemu::workspace {

class CardGridLayout;
class FoundationNotice;
class MetricCard;
class ModeSelector;
class ModuleCard;
class StockSnapshotCard;
class WelcomeCard;

// The workspace's first section: a greeting, where the figures come from, three figures and a
// stock picture from the catalog and purchases files of the signed-in scope, and quick-access
// cards. It never calls the server. Its figures load when it is made and again when the scope
// changes; a load whose scope is no longer current is dropped.
class Dashboard : public QWidget, public SectionScreen<DashboardInputs> {
    Q_OBJECT
public:
    static constexpr int maxContentWidth = 1360;

    explicit Dashboard(const DashboardInputs& inputs, QWidget* parent = nullptr);
    ~Dashboard() override;

    QWidget* widget() override { return this; }
    void setInputs(const DashboardInputs& inputs) override;
    const DashboardInputs& inputs() const { return m_inputs; }

    bool isLoading() const { return m_state.loading; }
    const DashboardFigures& figures() const { return m_state.figures; }

    // The pieces, for checks.
    ModeSelector* modeSelector() const { return m_modeSelector; }
    WelcomeCard* welcomeCard() const { return m_welcome; }
    FoundationNotice* notice() const { return m_notice; }
    QList<MetricCard*> metricCards() const { return m_metrics; }
    StockSnapshotCard* stockCard() const { return m_stockCard; }
    QList<ModuleCard*> moduleCards() const { return m_modules; }
    int metricColumns() const;
    int moduleColumns() const;
    QScrollArea* scrollArea() const { return m_scroll; }

Q_SIGNALS:
    // A load has ended: applied, failed, or dropped for a newer scope.
    void loadFinished();

private:
    struct DashboardState {
        std::shared_ptr<RetailCatalogStore> catalogStore;
        std::shared_ptr<RetailPurchaseStore> purchaseStore;
        bool loading = true;
        DashboardFigures figures;  // 0 until the first load succeeds
    };

    QCoro::Task<void> loadSnapshot();
    bool sameScope(qint64 userId, qint64 companyId, qint64 branchId) const;
    void applyView();

    DashboardInputs m_inputs;
    DashboardState m_state;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    ModeSelector* m_modeSelector = nullptr;
    WelcomeCard* m_welcome = nullptr;
    FoundationNotice* m_notice = nullptr;
    QLabel* m_overview = nullptr;
    CardGridLayout* m_metricGrid = nullptr;
    QList<MetricCard*> m_metrics;
    StockSnapshotCard* m_stockCard = nullptr;
    QLabel* m_quickAccess = nullptr;
    CardGridLayout* m_moduleGrid = nullptr;
    QList<ModuleCard*> m_modules;
};

}  // namespace pemu::workspace
