#pragma once

#include "features/reports/ReportQuery.h"
#include "features/reports/RetailReportsInputs.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class RetailApi;

namespace pemu::reports {

// The data side of the reports section: the filters being edited, the page on screen, the
// request counter that lets only the latest request change the state, and the failure text.
// It holds no widget; the screen redraws on changed() and calls the operations below.
class ReportsController : public QObject {
    Q_OBJECT
public:
    using Today = std::function<QDate()>;

    explicit ReportsController(RetailReportsInputs inputs, Today today = {}, QObject* parent = nullptr);
    ~ReportsController() override;

    // The first show: the period is this month up to today, the kind the first one offered,
    // and page 1 is loaded (nothing is sent when no kind is offered).
    void start();
    // The screen is gone: answers that arrive later are dropped.
    void close();
    // New inputs: a new branch or token reloads with the kind, period and filters kept.
    void setInputs(RetailReportsInputs inputs);

    // ---- State ----
    const RetailReportsInputs& inputs() const { return m_inputs; }
    QStringList availableReports() const;
    const ReportQuery& query() const { return m_query; }
    // The query that produced the rows on screen; the printouts print its period and branch.
    const ReportQuery& shownQuery() const { return m_shownQuery; }
    const ReportPage& page() const { return m_page; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    long long requestId() const { return m_requestId; }

    // ---- Operations ----
    // Loads one page of the kind with the current filters. Never raises.
    QCoro::Task<> load(long long page = 1);
    // The search and total texts as typed: they count from the next load on.
    void setTexts(const QString& search, const QString& totalFrom, const QString& totalTo);
    // A drop-down choice (payment status, method, currency, a status filter, the branch): the
    // change is made, then page 1 is loaded.
    QCoro::Task<> changeFilter(const std::function<void(ReportQuery&)>& change);
    // The kind selector: ignored for the kind shown or while loading. Resets the kind's filters,
    // clears the previous kind's rows, summary and paging at once, and loads page 1.
    QCoro::Task<> selectKind(const QString& kind);
    // "today", "week" or "month", up to today; then page 1.
    QCoro::Task<> setQuickRange(const QString& key);
    // A date picked for the start (isFrom) or the end; the other end follows when they cross.
    QCoro::Task<> pickDate(bool isFrom, QDate date);

    // Shows an answer of the query: its page becomes the page on screen (load() calls it for the
    // latest answer; benchmarks feed it). Raises ReportFormatError as readReportPage does.
    void showAnswer(const Json& answer, long long pageAsked, const ReportQuery& query);

Q_SIGNALS:
    void changed();

private:
    QDate today() const;
    // A load nobody awaits (start-up, new inputs).
    void startLoad(long long page);

    RetailReportsInputs m_inputs;
    Today m_today;
    std::shared_ptr<RetailApi> m_api;
    ReportQuery m_query;
    ReportQuery m_shownQuery;
    ReportPage m_page;
    bool m_loading = false;
    std::optional<QString> m_error;
    long long m_requestId = 0;
    bool m_closed = false;
};

}  // namespace pemu::reports
