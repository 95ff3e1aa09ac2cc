// The checkout's customer search with a scripted server: what is asked, when, and which answer
// is shown when answers overtake each other.
#include "core/widgets/PendingOutcome.h"
#include "features/sales/CustomerSearch.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;
using pemu::CustomerSearch;

namespace {

// Requests wait until the test answers them, in any order.
class ScriptedServer {
public:
    struct Request {
        QString text;
        std::shared_ptr<pemu::PendingOutcome<Json>> answer;
    };

    CustomerSearch::Request request()
    {
        return [this](QString text) { return ask(std::move(text)); };
    }
    // An answer of nothing is a failed request.
    void answer(std::size_t index, std::optional<Json> body) { requests.at(index).answer->settle(std::move(body)); }

    std::vector<Request> requests;

private:
    QCoro::Task<Json> ask(QString text)
    {
        auto outcome = std::make_shared<pemu::PendingOutcome<Json>>();
        requests.push_back({text, outcome});
        const std::optional<Json> body = co_await outcome->wait();
        if (!body)
            throw std::runtime_error("the server could not be reached");
        co_return *body;
    }
};

Json customers(std::initializer_list<const char*> names)
{
    Json data = Json::array();
    long long id = 1;
    for (const char* name : names)
        data.push_back(Json{{"id", id++}, {"name", name}, {"phone", "0770"}});
    return Json{{"data", data}};
}

QStringList namesOf(const Json& results)
{
    QStringList names;
    for (const Json& customer : results)
        names << QString::fromStdString(customer.value("name", ""));
    return names;
}

}  // namespace

class TestCustomerSearch : public QObject {
    Q_OBJECT

private:
    ScriptedServer m_server;
    std::unique_ptr<CustomerSearch> m_search;

private Q_SLOTS:
    void init()
    {
        m_server = ScriptedServer();
        m_search = std::make_unique<CustomerSearch>(m_server.request(), 20ms);
    }
    void cleanup() { m_search.reset(); }

    void oneCharacterAsksNothingAndTwoAskOnceAfterTheLastKeystroke()
    {
        QSignalSpy requested(m_search.get(), &CustomerSearch::requested);
        m_search->setText(QStringLiteral("  s "));
        m_search->setText(QStringLiteral("sa"));
        m_search->setText(QStringLiteral("sar"));
        m_search->setText(QStringLiteral(" sara "));
        QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, 20000);
        QCOMPARE(requested.at(0).at(0).toString(), QStringLiteral("sara"));
        QVERIFY(m_search->isSearching());
        m_server.answer(0, customers({"Sara Ahmed", "سارة محمود"}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_search->isSearching(), 20000);
        QCOMPARE(namesOf(m_search->results()), QStringList({"Sara Ahmed", "سارة محمود"}));

        // Down to one character: the list empties at once and nothing is asked.
        m_search->setText(QStringLiteral("s"));
        QVERIFY(m_search->results().empty());
        QTest::qWait(60);
        QCOMPARE(requested.size(), 1);
    }

    void aLateAnswerToAnOlderTextIsDropped()
    {
        QSignalSpy answered(m_search.get(), &CustomerSearch::answered);
        m_search->setText(QStringLiteral("al"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.size(), std::size_t(1), 20000);
        m_search->setText(QStringLiteral("ali"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.size(), std::size_t(2), 20000);

        m_server.answer(1, customers({"Ali Hassan"}));
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
        QCOMPARE(namesOf(m_search->results()), QStringList({"Ali Hassan"}));
        QVERIFY(!m_search->isSearching());

        m_server.answer(0, customers({"Alaa", "Ali Hassan", "Khalil"}));
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 2, 20000);
        QCOMPARE(namesOf(m_search->results()), QStringList({"Ali Hassan"}));
    }

    void anOlderAnswerArrivingFirstIsDroppedToo()
    {
        m_search->setText(QStringLiteral("om"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.size(), std::size_t(1), 20000);
        m_search->setText(QStringLiteral("omar"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.size(), std::size_t(2), 20000);
        QSignalSpy answered(m_search.get(), &CustomerSearch::answered);
        m_server.answer(0, customers({"Omran"}));
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
        QVERIFY(m_search->results().empty());
        QVERIFY(m_search->isSearching());  // the latest text has no answer yet
        m_server.answer(1, customers({"Omar Khalid"}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_search->isSearching(), 20000);
        QCOMPARE(namesOf(m_search->results()), QStringList({"Omar Khalid"}));
    }

    void aFailureEmptiesTheList()
    {
        m_search->setText(QStringLiteral("ze"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.size(), std::size_t(1), 20000);
        m_server.answer(0, customers({"Zainab"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_search->results().size(), std::size_t(1), 20000);
        m_search->setText(QStringLiteral("zey"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.size(), std::size_t(2), 20000);
        m_server.answer(1, std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!m_search->isSearching(), 20000);
        QVERIFY(m_search->results().empty());
    }

    void theAnswerKeepsOnlyMapsAndAMissingListIsEmpty()
    {
        m_search->setText(QStringLiteral("ha"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.size(), std::size_t(1), 20000);
        m_server.answer(0, Json::parse(R"({"data":[7,{"id":2,"name":"Hawre"},"x",null]})"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_search->isSearching(), 20000);
        QCOMPARE(namesOf(m_search->results()), QStringList({"Hawre"}));
        m_search->setText(QStringLiteral("haw"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.size(), std::size_t(2), 20000);
        m_server.answer(1, Json::parse(R"({"message":"ok"})"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_search->isSearching(), 20000);
        QVERIFY(m_search->results().empty());
    }

    void nothingIsAskedOrShownOnceStopped()
    {
        QSignalSpy changed(m_search.get(), &CustomerSearch::resultsChanged);
        m_search->setText(QStringLiteral("no"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.size(), std::size_t(1), 20000);
        m_search->setText(QStringLiteral("noor"));
        m_search->stop();
        m_server.answer(0, customers({"Noor"}));
        QTest::qWait(60);
        QCOMPARE(m_server.requests.size(), std::size_t(1));
        QCOMPARE(changed.size(), 0);

        // An answer that comes after the search is gone is dropped without harm.
        m_search->setText(QStringLiteral("x"));
        auto orphan = std::make_unique<CustomerSearch>(m_server.request(), 1ms);
        orphan->setText(QStringLiteral("late"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.size(), std::size_t(2), 20000);
        orphan.reset();
        m_server.answer(1, customers({"Late"}));
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(TestCustomerSearch)
#include "tst_customersearch.moc"
