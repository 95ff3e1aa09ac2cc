/*
 * Checks the rules that decide what a workspace offers: which flags a list of permission texts
 * sets, which key a section gets, how the layout and the top bar react to width, when the branch
 * menu can be used, and which inputs the screens receive. Where a test has a _data partner, Qt
 * Test runs that first and then the test once per row, with QFETCH reading the columns by name.
 * The width rows sit on both sides of each limit, so a limit moved by one pixel fails a row. The
 * tests share no state, so their order does not matter.
 */
#include "core/localization/PemuStrings.h"
#include "features/workspace/SectionWiring.h"
#include "features/workspace/WorkspaceRules.h"

#include <QtTest>

using pemu::SectionFlags;

namespace {

// The thirteen flags in a fixed order, so a table row can spell them as one text of 0 and 1.
QString flagText(const SectionFlags& f)
{
    // This order gives the digits in the table rows their meaning, so moving an entry here means
    // rewriting the rows. Digit 1 is canSell, digit 8 canViewSalesReports and digit 13
    // canViewReturns.
    const bool bits[] = {f.canSell, f.canManagePurchases, f.canViewProducts, f.canManageProducts, f.canViewInventory,
                         f.canViewSettings, f.canManageSettings, f.canViewSalesReports, f.canViewPurchaseReports,
                         f.canViewInventoryReports, f.canViewExpenses, f.canViewSessions, f.canViewReturns};
    QString text;
    for (bool bit : bits)
        text += bit ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

}  // namespace

class TestWorkspaceRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void flagsFollowThePermissionTexts_data()
    {
        QTest::addColumn<QStringList>("permissions");
        // sell, purchases, products view/manage, inventory, settings view/manage,
        // reports: sales, purchases, inventory, expenses, sessions, returns
        QTest::addColumn<QString>("flags");
        QTest::newRow("none") << QStringList{} << QStringLiteral("0000000000000");
        QTest::newRow("only returns") << QStringList{QStringLiteral("sales.return")} << QStringLiteral("0000000000001");
        // Sets digits 1, 3, 8, 11, 12 and 13: selling, viewing products, and the sales, expenses,
        // sessions and returns reports.
        QTest::newRow("pos") << QStringList{QStringLiteral("pos.use")} << QStringLiteral("1010000100111");
        // Differs from the row above in digit 3 only: sales.manage does not open the products
        // view.
        QTest::newRow("sales manager") << QStringList{QStringLiteral("sales.manage")} << QStringLiteral("1000000100111");
        QTest::newRow("purchases") << QStringList{QStringLiteral("purchases.manage")} << QStringLiteral("0100000010000");
        // Managing products brings the view flag with it (digits 3 and 4) and the inventory report
        // (digit 10), while canViewInventory stays off.
        QTest::newRow("products") << QStringList{QStringLiteral("products.manage")} << QStringLiteral("0011000001000");
        // Opens products for viewing (digit 3) but not for managing (digit 4), next to inventory
        // and its report.
        QTest::newRow("inventory") << QStringList{QStringLiteral("inventory.manage")} << QStringLiteral("0010100001000");
        QTest::newRow("settings view") << QStringList{QStringLiteral("settings.view")} << QStringLiteral("0000010000000");
        // Managing includes viewing, so settings.view need not be granted as well.
        QTest::newRow("settings manage") << QStringList{QStringLiteral("settings.manage")} << QStringLiteral("0000011000000");
        // Opens expenses, sessions and returns only. The sales, purchase and inventory reports
        // stay off here and come with the section permissions in the rows above.
        QTest::newRow("reports") << QStringList{QStringLiteral("reports.view")} << QStringLiteral("0000000000111");
        QTest::newRow("expense reports") << QStringList{QStringLiteral("reports.expenses.view")} << QStringLiteral("0000000000100");
        // Both texts set flags above in lower case and none here, so the comparison is
        // case-sensitive.
        QTest::newRow("case counts") << QStringList{QStringLiteral("POS.use"), QStringLiteral("Sales.Manage")}
                                     << QStringLiteral("0000000000000");
        // Texts are compared whole and untrimmed: neither a trailing space nor a bare first part
        // may match.
        QTest::newRow("no prefix match") << QStringList{QStringLiteral("pos.use "), QStringLiteral("settings")}
                                         << QStringLiteral("0000000000000");
    }

