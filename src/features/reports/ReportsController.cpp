/*
 * Turns filter edits into page requests and lets only the newest answer reach the screen. The
 * filter operations edit m_query, emit changed() and then await load(), which copies the query,
 * takes a new request number and waits for the API. After the wait the number is compared, so an
 * overtaken request ends without touching the state. showAnswer() stores the page together with
 * the query that produced it, so later edits of m_query don't alter what describes the rows.
 */
#include "features/reports/ReportsController.h"

#include "core/api/RetailApi.h"
#include "core/util/DetachedTask.h"
#include "features/reports/ReportValues.h"

#include <QPointer>
#include <QtDebug>

namespace pemu::reports {

ReportsController::ReportsController(RetailReportsInputs inputs, Today today, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_today(std::move(today)), m_api(std::make_shared<RetailApi>())
{
}

ReportsController::~ReportsController() = default;

QDate ReportsController::today() const
{
    return m_today ? m_today() : QDate::currentDate();
}

QStringList ReportsController::availableReports() const
{
    // The order has to match kAllKinds, because flags[i] decides about kAllKinds[i]. A kind added
    // there needs its flag here, or the loop reads past this array.
    const bool flags[] = {m_inputs.canViewSales,    m_inputs.canViewPurchases, m_inputs.canViewInventory,
                          m_inputs.canViewExpenses, m_inputs.canViewSessions,  m_inputs.canViewReturns};
    QStringList kinds;
    for (qsizetype i = 0; i < kAllKinds.size(); ++i) {
        if (flags[i])
            kinds << kAllKinds[i];
    }
    return kinds;
}

void ReportsController::startLoad(long long page)
{
    startDetached(load(page), "reports", "loading a report page");
}

void ReportsController::start()
{
    const QDate now = today();
    m_query.from = QDate(now.year(), now.month(), 1);
    m_query.to = now;
    m_query.branchId = m_inputs.branchId;
    const QStringList kinds = availableReports();
    m_query.kind = kinds.isEmpty() ? QStringLiteral("sales") : kinds.first();
    m_shownQuery = m_query;
    // Without a kind to show, an answer could never be shown: nothing is asked for.
    if (!kinds.isEmpty())
        startLoad(1);
}

void ReportsController::close()
{
    m_closed = true;
}

void ReportsController::setInputs(RetailReportsInputs inputs)
{
    // Compared before the move below, which overwrites the old values. A change of language or
    // view flags alone only redraws.
    const bool reload = inputs.branchId != m_inputs.branchId || inputs.accessToken != m_inputs.accessToken;
    m_inputs = std::move(inputs);
    if (reload) {
        m_query.branchId = m_inputs.branchId;
        if (!availableReports().isEmpty())
            startLoad(1);
    }
    Q_EMIT changed();
}

void ReportsController::setTexts(const QString& search, const QString& totalFrom, const QString& totalTo)
{
    m_query.search = search;
    m_query.totalFrom = totalFrom;
    m_query.totalTo = totalTo;
}

QCoro::Task<> ReportsController::load(long long page)
{
    if (totalsReversed(m_query)) {
        // A new number without a request: an answer still on its way no longer counts as current
        // and can't replace this error. That request won't reset m_loading either, so it is done
        // here.
        ++m_requestId;
        m_error = t(m_inputs.language, "الحد الأدنى للإجمالي أكبر من الحد الأعلى.",
                    "The minimum total exceeds the maximum.", "کەمترین کۆ لە زۆرترین زیاترە.");
        m_loading = false;
        Q_EMIT changed();
        co_return;
    }
    const long long requestId = ++m_requestId;
    // A copy, because m_query can be edited while the request is out, and the rows must be stored
    // with the query that was sent.
    const ReportQuery query = m_query;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();

    // The controller can be destroyed during the wait. The guarded pointer tells that afterwards,
    // and the shared copy keeps the API object alive for the request.
    QPointer<ReportsController> self(this);
    const std::shared_ptr<RetailApi> api = m_api;
    // If request 5 is waiting and a filter change starts request 6, answer 5 finds m_requestId at
    // 6 and is dropped. self is tested first, as the other tests read members.
    const auto current = [&] { return self && !self->m_closed && self->m_requestId == requestId; };
    std::optional<QString> failure;
    try {
        const Json answer = co_await requestReport(*api, query, page, m_inputs.accessToken);
        if (!current())
            co_return;
        showAnswer(answer, page, query);
        co_return;
    } catch (const RetailApiException& error) {
        // An API message is shown as it is. Other exceptions go to the log and leave an empty
        // text, which selects the general message below.
        failure = error.message();
    } catch (const std::exception& error) {
        qWarning("reports: loading %s failed: %s", qPrintable(query.kind), error.what());
        failure = QString();
    }
    if (!current())
        co_return;
    m_error = failure->isEmpty() ? t(m_inputs.language, "تعذر تحميل التقرير. حاول مرة أخرى.",
                                     "Could not load the report. Try again.",
                                     "نەتوانرا ڕاپۆرتەکە بار بکرێت. دووبارە هەوڵ بدەرەوە.")
                                 : *failure;
    m_loading = false;
    Q_EMIT changed();
}

void ReportsController::showAnswer(const Json& answer, long long pageAsked, const ReportQuery& query)
{
    // Read first: if this raises, the old page and its query stay together.
    m_page = readReportPage(answer, pageAsked);
    m_shownQuery = query;
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> ReportsController::changeFilter(const std::function<void(ReportQuery&)>& change)
{
    // Called before the first wait, while the caller's function object behind the reference still
    // exists.
    change(m_query);
    Q_EMIT changed();
    co_await load(1);
}

QCoro::Task<> ReportsController::selectKind(const QString& kind)
{
    if (kind == m_query.kind || m_loading)
        co_return;
    m_query.kind = kind;
    // A filter left over from the previous kind could narrow the new one without being visible.
    // Search, period and branch are kept.
    m_query.paymentStatus.clear();
    m_query.paymentType.clear();
    m_query.currency.clear();
    m_query.totalFrom.clear();
    m_query.totalTo.clear();
    m_query.inventoryStatus = m_query.sessionStatus = m_query.returnType = QStringLiteral("all");
    // The previous kind's rows would stand under the new kind's columns until the answer.
    m_page = ReportPage{};
    m_error.reset();
    Q_EMIT changed();
    co_await load(1);
}

QCoro::Task<> ReportsController::setQuickRange(const QString& key)
{
    // Read once, so both ends rest on the same day. A week counts both ends: on the 17th it runs
    // from the 11th to the 17th. An unknown key moves only the end.
    const QDate now = today();
    m_query.to = now;
    if (key == QLatin1String("today"))
        m_query.from = now;
    else if (key == QLatin1String("week"))
        m_query.from = now.addDays(-6);
    else if (key == QLatin1String("month"))
        m_query.from = QDate(now.year(), now.month(), 1);
    Q_EMIT changed();
    co_await load(1);
}

QCoro::Task<> ReportsController::pickDate(bool isFrom, QDate date)
{
    // With a period from the 10th to the 20th, picking the 25th as start gives the 25th to the
    // 25th, so the period is not left reversed.
    if (isFrom) {
        m_query.from = date;
        if (m_query.from > m_query.to)
            m_query.to = m_query.from;
    } else {
        m_query.to = date;
        if (m_query.to < m_query.from)
            m_query.from = m_query.to;
    }
    Q_EMIT changed();
    co_await load(1);
}

}  // namespace pemu::reports
