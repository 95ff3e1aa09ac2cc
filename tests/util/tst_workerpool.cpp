// The shared worker pool, started in a process where no worker thread can be started at first:
// every user of the pool still gets its work done, on the calling thread. Its size and its splits
// follow the CPUs the process may use (its affinity), not the machine's count.
#include "core/platform/cpus/UsableCpus.h"
#include "core/util/DeviceFiles.h"
#include "core/util/FastJson.h"
#include "core/util/ParallelSort.h"
#include "core/util/WorkerThreads.h"
#include "core/util/WorkerPool.h"
#include "support/AwaitTask.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

using pemu::WorkerPool;
using pemu::test::awaitTask;

namespace {

// Large enough for the reader's and writer's threaded paths.
Json largeCatalog()
{
    Json list = Json::array();
    for (int i = 0; i < 12000; ++i)
        list.push_back(Json{{"id", i}, {"name", "باراسيتامول " + std::to_string(i)}, {"price", i * 0.25}, {"pad", std::string(80, 'x')}});
    return Json{{"schema_version", 3}, {"data", std::move(list)}};
}

// Reads back what the fast writer wrote, both through the threaded paths.
void roundTrip(const Json& document)
{
    const QByteArray bytes = pemu::encodeJsonFast(document);
    QVERIFY(bytes.size() > (1 << 20));
    QCOMPARE(pemu::parseJsonFast(std::string_view(bytes.constData(), std::size_t(bytes.size()))), document);
    QCOMPARE(pemu::copyJsonFast(document), document);
}

}  // namespace

class WorkerPoolTest : public QObject {
    Q_OBJECT

    std::atomic<int> m_startsAllowed{0};

private Q_SLOTS:
    void initTestCase()
    {
        WorkerPool::setThreadStartFaultForTesting([this] { return m_startsAllowed.fetch_sub(1) <= 0; });
    }

    void cleanupTestCase() { WorkerPool::setThreadStartFaultForTesting({}); }

    void withoutAnyThreadEverythingRunsOnTheCaller()
    {
        const Json document = largeCatalog();
        roundTrip(document);
        QCOMPARE(WorkerPool::shared().threadCount(), 0u);

        const auto caller = std::this_thread::get_id();
        std::function<std::thread::id()> where = [] { return std::this_thread::get_id(); };
        QCOMPARE(awaitTask(WorkerPool::run<std::thread::id>(where)), caller);
        QVERIFY(!WorkerPool::shared().tryStart([] {}));

        QTemporaryDir folder;
        const QString path = folder.filePath("catalog.json");
        std::function<void()> write = [path, &document] { pemu::DeviceFiles::writeJsonSync(path, document); };
        awaitTask(pemu::DeviceFiles::run<void>(path, write));
        std::function<Json()> read = [path] { return pemu::DeviceFiles::readJsonObjectSync(path, false).value(); };
        QCOMPARE(awaitTask(pemu::DeviceFiles::run<Json>(path, read)), document);
    }

    // One worker and no more: a split that runs on that worker itself still finishes.
    void oneThreadIsEnough()
    {
        m_startsAllowed = 1;
        const Json document = largeCatalog();
        std::function<bool()> onWorker = [&document] {
            roundTrip(document);
            return true;
        };
        QVERIFY(awaitTask(WorkerPool::run<bool>(onWorker)));
        roundTrip(document);
        QCOMPARE(WorkerPool::shared().threadCount(), 1u);
    }

    // Threads, once started, stay: later work does not start new ones while threads wait.
    // (A job handed in while the only worker is still leaving its last one may start a second
    // thread, so each later job waits until the pool is idle.)
    void threadsLiveOn()
    {
        m_startsAllowed = 1000;
        std::function<int()> job = [] { return 1; };
        for (int i = 0; i < 50; ++i)
            QCOMPARE(awaitTask(WorkerPool::run<int>(job)), 1);
        const unsigned threads = WorkerPool::shared().threadCount();
        QVERIFY(threads >= 1 && threads <= WorkerPool::shared().maxThreadCount());
        for (int i = 0; i < 50; ++i) {
            WorkerPool::shared().waitForIdle();
            QCOMPARE(awaitTask(WorkerPool::run<int>(job)), 1);
        }
        QCOMPARE(WorkerPool::shared().threadCount(), threads);
    }