    void flagsFollowThePermissionTexts()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QString, flags);
        // Comparing texts makes a failure print both digit rows, and the position of the differing
        // digit tells which flag is wrong.
        QCOMPARE(flagText(pemu::sectionFlags(permissions)), flags);
    }

    void keysNameTheScopeOfEachScreen_data()
    {
        QTest::addColumn<int>("section");
        // Qt Test wants each value to have exactly its column's type, hence the LL suffix on the
        // ids below; a plain 12 would be an int.
        QTest::addColumn<qint64>("user");
        QTest::addColumn<qint64>("company");
        QTest::addColumn<qint64>("branch");
        QTest::addColumn<QString>("key");  // "-" for none
        QTest::newRow("dashboard") << int(WorkspaceSection::dashboard) << 12LL << 3LL << 7LL << QStringLiteral("-");
        QTest::newRow("sales") << int(WorkspaceSection::sales) << 12LL << 3LL << 7LL << QStringLiteral("sales_12_3_7");
        // Purchases and products carry no section prefix and give equal keys for equal ids, so
        // such a key alone does not tell the two apart.
        QTest::newRow("purchases") << int(WorkspaceSection::purchases) << 12LL << 3LL << 7LL << QStringLiteral("12_3_7");
        QTest::newRow("products") << int(WorkspaceSection::products) << 12LL << 3LL << 7LL << QStringLiteral("12_3_7");
        QTest::newRow("inventory") << int(WorkspaceSection::inventory) << 12LL << 3LL << 7LL
                                   << QStringLiteral("inventory_12_3_7");
        QTest::newRow("reports") << int(WorkspaceSection::reports) << 12LL << 3LL << 7LL << QStringLiteral("reports_12_3_7");
        QTest::newRow("settings") << int(WorkspaceSection::settings) << 12LL << 3LL << 7LL << QStringLiteral("settings_12_3");
        // Ids of zero are written out as 0; they neither drop out of the key nor make it absent.
        QTest::newRow("no user or company") << int(WorkspaceSection::sales) << 0LL << 0LL << 7LL
                                            << QStringLiteral("sales_0_0_7");
        QTest::newRow("settings without ids") << int(WorkspaceSection::settings) << 0LL << 0LL << 7LL
                                              << QStringLiteral("settings_0_0");
    }

    void keysNameTheScopeOfEachScreen()
    {
        QFETCH(int, section);
        QFETCH(qint64, user);
        QFETCH(qint64, company);
        QFETCH(qint64, branch);
        QFETCH(QString, key);
        const std::optional<QString> made = pemu::sectionKey(WorkspaceSection(section), user, company, branch);
        QCOMPARE(made.value_or(QStringLiteral("-")), key);
    }

    void sectionsHaveTheirTextForm()
    {
        QCOMPARE(pemu::sectionText(WorkspaceSection::dashboard), QStringLiteral("WorkspaceSection.dashboard"));
        QCOMPARE(pemu::sectionText(WorkspaceSection::settings), QStringLiteral("WorkspaceSection.settings"));
        // Pins the numbers behind the enums, so a value inserted or moved ahead of these fails
        // here even while the texts still match.
        QCOMPARE(int(WorkspaceSection::products), 3);
        QCOMPARE(int(WorkspaceMode::retail), 1);
    }

    void settingsKeyIgnoresTheBranch()
    {
        QCOMPARE(pemu::sectionKey(WorkspaceSection::settings, 4, 5, 1), pemu::sectionKey(WorkspaceSection::settings, 4, 5, 2));
        // The counterpart to the check above: a key that dropped the branch for every section
        // would pass that one alone.
        QVERIFY(pemu::sectionKey(WorkspaceSection::sales, 4, 5, 1) != pemu::sectionKey(WorkspaceSection::sales, 4, 5, 2));
    }

    // There are three bands: compact below 760, neither flag from 760 to 1099, and the sidebar
    // from 1100.
    void layoutFollowsTheWorkspaceWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("sidebar");
        QTest::newRow("759") << 759 << true << false;
        QTest::newRow("760") << 760 << false << false;
        QTest::newRow("1099") << 1099 << false << false;
        QTest::newRow("1100") << 1100 << false << true;
    }

    void layoutFollowsTheWorkspaceWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        QFETCH(bool, sidebar);
        const pemu::WorkspaceLayout layout = pemu::WorkspaceLayout::forWidth(width);
        QCOMPARE(layout.compact, compact);
        QCOMPARE(layout.sidebar, sidebar);
    }

    // Compact is an input of its own, not worked out from the width: a regular bar of 300 keeps
    // its title and branch label, while a compact one of 339 shows neither. In a compact bar the
    // title starts at 340 and the branch label at 410; in a regular one the web label starts at
    // 1120.
    void topBarThresholdsUseTheBarsWidth_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("title");
        QTest::addColumn<bool>("branchLabel");
        QTest::addColumn<bool>("webLabel");
        QTest::newRow("compact 339") << true << 339 << false << false << false;
        QTest::newRow("compact 340") << true << 340 << true << false << false;
        QTest::newRow("compact 409") << true << 409 << true << false << false;
        QTest::newRow("compact 410") << true << 410 << true << true << false;
        QTest::newRow("regular narrow") << false << 300 << true << true << false;
        QTest::newRow("1119") << false << 1119 << true << true << false;
        QTest::newRow("1120") << false << 1120 << true << true << true;
    }

    void topBarThresholdsUseTheBarsWidth()
    {
        QFETCH(bool, compact);
        QFETCH(int, width);
        QFETCH(bool, title);
        QFETCH(bool, branchLabel);
        QFETCH(bool, webLabel);
        const pemu::TopBarLayout layout = pemu::TopBarLayout::forWidth(compact, width);
        QCOMPARE(layout.titleShown, title);
        QCOMPARE(layout.branchLabelShown, branchLabel);
        QCOMPARE(layout.webLabelShown, webLabel);
    }

    // Parts of 400 that never give way, a pill of 150, the branch chip 190 whole, 100 at its
    // shortest, 60 as an icon; the language chip 110 or 70; sign-out 100 or 40. With the free
    // gap of 12, everything whole needs 962.
    void topBarGivesWayInOrder_data()
    {
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("branchWidth");
        QTest::newRow("all fits") << 962 << 0 << 190;
        // The missing pixel comes off the branch chip alone, 190 - 1 = 189. The chip can give 90
        // in all, so this step lasts down to 962 - 90 = 872.
        QTest::newRow("branch shortens") << 961 << 1 << 189;
        QTest::newRow("branch at its shortest") << 872 << 1 << 100;
        // The language code saves 40 and the branch chip takes up the room: 871 - (400 + 150 + 70
        // + 100 + 12) = 139. The chip therefore grows again when a new step begins.
        QTest::newRow("language code") << 871 << 2 << 139;
        QTest::newRow("language code, branch short") << 832 << 2 << 100;
        // The sign-out icon saves another 60, leaving 831 - 672 = 159 for the chip.
        QTest::newRow("sign-out icon") << 831 << 3 << 159;
        QTest::newRow("sign-out icon, branch short") << 772 << 3 << 100;
        // Without the pill, 771 - 522 = 249 is left, more than the chip can use, so its width
        // stops at the full 190.
        QTest::newRow("pill goes") << 771 << 4 << 190;
        QTest::newRow("pill gone, branch short") << 622 << 4 << 100;
        // At 622 the chip had exactly its shortest 100; one pixel less drops its label and leaves
        // the icon's 60.
        QTest::newRow("branch icon only") << 621 << 5 << 60;
    }

    void topBarGivesWayInOrder()
    {
        QFETCH(int, barWidth);
        QFETCH(int, step);
        QFETCH(int, branchWidth);
        pemu::TopBarWidths widths;
        widths.others = 400;
        widths.pill = 150;
        widths.branchFull = 190;
        widths.branchShortest = 100;
        widths.branchIcon = 60;
        widths.languageName = 110;
        widths.languageCode = 70;
        widths.logoutLabel = 100;
        widths.logoutIcon = 40;
        const pemu::TopBarGiveWay way = pemu::topBarGiveWay(widths, barWidth);
        QCOMPARE(way.step, step);
        QCOMPARE(way.branchWidth, branchWidth);
        // Steps add up: a bar at step 4 has lost the pill and still has the language code and the
        // sign-out icon. That is why the flags are compared with >= and < and not with a single
        // step.
        QCOMPARE(way.languageCodeOnly, step >= 2);
        QCOMPARE(way.logoutIconOnly, step >= 3);
        QCOMPARE(way.pillShown, step < 4);
        QCOMPARE(way.branchLabelShown, step < 5);
    }

    void branchMenuNeedsTwoUsableIdsAndAConnection_data()
    {
        QTest::addColumn<QByteArray>("branches");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("number and numeric text") << QByteArray(R"([{"id":1},{"id":"2"}])") << false << true;
        QTest::newRow("one id is not a number") << QByteArray(R"([{"id":1},{"id":"main"}])") << false << false;
        // 3.7 is a JSON number and counts as an id, so together with 1 it makes the two that are
        // needed, although "x" does not count.
        QTest::newRow("three, one unusable") << QByteArray(R"([{"id":1},{"id":"x"},{"id":3.7}])") << false << true;
        QTest::newRow("texts of reals are no ids") << QByteArray(R"([{"id":1},{"id":"2.0"},{"id":"1e1"}])") << false << false;
        // Three usable ids, so only the offline flag can turn the menu off.
        QTest::newRow("offline") << QByteArray(R"([{"id":1},{"id":2},{"id":3}])") << true << false;
        QTest::newRow("one branch") << QByteArray(R"([{"id":1}])") << false << false;
        QTest::newRow("ids missing or yes/no") << QByteArray(R"([{"name":"a"},{"id":true},{"id":null}])") << false << false;
        QTest::newRow("not a list") << QByteArray(R"({"id":1})") << false << false;
    }

    void branchMenuNeedsTwoUsableIdsAndAConnection()
    {
        QFETCH(QByteArray, branches);
        QFETCH(bool, offline);
        QFETCH(bool, enabled);
        QCOMPARE(pemu::branchMenuEnabled(Json::parse(branches.constData()), offline), enabled);
    }

    void branchIdsAreWholeNumbers()
    {
        // A JSON number is cut to its whole part, 7.9 to 7, whereas a text must be a plain whole
        // number: "12" passes, "7.0" and "1e1" do not.
        QCOMPARE(pemu::branchMenuId(Json::parse(R"({"id":7.9})")), std::optional<qint64>(7));
        QCOMPARE(pemu::branchMenuId(Json::parse(R"({"id":"12"})")), std::optional<qint64>(12));
        QCOMPARE(pemu::branchMenuId(Json::parse(R"({"id":"7.0"})")), std::nullopt);
        QCOMPARE(pemu::branchMenuId(Json::parse(R"({"id":"7.5"})")), std::nullopt);
        QCOMPARE(pemu::branchMenuId(Json::parse(R"({"id":"1e1"})")), std::nullopt);
        QCOMPARE(pemu::branchMenuId(Json::parse(R"({"id":"twelve"})")), std::nullopt);
        QCOMPARE(pemu::branchMenuId(Json::parse(R"({"name":"x"})")), std::nullopt);
    }

    void branchNamesAreTrimmedOrADash()
    {
        QCOMPARE(pemu::branchEntryName(Json::parse(R"({"id":1,"name":"  Erbil  "})")), QStringLiteral("Erbil"));
        QCOMPARE(pemu::branchEntryName(Json::parse(R"({"id":1})")), QStringLiteral("—"));
        QCOMPARE(pemu::branchEntryName(Json::parse(R"({"id":1,"name":""})")), QStringLiteral("—"));
        // Trimming has to come before the test for emptiness, or three spaces would count as a
        // name.
        QCOMPARE(pemu::branchEntryName(Json::parse(R"({"id":1,"name":"   "})")), QStringLiteral("—"));
        QCOMPARE(pemu::branchEntryName(Json::parse(R"({"id":1,"name":null})")), QStringLiteral("—"));
    }

    void screensReceiveTheirOwnInputs()
    {
        // User 12, company 3 and branch 7 differ so that swapped ids show up. The two permissions
        // set one flag each, canViewReturns and canViewSettings, so the other access flags checked
        // below must be false.
        WorkspaceInputs in;
        in.language = PemuLanguage::kurdish;
        in.userName = QStringLiteral("Sara");
        in.companyName = QStringLiteral("Nour");
        in.branchName = QStringLiteral("Erbil");
        in.branches = Json::parse(R"([{"id":7,"name":"Erbil"},{"id":8,"name":"Duhok"}])");
        in.activeBranchId = 7;
        in.companyId = 3;
        in.userId = 12;
        in.accessToken = QStringLiteral("token-1");
        in.permissions = {QStringLiteral("sales.return"), QStringLiteral("settings.view")};
        in.offline = true;

        const RetailSalesInputs sales = pemu::salesInputs(in);
        QCOMPARE(sales.language, PemuLanguage::kurdish);
        QCOMPARE(sales.accessToken, QStringLiteral("token-1"));
        QCOMPARE(std::tuple(sales.userId, sales.companyId, sales.branchId), std::tuple(12LL, 3LL, 7LL));
        QVERIFY(sales.offline);
        // The right to return sales does not include the right to sell.
        QVERIFY(!sales.canSell);
        QCOMPARE(sales.companyName, QStringLiteral("Nour"));
        QCOMPARE(sales.branchName, QStringLiteral("Erbil"));

        const RetailReportsInputs reports = pemu::reportsInputs(in);
        QCOMPARE(reports.branchId, 7LL);
        // Reports receive the whole branch list besides the active branch.
        QCOMPARE(reports.branches, in.branches);
        QVERIFY(reports.canViewReturns);
        QVERIFY(!reports.canViewSales && !reports.canViewPurchases && !reports.canViewInventory);
        QVERIFY(!reports.canViewExpenses && !reports.canViewSessions);

        const RetailSettingsInputs settings = pemu::settingsInputs(in);
        QCOMPARE(settings.userName, QStringLiteral("Sara"));
        QVERIFY(settings.canView);
        QVERIFY(!settings.canManage);

        const ProductCatalogInputs products = pemu::productsInputs(in);
        QCOMPARE(products.branchId, 7LL);
        QVERIFY(!products.canView && !products.canManage);
        QVERIFY(!pemu::purchasesInputs(in).canManage);
        QVERIFY(!pemu::inventoryInputs(in).canView);
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display; one that builds
// a widget would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestWorkspaceRules)
#include "tst_workspacerules.moc"
