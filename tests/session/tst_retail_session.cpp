/*
 * Checks a login session as a value: it is built from a login answer or from stored text, copied
 * with changes by withBranch, asOffline and refreshed, and read back through its accessors or
 * toStorage. Most tests start from one valid answer and alter a single key, so a failure points at
 * that key. A slot ending in _data fills the table for the slot of the same name, which Qt Test
 * then runs once per row. The class has no fields, so no test depends on another having run first.
 */
#include "core/session/RetailSession.h"

#include <QtTest>

#include <limits>
#include <optional>

namespace {

// The valid answer that the other cases bend. Two oddities are deliberate: the second branch's id
// is the real 11.0, which must still match the active id 11, and the permissions hold a number and
// a null, which must be dropped. Several tests compare exact text built from it, so a change here
// has to be carried into them.
Json loginAnswer()
{
    return Json::parse(R"({
        "access_token": "tok-1",
        "user": {"id": 7, "name": "Sara"},
        "company": {"id": 3, "name": "صيدلية النور", "plan": "pro"},
        "branches": [{"id": 10, "name": "Erbil"}, {"id": 11.0, "name": "Duhok", "code": "D"}],
        "active_branch_id": 11,
        "expires_at": "2026-03-01T00:00:00Z",
        "permissions": ["sales.create", 5, null, "catalog.view"]
    })");
}

// Takes the object by value, so the caller's answer stays intact and one base can serve many rows.
// An existing key has its value replaced; a missing key is added.
Json withKey(Json object, const char* key, Json value)
{
    object[key] = std::move(value);
    return object;
}

Json withoutKey(Json object, const char* key)
{
    object.erase(key);
    return object;
}

// The active id need not be among the branches: fromLogin accepts such an answer, and the
// branchName rows rely on that to reach the fallback name.
RetailSession sessionWithBranches(Json branches, long long active)
{
    Json answer = loginAnswer();
    answer["branches"] = std::move(branches);
    answer["active_branch_id"] = active;
    return RetailSession::fromLogin(answer);
}

}  // namespace

class RetailSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsEveryField()
    {
        const RetailSession session = RetailSession::fromLogin(loginAnswer());
        QCOMPARE(session.accessToken(), QStringLiteral("tok-1"));
        // Comparing dumped text rather than values also pins the key order and the way numbers are
        // written, so 11.0 in the second branch must not turn into 11.
        QCOMPARE(session.user().dump(), R"({"id":7,"name":"Sara"})");
        QCOMPARE(session.company().dump(), R"({"id":3,"name":"صيدلية النور","plan":"pro"})");
        QCOMPARE(session.branches().size(), 2u);
        QCOMPARE(session.branches()[1].dump(), R"({"id":11.0,"name":"Duhok","code":"D"})");
        QCOMPARE(session.activeBranchId(), 11);
        QCOMPARE(session.expiresAt(), QStringLiteral("2026-03-01T00:00:00Z"));
        // Entries that are not text are skipped without failing the login: of the four sent, 5 and
        // null go and the two texts keep their order.
        QCOMPARE(session.permissions(), QStringList({"sales.create", "catalog.view"}));
        QVERIFY(!session.offline());
    }

    // Three keys, each once absent and once null, give six rows. Null must act exactly like a
    // missing key, unlike user or active_branch_id, where null is an error.
    void optionalKeysDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("asNull");
        for (const char* key : {"branches", "permissions", "expires_at"}) {
            QTest::addRow("%s absent", key) << QString::fromLatin1(key) << false;
            QTest::addRow("%s null", key) << QString::fromLatin1(key) << true;
        }
    }

    void optionalKeysDefault()
    {
        QFETCH(QString, key);
        QFETCH(bool, asNull);
        // Keeps the characters alive for the c_str() pointers below; taking the pointer from a
        // temporary stored in a variable would leave it dangling.
        const std::string name = key.toStdString();
        const Json answer = asNull ? withKey(loginAnswer(), name.c_str(), nullptr) : withoutKey(loginAnswer(), name.c_str());
        const RetailSession session = RetailSession::fromLogin(answer);
        if (key == "branches")
            QVERIFY(session.branches().empty());
        else if (key == "permissions")
            QVERIFY(session.permissions().isEmpty());
        else
            QCOMPARE(session.expiresAt(), QString());
    }

    // The fraction is cut toward zero, not rounded or floored: 3.9 gives 3, and -2.5 gives -2
    // where flooring would give -3.
    void activeBranchIdIsTruncated_data()
    {
        QTest::addColumn<double>("sent");
        // Row values must have exactly the column's type, since Qt Test does not convert them;
        // hence the LL suffix on the expected ids.
        QTest::addColumn<long long>("read");
        QTest::newRow("3.0") << 3.0 << 3LL;
        QTest::newRow("3.9") << 3.9 << 3LL;
        QTest::newRow("-2.5") << -2.5 << -2LL;
    }

    void activeBranchIdIsTruncated()
    {
        QFETCH(double, sent);
        QFETCH(long long, read);
        QCOMPARE(RetailSession::fromLogin(withKey(loginAnswer(), "active_branch_id", sent)).activeBranchId(), read);
    }

    void wrongShapeFails_data()
    {
        QTest::addColumn<QByteArray>("answer");
        const Json base = loginAnswer();
        // Each answer travels as dumped text and is parsed again in the test, so the table needs
        // only a QByteArray column.
        auto row = [](const char* name, const Json& answer) { QTest::newRow(name) << QByteArray::fromStdString(answer.dump()); };
        // A list wrapping a perfectly good answer is still refused; the session does not look
        // inside it.
        row("not an object", Json::array({base}));
        row("token missing", withoutKey(base, "access_token"));
        row("token a number", withKey(base, "access_token", 12));
        row("user missing", withoutKey(base, "user"));
        row("user null", withKey(base, "user", nullptr));
        row("user a text", withKey(base, "user", "Sara"));
        row("company a list", withKey(base, "company", Json::array()));
        row("branches a map", withKey(base, "branches", Json::object()));
        // The list itself has the right kind here, so this row passes only if the elements are
        // checked as well.
        row("branch not an object", withKey(base, "branches", Json::array({1, 2})));
        row("active id missing", withoutKey(base, "active_branch_id"));
        row("active id null", withKey(base, "active_branch_id", nullptr));
        row("active id a text", withKey(base, "active_branch_id", "11"));
        // A boolean must be told apart from a number, because a plain conversion would quietly
        // read true as branch 1.
        row("active id a boolean", withKey(base, "active_branch_id", true));
        // 1e30 is far above the largest long long, about 9.2e18. Converting such a real is
        // undefined behaviour in C++, so the range has to be checked before the cast.
        row("active id out of range", withKey(base, "active_branch_id", 1e30));
        row("expiry a number", withKey(base, "expires_at", 5));
        row("permissions a text", withKey(base, "permissions", "all"));
    }

    // The text comes from dump(), so parsing succeeds and the exception has to come from
    // fromLogin. An exception of another type fails the row too.
    void wrongShapeFails()
    {
        QFETCH(QByteArray, answer);
        QVERIFY_THROWS_EXCEPTION(SessionFormatError, RetailSession::fromLogin(Json::parse(answer.toStdString())));
    }

    // The exact text is the storage format. The session is made offline first to show that this
    // flag is not written, and the permissions appear already filtered to the two texts.
    void storesSevenKeysInOrder()
    {
        const RetailSession session = RetailSession::fromLogin(loginAnswer()).asOffline();
        QCOMPARE(session.toStorage(),
                 QStringLiteral(R"({"access_token":"tok-1","user":{"id":7,"name":"Sara"},)"
                                R"("company":{"id":3,"name":"صيدلية النور","plan":"pro"},)"
                                R"("branches":[{"id":10,"name":"Erbil"},{"id":11.0,"name":"Duhok","code":"D"}],)"
                                R"("active_branch_id":11,"expires_at":"2026-03-01T00:00:00Z",)"
                                R"("permissions":["sales.create","catalog.view"]})"));
    }

    void storedTextReadsBack()
    {
        // The order of the calls matters: withBranch returns an online session, so asOffline must
        // come last for the saved session to be offline. Dropping expires_at makes the round trip
        // cover an empty expiry as well.
        const RetailSession saved = RetailSession::fromLogin(withoutKey(loginAnswer(), "expires_at")).withBranch(10).asOffline();
        const RetailSession restored = RetailSession::fromStorage(saved.toStorage());
        QCOMPARE(restored.toStorage(), saved.toStorage());
        QCOMPARE(restored.activeBranchId(), 10);
        // The offline flag is not part of the stored text, so a restored session starts online
        // even though the saved one was offline.
        QVERIFY(!restored.offline());
    }

    // Text that cannot be parsed must raise the same SessionFormatError as well-formed JSON of the
    // wrong shape, so a caller needs to catch only one type.
    void storedTextOfWrongShapeFails_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "{\"access_token\":";
        QTest::newRow("empty") << "";
        QTest::newRow("a list") << "[]";
        // The other required keys are present, which leaves the missing token as the reason for
        // the failure.
        QTest::newRow("token missing") << R"({"user":{},"company":{},"active_branch_id":1})";
    }

    void storedTextOfWrongShapeFails()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(SessionFormatError, RetailSession::fromStorage(text));
    }

    // The active id, 11 at the start, is kept if the new list still holds it, otherwise the first
    // new branch takes over. With no list, or an empty one, there is nothing to move to and 11
    // stays.
    void refreshedMergesTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<long long>("active");
        QTest::addColumn<int>("branchCount");
        QTest::newRow("no branches: list and active kept") << QByteArray(R"({"user":{"id":7,"name":"Sara K"}})") << 11LL << 2;
        QTest::newRow("active still listed") << QByteArray(R"({"branches":[{"id":12},{"id":11}]})") << 11LL << 2;
        // 11 is not listed, so the first branch is taken and its id follows the usual truncation:
        // 12.7 becomes 12.
        QTest::newRow("active gone: first becomes active") << QByteArray(R"({"branches":[{"id":12.7},{"id":13}]})") << 12LL << 2;
        QTest::newRow("active gone, first id as text") << QByteArray(R"({"branches":[{"id":" 14 "},{"id":13}]})") << 14LL << 2;
        QTest::newRow("listed by decimal text") << QByteArray(R"({"branches":[{"id":12},{"id":"11"}]})") << 11LL << 2;
        // The empty list does replace the two old branches, hence the count of 0; it differs from
        // the row without the key, where both are kept.
        QTest::newRow("empty list: active kept") << QByteArray(R"({"branches":[]})") << 11LL << 0;
    }

    void refreshedMergesTheAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(long long, active);
        QFETCH(int, branchCount);
        // Starting offline gives the last check its meaning: refreshing must return an online
        // session.
        const RetailSession session = RetailSession::fromLogin(loginAnswer()).asOffline();
        const RetailSession refreshed = session.refreshed(Json::parse(answer.toStdString()));
        QCOMPARE(refreshed.activeBranchId(), active);
        QCOMPARE(int(refreshed.branches().size()), branchCount);
        QVERIFY(!refreshed.offline());
    }

    // The answer carries a different token and expiry on purpose. Both must be ignored, so a
    // refresh can neither swap the credentials nor extend the session.
    void refreshedReplacesUserCompanyPermissionsButKeepsTokenAndExpiry()
    {
        const RetailSession session = RetailSession::fromLogin(loginAnswer());
        const RetailSession refreshed = session.refreshed(Json::parse(R"({
            "access_token": "other", "expires_at": "2099-01-01T00:00:00Z",
            "user": {"id": 8, "name": "Ali"}, "company": {"id": 4, "name": "Shifa"},
            "permissions": ["reports.view", false]
        })"));
        QCOMPARE(refreshed.accessToken(), QStringLiteral("tok-1"));
        QCOMPARE(refreshed.expiresAt(), QStringLiteral("2026-03-01T00:00:00Z"));
        QCOMPARE(refreshed.userName(), QStringLiteral("Ali"));
        QCOMPARE(refreshed.companyName(), QStringLiteral("Shifa"));
        QCOMPARE(refreshed.permissions(), QStringList({"reports.view"}));

        // With no keys to merge, the copy must store the same text as its source, which compares
        // all seven stored values at once.
        const RetailSession unchanged = session.refreshed(Json::object());
        QCOMPARE(unchanged.toStorage(), session.toStorage());
        QCOMPARE(session.userName(), QStringLiteral("Sara"));  // the original stays as it was
    }

    // The first two rows fail only because 11 is absent from the new list: the session then needs
    // the first branch's id and cannot read one. The other rows have a value of the wrong kind.
    void refreshedWithWrongShapeFails_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("first id not a number") << QByteArray(R"({"branches":[{"name":"X"}]})");
        QTest::newRow("first id not decimal text") << QByteArray(R"({"branches":[{"id":"B-1"}]})");
        // The bare number equals the active id, yet it must not count as a listed branch.
        QTest::newRow("branch not an object") << QByteArray(R"({"branches":[11]})");
        QTest::newRow("user a text") << QByteArray(R"({"user":"Ali"})");
        QTest::newRow("permissions a map") << QByteArray(R"({"permissions":{}})");
    }

    void refreshedWithWrongShapeFails()
    {
        QFETCH(QByteArray, answer);
        const RetailSession session = RetailSession::fromLogin(loginAnswer());
        QVERIFY_THROWS_EXCEPTION(SessionFormatError, session.refreshed(Json::parse(answer.toStdString())));
    }

    // The name comes from the branch whose id matches the active one, or from the first branch if
    // none matches. A dash stands in when the chosen branch has no name or the list is empty.
    void branchName_data()
    {
        QTest::addColumn<QByteArray>("branches");
        QTest::addColumn<long long>("active");
        QTest::addColumn<QString>("name");
        QTest::newRow("active branch") << QByteArray(R"([{"id":1,"name":"A"},{"id":2,"name":"B"}])") << 2LL << "B";
        QTest::newRow("active by real id") << QByteArray(R"([{"id":1,"name":"A"},{"id":2.5,"name":"B"}])") << 2LL << "B";
        QTest::newRow("active by decimal text") << QByteArray(R"([{"id":1,"name":"A"},{"id":"2","name":"B"}])") << 2LL << "B";
        // Once a branch matches, the choice is final: its missing name gives the dash, not the
        // name of the first branch.
        QTest::newRow("active without a name") << QByteArray(R"([{"id":1,"name":"A"},{"id":2}])") << 2LL << "—";
        QTest::newRow("none matching: first's name") << QByteArray(R"([{"id":1,"name":"A"},{"id":2,"name":"B"}])") << 9LL << "A";
        // The fallback looks at the first branch only and does not search on for one with a name,
        // so "B" is not shown.
        QTest::newRow("none matching, first unnamed") << QByteArray(R"([{"id":1},{"id":2,"name":"B"}])") << 9LL << "—";
        QTest::newRow("branch without id never matches") << QByteArray(R"([{"name":"A"},{"name":"B"}])") << 0LL << "A";
        QTest::newRow("no branches") << QByteArray("[]") << 2LL << "—";
    }

    void branchName()
    {
        QFETCH(QByteArray, branches);
        QFETCH(long long, active);
        QFETCH(QString, name);
        QCOMPARE(sessionWithBranches(Json::parse(branches.toStdString()), active).branchName(), name);
    }

    // The one rule for a branch's id, used by the session, the branch chooser, the branch menu
    // and the branch switch.
    void branchIdOf_data()
    {
        QTest::addColumn<QByteArray>("branch");
        QTest::addColumn<std::optional<long long>>("id");
        // Taking the id as an optional parameter converts a plain 7 or std::nullopt to the
        // column's exact type; streamed directly, they would have other types.
        auto row = [](const char* name, const char* branch, std::optional<long long> id) {
            QTest::newRow(name) << QByteArray(branch) << id;
        };
        row("integer", R"({"id":7})", 7);
        row("real truncated", R"({"id":7.9})", 7);
        row("negative real truncated", R"({"id":-7.9})", -7);
        row("decimal text", R"({"id":"7"})", 7);
        row("text with blanks", R"({"id":" 7 "})", 7);
        row("signed text", R"({"id":"-3"})", -3);
        row("text with plus", R"({"id":"+3"})", 3);
        row("text with leading zeros", R"({"id":"007"})", 7);
        // The two ends of the long long range must be read exactly. One above the top,
        // 9223372036854775808, is refused in a later row and must not wrap or be clamped.
        row("largest text", R"({"id":"9223372036854775807"})", 9223372036854775807LL);
        // The limit is spelled through numeric_limits because C++ reads the minus sign separately,
        // and the digits alone do not fit a long long.
        row("smallest text", R"({"id":"-9223372036854775808"})", std::numeric_limits<long long>::min());
        // Text is held to a stricter rule than numbers: the real 7.9 is cut to 7, but the text
        // "7.5" is no id, and neither is "7.0".
        row("text with fraction", R"({"id":"7.5"})", std::nullopt);
        row("text of a whole real", R"({"id":"7.0"})", std::nullopt);
        row("text with exponent", R"({"id":"1e1"})", std::nullopt);
        row("text with trailing dot", R"({"id":"7."})", std::nullopt);
        row("hex text", R"({"id":"0x1F"})", std::nullopt);
        row("text too large", R"({"id":"9223372036854775808"})", std::nullopt);
        row("word", R"({"id":"main"})", std::nullopt);
        row("sign alone", R"({"id":"-"})", std::nullopt);
        row("blank text", R"({"id":"  "})", std::nullopt);
        row("inner blank", R"({"id":"1 2"})", std::nullopt);
        // Only the digits 0 to 9 count; a digit from another script gives no id, although Unicode
        // also classes it as a digit.
        row("Arabic digits", R"({"id":"٧"})", std::nullopt);
        row("yes/no", R"({"id":true})", std::nullopt);
        row("null", R"({"id":null})", std::nullopt);
        row("missing", R"({"name":"Erbil"})", std::nullopt);
        row("not an object", R"(7)", std::nullopt);
    }

    // An unreadable id is an empty optional, not an exception, even when the branch is not an
    // object. Callers decide what that means, as refreshed does when it throws for the first
    // branch.
    void branchIdOf()
    {
        QFETCH(QByteArray, branch);
        QFETCH(std::optional<long long>, id);
        QCOMPARE(RetailSession::branchIdOf(Json::parse(branch.constData())), id);
    }

    void textIdsMatchTheActiveBranchOnlyWhenWhole()
    {
        // "11.0" is no id: the active branch 11 is not found, so the first branch's name shows.
        QCOMPARE(sessionWithBranches(Json::parse(R"([{"id":10,"name":"Erbil"},{"id":"11.0","name":"Duhok"}])"), 11)
                     .branchName(),
                 QStringLiteral("Erbil"));
        // The same list with the whole text "11" does match, so the second branch's name shows
        // instead of the fallback.
        QCOMPARE(sessionWithBranches(Json::parse(R"([{"id":10,"name":"Erbil"},{"id":"11","name":"Duhok"}])"), 11)
                     .branchName(),
                 QStringLiteral("Duhok"));
    }

    // A name made only of blanks counts as missing, but a usable name is returned untouched: "
    // Nour " keeps its outer blanks. A number is not turned into text and also gives the fallback.
    void displayNames_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("name");
        QTest::newRow("named") << QByteArray(R"({"name":" Nour "})") << " Nour ";
        QTest::newRow("blanks only") << QByteArray(R"({"name":"   "})") << "PEMU";
        QTest::newRow("empty") << QByteArray(R"({"name":""})") << "PEMU";
        QTest::newRow("no name") << QByteArray(R"({"id":1})") << "PEMU";
        QTest::newRow("not a text") << QByteArray(R"({"name":5})") << "PEMU";
    }

    void displayNames()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, name);
        const Json value = Json::parse(record.toStdString());
        // One record serves as company and then as user, which holds both names to the same rule
        // and the same fallback.
        QCOMPARE(RetailSession::fromLogin(withKey(loginAnswer(), "company", value)).companyName(), name);
        QCOMPARE(RetailSession::fromLogin(withKey(loginAnswer(), "user", value)).userName(), name);
    }

    void copiesChangeOnlyTheirField()
    {
        const RetailSession online = RetailSession::fromLogin(loginAnswer());
        const RetailSession offline = online.asOffline();
        QVERIFY(offline.offline());
        QCOMPARE(offline.activeBranchId(), 11);
        // The offline copy stores the same text as the online session, because the flag that
        // differs between them is left out of storage.
        QCOMPARE(offline.toStorage(), online.toStorage());

        // Switching branch changes two things: the active id becomes 10 and the copy is online
        // again. The session it was called on must still report 11.
        const RetailSession switched = offline.withBranch(10);
        QVERIFY(!switched.offline());
        QCOMPARE(switched.activeBranchId(), 10);
        QCOMPARE(switched.branchName(), QStringLiteral("Erbil"));
        QCOMPARE(offline.activeBranchId(), 11);
    }
};

// Runs with a QCoreApplication, so no display is needed. The generated moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(RetailSessionTest)
#include "tst_retail_session.moc"