    void aFailingJobDoesNotEndTheProcess()
    {
        std::function<int()> failing = []() -> int { throw std::runtime_error("no"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(WorkerPool::run<int>(failing)));
        std::atomic<bool> ran{false};
        WorkerPool::shared().start([] { throw std::logic_error("stray"); });
        WorkerPool::shared().start([&ran] { ran = true; });
        WorkerPool::shared().waitForIdle();
        QVERIFY(ran);
    }

    // Every index once, also when called from a worker, and never on Qt's global pool, whose
    // threads Qt's painting waits for. The first failure comes back once all calls have ended.
    void forEachIndexCallsEveryIndexOnce()
    {
        m_startsAllowed = 1000;
        std::vector<std::atomic<int>> calls(200);
        std::atomic<bool> onQtPool{false};
        const std::function<void(std::size_t)> count = [&](std::size_t index) {
            if (QThreadPool::globalInstance()->activeThreadCount() > 0)
                onQtPool = true;
            ++calls[index];
        };
        std::function<bool()> onWorker = [&count, &calls] {
            WorkerPool::forEachIndex(calls.size(), count);
            return true;
        };
        QVERIFY(awaitTask(WorkerPool::run<bool>(onWorker)));
        WorkerPool::forEachIndex(0, count);
        QVERIFY(!onQtPool);
        QVERIFY(std::all_of(calls.begin(), calls.end(), [](const std::atomic<int>& n) { return n == 1; }));

        std::atomic<int> ran{0};
        const std::function<void(std::size_t)> failing = [&ran](std::size_t index) {
            ++ran;
            if (index == 7)
                throw std::runtime_error("no");
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, WorkerPool::forEachIndex(50, failing));
        QCOMPARE(ran.load(), 50);
    }

    // The same order as std::stable_sort, equal keys in their first order, for lists sorted
    // here and lists spread over two to eight stretches (odd lengths too), both directions.
    void parallelStableSortKeepsEqualItemsInOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("ascending");
        QTest::newRow("short") << 100 << true;
        QTest::newRow("two stretches") << 8192 << true;
        QTest::newRow("eight stretches, odd") << 50001 << true;
        QTest::newRow("eight stretches, descending") << 50001 << false;
    }

    void parallelStableSortKeepsEqualItemsInOrder()
    {
        QFETCH(int, count);
        QFETCH(bool, ascending);
        m_startsAllowed = 1000;
        std::mt19937 random(7);
        std::vector<int> keys(static_cast<std::size_t>(count));
        for (int& key : keys)
            key = int(random() % 97);  // many ties
        std::vector<int> order(keys.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::vector<int> expected = order;
        const auto less = [&](int a, int b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; };
        std::stable_sort(expected.begin(), expected.end(), less);
        std::function<bool()> onWorker = [&] {
            pemu::parallelStableSort(order, less);
            return true;
        };
        QVERIFY(awaitTask(WorkerPool::run<bool>(onWorker)));
        QVERIFY(order == expected);
    }

    // An affinity set in the system's layout: bit n % 8 of byte n / 8 is CPU n.
    void theCpusOfTheAffinityCount_data()
    {
        QTest::addColumn<QByteArray>("affinity");
        QTest::addColumn<unsigned>("machine");
        QTest::addColumn<unsigned>("usable");
        QTest::addColumn<unsigned>("poolThreads");
        QTest::newRow("taskset 0-3 on 8 cores") << QByteArray("\x0f\x00", 2) << 8u << 4u << 4u;
        QTest::newRow("CPUs 0, 5 and 9") << QByteArray("\x21\x02", 2) << 8u << 3u << 4u;
        QTest::newRow("all 8 of 8") << QByteArray("\xff", 1) << 8u << 8u << 8u;
        QTest::newRow("16 of a 64-core machine") << QByteArray(6, '\0') + QByteArray(2, '\xff') << 64u << 16u << 16u;
        QTest::newRow("one CPU") << QByteArray("\x00\x00\x80", 3) << 8u << 1u << 4u;
        QTest::newRow("unreadable set: the machine's count") << QByteArray() << 6u << 6u << 6u;
        QTest::newRow("nothing known: one") << QByteArray() << 0u << 1u << 4u;
    }

    void theCpusOfTheAffinityCount()
    {
        QFETCH(QByteArray, affinity);
        QFETCH(unsigned, machine);
        QFETCH(unsigned, usable);
        QFETCH(unsigned, poolThreads);
        const std::span<const std::uint8_t> set(reinterpret_cast<const std::uint8_t*>(affinity.constData()),
                                                std::size_t(affinity.size()));
        QCOMPARE(pemu::usableCpuCount(set, machine), usable);
        QCOMPARE(pemu::workerThreadsFor(usable), poolThreads);
    }

    // The process's own affinity sizes the pool and its splits, and a narrower one is seen.
    void thePoolFollowsThisProcesssAffinity()
    {
        const unsigned usable = pemu::usableCpuCount();
        qInfo("CPUs this process may use: %u; pool threads at most: %u", usable, WorkerPool::shared().maxThreadCount());
        QVERIFY(usable >= 1 && usable <= std::max(1u, std::thread::hardware_concurrency()));
        QCOMPARE(WorkerPool::shared().maxThreadCount(), pemu::workerThreadsFor(usable));
#if defined(__linux__)
        cpu_set_t before;
        QCOMPARE(sched_getaffinity(0, sizeof before, &before), 0);
        int first = 0;
        while (!CPU_ISSET(first, &before))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
        const unsigned narrowed = pemu::queryUsableCpuCount();
        QCOMPARE(sched_setaffinity(0, sizeof before, &before), 0);
        QCOMPARE(narrowed, 1u);
        QCOMPARE(pemu::queryUsableCpuCount(), unsigned(CPU_COUNT(&before)));
#endif
    }
};

QTEST_GUILESS_MAIN(WorkerPoolTest)
#include "tst_workerpool.moc"
