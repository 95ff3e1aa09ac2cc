/*
 * Waits for a pause in typing, sends the text, and keeps the answer only if it still fits the
 * field. setText() restarts the timer, the timer calls send(), and send() numbers the request and
 * starts run() detached. When the answer arrives, m_latest, m_text and m_stopped decide whether it
 * is stored.
 */
#include "features/sales/CustomerSearch.h"

#include "core/util/DeviceDocument.h"
#include "features/sales/DetachedTask.h"
#include "features/sales/SalesValues.h"

#include <QPointer>
#include <QtDebug>

namespace pemu {

CustomerSearch::CustomerSearch(Request request, std::chrono::milliseconds debounce, QObject* parent)
    : QObject(parent), m_request(std::move(request))
{
    m_debounce.setSingleShot(true);
    m_debounce.setTimerType(Qt::PreciseTimer);
    m_debounce.setInterval(debounce);
    connect(&m_debounce, &QTimer::timeout, this, &CustomerSearch::send);
}

void CustomerSearch::setText(const QString& text)
{
    if (m_stopped)
        return;
    m_debounce.stop();
    m_text = text.trimmed();
    if (m_text.size() < 2) {
        // Whatever is still out answers a text that is no longer there.
        setSearching(false);
        clearResults();
        return;
    }
    m_debounce.start();
}

void CustomerSearch::stop()
{
    m_stopped = true;
    m_debounce.stop();
}

void CustomerSearch::clearResults()
{
    if (m_results.empty())
        return;
    m_results = Json::array();
    Q_EMIT resultsChanged();
}

void CustomerSearch::setSearching(bool searching)
{
    if (m_searching == searching)
        return;
    m_searching = searching;
    Q_EMIT searchingChanged(searching);
}

void CustomerSearch::send()
{
    if (m_stopped || !m_request)
        return;
    // The number tells apart requests with equal text: going from "ali" to "alix" and back to
    // "ali" can send the same text twice, and only the last one counts.
    const quint64 number = ++m_latest;
    setSearching(true);
    Q_EMIT requested(m_text);
    sales::startDetached(run(m_text, number), "customer search");
}

QCoro::Task<> CustomerSearch::run(QString text, quint64 number)
{
    // Nobody awaits this coroutine, so the object may be destroyed while the request is out. The
    // pointer is tested before members are touched, and again after answered(), whose slots could
    // delete the object.
    QPointer<CustomerSearch> self(this);
    Json answer;
    bool failed = false;
    try {
        QCoro::Task<Json> call = m_request(text);
        answer = co_await call;
    } catch (const std::exception& error) {
        qWarning("point of sale: customer search failed: %s", error.what());
        failed = true;
    }
    if (!self)
        co_return;
    Q_EMIT answered(text);
    // Only the answer to the text in the field now counts.
    if (!self || m_stopped || number != m_latest || text != m_text)
        co_return;
    // A failure also empties the list, so customers found for an earlier text do not stay under
    // the new one.
    if (failed) {
        clearResults();
    } else {
        m_results = objectElements(sales::field(answer, "data"));
        Q_EMIT resultsChanged();
    }
    setSearching(false);
}

}  // namespace pemu
