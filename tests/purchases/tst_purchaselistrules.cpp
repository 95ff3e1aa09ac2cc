/*
 * Checks the rules behind the purchase list: which loaded rows stay visible under a set of
 * filters, how many filters count as active, what the count line says and which products a filter
 * field suggests. Rows are Json objects, and the filter answers with indexes into them, which the
 * helpers turn back into ids for comparison. The filter table runs every case against the same six
 * rows, so each expected list shows both what a filter keeps and what it drops. No state is shared
 * between the slots.
 */
#include "features/purchases/PurchaseListRules.h"

#include <QtTest>

using pemu::PurchaseListFilters;
// Lets QTest::addColumn and QFETCH carry the filters as a table column. The macro has to stand
// outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(pemu::PurchaseListFilters)

namespace {

// The total is taken as Json so that a row can carry a number, a numeric text or null. A null
// supplier pointer leaves the key out altogether, which is not the same as an empty name.
Json row(long long id, const char* supplier, const char* date, Json total, const char* currency = "IQD",
         const char* status = "paid", const char* type = "cash", long long supplierId = 1)
{
    Json r = Json{{"id", id}, {"date", date}, {"total_amount", total}, {"currency", currency},
                  {"payment_status", status}, {"payment_type", type}};
    if (supplier)
        r["supplier"] = Json{{"id", supplierId}, {"name", supplier}};
    return r;
}

// The entries of visible are positions in rows, not purchase ids. Their order is kept, so the
// comparisons also prove that filtering does not reorder the list.
QList<long long> idsOf(const Json& rows, const std::vector<int>& visible)
{
    QList<long long> ids;
    for (const int index : visible)
        ids << rows[std::size_t(index)].value("id", 0LL);
    return ids;
}

// Numbers the products from 1, so product 3 has id 3, a name ending in 3 and the sku "SKU3".
pemu::ProductList productsNamed(int count, const char* stem)
{
    std::vector<pemu::SharedProduct> products;
    for (int i = 1; i <= count; ++i)
        products.push_back(std::make_shared<const Json>(
            Json{{"id", i}, {"name", std::string(stem) + " " + std::to_string(i)}, {"sku", "SKU" + std::to_string(i)}}));
    return pemu::ProductList(std::move(products));
}

}  // namespace

class TestPurchaseListRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void localFilter_data()
    {
        QTest::addColumn<PurchaseListFilters>("filters");
        QTest::addColumn<QList<long long>>("kept");
        PurchaseListFilters none;
        QTest::newRow("no filter keeps all") << none << QList<long long>{7, 112, 9, 10, 11, 12};
        PurchaseListFilters acme;
        acme._search = QStringLiteral("  acme ");
        QTest::newRow("supplier name in any case") << acme << QList<long long>{7, 9};
        PurchaseListFilters twelve;
        // Ids match by substring, so 112 and 12 both stay. Row 9 is dated 2025-05-12 and is still
        // dropped, which shows that the date is not searched.
        twelve._search = QStringLiteral("12");
        QTest::newRow("id contains the text") << twelve << QList<long long>{112, 12};
        PurchaseListFilters arabic;
        arabic._search = QStringLiteral("الشفاء");
        QTest::newRow("arabic supplier") << arabic << QList<long long>{10};
        PurchaseListFilters status;
        status._paymentStatus = QStringLiteral("unpaid");
        QTest::newRow("payment status") << status << QList<long long>{112};
        PurchaseListFilters supplier;
        supplier._supplierId = 2;
        QTest::newRow("supplier id") << supplier << QList<long long>{9};
        PurchaseListFilters type;
        type._paymentType = QStringLiteral("credit");
        QTest::newRow("payment type") << type << QList<long long>{11};
        PurchaseListFilters currency;
        // Row 9 stores "usd" in lower case and must still match.
        currency._currency = QStringLiteral("USD");
        QTest::newRow("currency in upper case") << currency << QList<long long>{9, 12};
        PurchaseListFilters from;
        // The bound is trimmed and inclusive: the total of exactly 100 stays. The total stored as
        // the text "250.5" is compared as a number.
        from._totalFrom = QStringLiteral(" 100 ");
        QTest::newRow("total from") << from << QList<long long>{112, 9, 12};
        PurchaseListFilters notNumberFrom;
        // An unreadable lower bound acts as 0, so only the row with -3 goes. Row 11 has a null
        // total, which counts as 0 and stays.
        notNumberFrom._totalFrom = QStringLiteral("abc");
        QTest::newRow("total from not a number keeps totals of 0 or more") << notNumberFrom << QList<long long>{7, 112, 9, 11, 12};
        PurchaseListFilters to;
        to._totalTo = QStringLiteral("100");
        QTest::newRow("total to") << to << QList<long long>{7, 9, 10, 11};
        PurchaseListFilters notNumberTo;
        // The upper bound behaves differently: read as 0 it would hide every positive total, so an
        // unreadable text means no limit here.
        notNumberTo._totalTo = QStringLiteral("x");
        QTest::newRow("total to not a number keeps all") << notNumberTo << QList<long long>{7, 112, 9, 10, 11, 12};
    }

    void localFilter()
    {
        QFETCH(PurchaseListFilters, filters);
        QFETCH(QList<long long>, kept);
        // Beyond the plain rows, this holds a total as text, a negative total, currencies in lower
        // case, and a row with no supplier, an empty date and a null total. Adding a row means
        // revisiting every expected list above.
        Json rows = Json::array({row(7, "ACME Trading", "2025-05-10", 50), row(112, "Other", "2025-05-11", "250.5", "iqd", "unpaid"),
                                 row(9, "acme", "2025-05-12", 100, "usd", "paid", "cash", 2),
                                 row(10, "مذخر الشفاء", "2025-05-09", "-3"), row(11, nullptr, "", Json(), "IQD", "paid", "credit"),
                                 row(12, "Z", "2025-05-13", 400, "USD")});
        QCOMPARE(idsOf(rows, pemu::_visiblePurchases(rows, filters)), kept);
    }

    // A row stays when its local calendar date lies within the range, both ends included.
    void dateRangeKeepsWholeDays()
    {
        const QString dayBefore10 = QDateTime(QDate(2025, 5, 9), QTime(10, 0)).toString(Qt::ISODate);
        const QString lastMinute = QDateTime(QDate(2025, 5, 12), QTime(23, 59)).toString(Qt::ISODate);
        // The same moment written in UTC. East of UTC+12 its text already names 9 May, so the rule
        // must convert to local time before taking the date; cutting the first ten characters
        // would fail there.
        const QString utcOfLocalNoon = QDateTime(QDate(2025, 5, 10), QTime(12, 0)).toUTC().toString(Qt::ISODate);
        Json rows = Json::array({row(1, "a", "2025-05-09", 1), row(2, "a", dayBefore10.toUtf8().constData(), 1),
                                 row(3, "a", "2025-05-10", 1), row(4, "a", "2025-05-12", 1),
                                 row(5, "a", lastMinute.toUtf8().constData(), 1), row(6, "a", "2025-05-13T00:00:00", 1),
                                 row(7, "a", "garbage", 1), row(8, "a", "", 1), row(9, "a", utcOfLocalNoon.toUtf8().constData(), 1)});
        // Index 7 is the row with id 8. Erasing its key makes it the case of a missing date, next
        // to the unreadable one in row 7; both are dropped while a range is set.
        rows[7].erase("date");
        PurchaseListFilters filters;
        filters._dateRange = std::pair{QDate(2025, 5, 10), QDate(2025, 5, 12)};
        // Row 5 at 23:59 on the last day stays, and row 6 at midnight one minute later is out.
        QCOMPARE(idsOf(rows, pemu::_visiblePurchases(rows, filters)), (QList<long long>{3, 4, 5, 9}));
    }

    void activeFilterCount()
    {
        PurchaseListFilters filters;
        QCOMPARE(pemu::activeFilterCount(filters), 0);
        // A search of blanks filters nothing, so it must not count as active.
        filters._search = QStringLiteral("   ");
        QCOMPARE(pemu::activeFilterCount(filters), 0);
        filters._search = QStringLiteral("a");
        filters._supplierId = 1;
        filters._categoryId = 2;
        filters._productId = 3;
        filters._paymentStatus = QStringLiteral("paid");
        filters._paymentType = QStringLiteral("cash");
        filters._currency = QStringLiteral("USD");
        filters._dateRange = std::pair{QDate(2025, 1, 1), QDate(2025, 1, 2)};
        filters._totalFrom = QStringLiteral("x");
        filters._totalTo = QStringLiteral("1");
        // Ten fields are set. The date range counts once although it has two ends, the two total
        // bounds count separately, and "x" counts because the field is filled, even though it is
        // no number.
        QCOMPARE(pemu::activeFilterCount(filters), 10);
    }

    void countLine()
    {
        QCOMPARE(pemu::purchaseCountLine(PemuLanguage::english, 12, 40, true, 1, 3), QStringLiteral("12 / … invoices loaded"));
        QCOMPARE(pemu::purchaseCountLine(PemuLanguage::english, 12, 40, false, 1, 3), QStringLiteral("12 / 40 invoices loaded"));
        // This call differs from the first only in its two counts, yet it shows a plain 0 instead
        // of the ellipsis. The flag alone therefore does not decide.
        QCOMPARE(pemu::purchaseCountLine(PemuLanguage::english, 0, 0, true, 1, 3), QStringLiteral("0 / 0 invoices loaded"));
        QCOMPARE(pemu::purchaseCountLine(PemuLanguage::arabic, 3, 3, true, 1, 1), QStringLiteral("3 / 3 فاتورة معروضة"));
        QCOMPARE(pemu::purchaseCountLine(PemuLanguage::kurdish, 3, 3, true, 1, 1), QStringLiteral("3 / 3 پسووڵە پیشان دراوە"));
    }

    void productSuggestions()
    {
        const pemu::ProductList products = productsNamed(30, "Amoxicillin");
        QVERIFY(pemu::productFilterSuggestions(products, QStringLiteral("a")).empty());
        const auto found = pemu::productFilterSuggestions(products, QStringLiteral(" AMOX "));
        // All 30 names match the trimmed, case-blind search; the list stops at 12 and keeps
        // catalog order, so ids 1 to 12 remain.
        QCOMPARE(found.size(), std::size_t(12));
        QCOMPARE(found.front()->value("id", 0), 1);
        QCOMPARE(found.back()->value("id", 0), 12);
        QCOMPARE(pemu::productFilterSuggestions(products, QStringLiteral("sku30")).size(), std::size_t(1));
        QCOMPARE(pemu::productFilterText(products, 3), QStringLiteral("Amoxicillin 3"));
        // An id that is not in the catalog gives an empty text, the same as having no product
        // chosen.
        QCOMPARE(pemu::productFilterText(products, 99), QString());
        QCOMPARE(pemu::productFilterText(products, std::nullopt), QString());
    }
};

// Creates an application object before the slots run. The moc include below is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPurchaseListRules)
#include "tst_purchaselistrules.moc"
