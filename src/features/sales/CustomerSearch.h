#pragma once

#include "core/util/Json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

namespace pemu {

// The checkout's customer search: every change of the search text waits 350 ms for the next
// one, then asks the server for the trimmed text (two characters at least). Only the answer to
// the latest text is shown; an answer to an older text that arrives late is dropped, and so is
// every answer once the search is stopped.
class CustomerSearch : public QObject {
    Q_OBJECT
public:
    // Asks the server for one text; the answer map has the customers under "data".
    using Request = std::function<QCoro::Task<Json>(QString text)>;

    explicit CustomerSearch(Request request, std::chrono::milliseconds debounce = std::chrono::milliseconds(350),
                            QObject* parent = nullptr);

    // A change of the search text (`_searchCustomers`).
    void setText(const QString& text);
    // The sheet closed: the pending wait ends and later answers are dropped.
    void stop();
    void clearResults();

    // SaleCustomer maps of the latest answer.
    const Json& results() const { return m_results; }
    // A request for the latest text is out.
    bool isSearching() const { return m_searching; }

Q_SIGNALS:
    void resultsChanged();
    void searchingChanged(bool searching);
    // A request left for the server, and its answer or failure came back, whether shown or
    // dropped (tests follow them).
    void requested(const QString& text);
    void answered(const QString& text);

private:
    void send();
    QCoro::Task<> run(QString text, quint64 number);
    void setSearching(bool searching);

    Request m_request;
    QTimer m_debounce;
    QString m_text;            // trimmed text of the field now
    quint64 m_latest = 0;      // number of the last request sent
    bool m_stopped = false;
    bool m_searching = false;
    Json m_results = Json::array();
};

}  // namespace pemu
