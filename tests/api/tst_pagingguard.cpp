// The bounds of a paged download: what a server that never says "no more" runs into.
#include "core/api/PagingGuard.h"

#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(std::function<Json(std::size_t)>)
Q_DECLARE_METATYPE(pemu::PagingLimits)

using pemu::PagingGuard;
using pemu::PagingLimits;
using pemu::PagingRunaway;

namespace {

Json items(long long first, long long count)
{
    Json list = Json::array();
    for (long long id = first; id < first + count; ++id)
        list.push_back(Json{{"id", id}});
    return list;
}

// The page (from 1) at which the guard stops the download, or 0 when `pages` pages pass.
std::size_t stoppedAt(const std::function<Json(std::size_t)>& page, const Json& meta, std::size_t pages,
                      PagingLimits limits)
{
    PagingGuard guard(200, limits);
    for (std::size_t n = 1; n <= pages; ++n) {
        try {
            guard.take(meta, page(n));
        } catch (const PagingRunaway&) {
            return n;
        }
    }
    return 0;
}

}  // namespace

class TestPagingGuard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bounds_data()
    {
        using Page = std::function<Json(std::size_t)>;
        QTest::addColumn<Page>("page");
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("stopped");  // 0: never stopped
        QTest::addColumn<PagingLimits>("limits");
        const PagingLimits real;
        // Fresh items every page, `size` a page.
        const auto fresh = [](long long size) {
            return Page([size](std::size_t n) { return items(static_cast<long long>(n - 1) * size + 1, size); });
        };
        QTest::newRow("a real catalog of 50,000") << fresh(200) << QByteArray(R"({"per_page":200})") << 250 << 0 << real;
        // The server's own page size counts: pages of 50 are never cut short.
        QTest::newRow("50,000 in pages of 50") << fresh(50) << QByteArray(R"({"per_page":50,"total":50000})") << 1000 << 0
                                               << real;
        QTest::newRow("100,000 in pages of 50") << fresh(50) << QByteArray(R"({"per_page":50})") << 2000 << 0 << real;
        QTest::newRow("the cursor creeps on by one") << Page([](std::size_t n) { return items(static_cast<long long>(n), 200); })
                                                     << QByteArray("{}") << 100 << 7 << real;
        QTest::newRow("the same page again") << Page([](std::size_t) { return items(1, 200); }) << QByteArray("{}")
                                             << 100 << 7 << real;
        QTest::newRow("empty pages that say more") << Page([](std::size_t) { return Json::array(); })
                                                   << QByteArray("{}") << 100 << 51 << real;
        // Three pages said: twice that and a margin pass, the next does not.
        QTest::newRow("more pages than the total implies") << fresh(200) << QByteArray(R"({"total":600,"per_page":200})")
                                                           << 100 << 17 << real;
        QTest::newRow("more pages than the last page") << fresh(200) << QByteArray(R"({"last_page":2})") << 100 << 15
                                                       << real;
        // A server that claims pages of one and two million items is not believed: a page of
        // one item each would otherwise take two million round trips.
        QTest::newRow("pages of one, two million claimed") << fresh(1) << QByteArray(R"({"per_page":1,"total":2000000})")
                                                           << 5000 << 2501 << real;
        // At most so many items in all: 20,000 here, at 200 a page.
        PagingLimits fewItems;
        fewItems.items = 20000;
        QTest::newRow("more items than any list") << fresh(200) << QByteArray(R"({"per_page":200,"total":2000000})")
                                                  << 500 << 101 << fewItems;
        // Items of 100 KB each, one a page, under a megabyte here: ten pages pass, the eleventh not.
        PagingLimits aMegabyte;
        aMegabyte.heldBytes = std::size_t(1) << 20;
        const Page fat([](std::size_t n) {
            return Json::array({Json{{"id", n}, {"description", std::string(100'000, 'x')}}});
        });
        QTest::newRow("more memory than any list") << fat << QByteArray(R"({"per_page":1})") << 100 << 11 << aMegabyte;
    }

    void bounds()
    {
        using Page = std::function<Json(std::size_t)>;
        QFETCH(Page, page);
        QFETCH(QByteArray, meta);
        QFETCH(int, pages);
        QFETCH(int, stopped);
        QFETCH(PagingLimits, limits);
        QCOMPARE(int(stoppedAt(page, Json::parse(meta.constData()), std::size_t(pages), limits)), stopped);
    }
};

QTEST_MAIN(TestPagingGuard)
#include "tst_pagingguard.moc"
