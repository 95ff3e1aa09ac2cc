// The bounds of a paged download: what a server that never says "no more" runs into.
#include "core/api/PagingGuard.h"

#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(std::function<Json(std::size_t)>)

using pemu::PagingGuard;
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
                      std::size_t maxItems)
{
    PagingGuard guard(200, maxItems);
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
        QTest::addColumn<int>("maxItems");
        const Page fresh = [](std::size_t n) { return items(static_cast<long long>(n - 1) * 200 + 1, 200); };
        QTest::newRow("a real catalog of 50,000") << fresh << QByteArray(R"({"per_page":200})") << 250 << 0
                                                  << int(PagingGuard::kMaxItems);
        QTest::newRow("the cursor creeps on by one") << Page([](std::size_t n) { return items(static_cast<long long>(n), 200); })
                                                     << QByteArray("{}") << 100 << 7 << int(PagingGuard::kMaxItems);
        QTest::newRow("the same page again") << Page([](std::size_t) { return items(1, 200); }) << QByteArray("{}")
                                             << 100 << 7 << int(PagingGuard::kMaxItems);
        QTest::newRow("empty pages that say more") << Page([](std::size_t) { return Json::array(); })
                                                   << QByteArray("{}") << 100 << 51 << int(PagingGuard::kMaxItems);
        // Three pages said: twice that and a margin pass, the next does not.
        QTest::newRow("more pages than the total implies") << fresh << QByteArray(R"({"total":600,"per_page":200})")
                                                           << 100 << 17 << int(PagingGuard::kMaxItems);
        QTest::newRow("more pages than the last page") << fresh << QByteArray(R"({"last_page":2})") << 100 << 15
                                                       << int(PagingGuard::kMaxItems);
        // At most so many items in all (two million but here): 20,000 at 200 a page.
        QTest::newRow("more items than any list") << fresh << QByteArray(R"({"per_page":200})") << 500 << 101 << 20000;
    }

    void bounds()
    {
        using Page = std::function<Json(std::size_t)>;
        QFETCH(Page, page);
        QFETCH(QByteArray, meta);
        QFETCH(int, pages);
        QFETCH(int, stopped);
        QFETCH(int, maxItems);
        QCOMPARE(int(stoppedAt(page, Json::parse(meta.constData()), std::size_t(pages), std::size_t(maxItems))), stopped);
    }
};

QTEST_MAIN(TestPagingGuard)
#include "tst_pagingguard.moc"
