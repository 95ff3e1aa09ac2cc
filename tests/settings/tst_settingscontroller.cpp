// The settings section's data side against the stand-in server: the one load, the saves of each
// group with their exact bytes, the notices and their lifetimes, offline and rights, the
// quick-unlock flag in the protected store, and loads that overtake each other.
#include "SettingsTestScene.h"

#include "devserver/Faults.h"

using pemu::RetailSettingsController;
using pemu::SettingsGroup;
using pemu::SettingsNotice;
using pemu::devserver::Fault;
using pemu::test::awaitTask;
using pemu::test::SettingsScene;

namespace {

// An empty optional gives false for every kind, so the notice is never read when there is none.
// The other side of this is that a negated check also passes when no notice is shown at all.
bool isKind(const std::optional<SettingsNotice>& notice, SettingsNotice::Kind kind)
{
    return notice && notice->kind == kind;
}

}  // namespace

// Most tests go through loaded(), call the controller's tasks one at a time with awaitTask(), and
// then look at two places: the controller's state() and the requests the scene's server counted. A
// test that needs a special answer must queue it or change the routes before the load that should
// receive it.
class TestSettingsController : public QObject {
    Q_OBJECT

private:
    // Made anew by init() and dropped by cleanup() for every test row, which the exact request
    // counts below depend on. The controllers are locals of the tests, so they are gone before the
    // scene is.
    std::unique_ptr<SettingsScene> m_scene;

    // Waits for the whole load, so the caller starts from settled state, with one GET already
    // counted when the inputs allowed asking. It does not check that the load succeeded, because
    // the offline and failure tests use it too.
    std::unique_ptr<RetailSettingsController> loaded(RetailSettingsInputs inputs)
    {
        auto controller = std::make_unique<RetailSettingsController>(std::move(inputs));
        awaitTask(controller->_load());
        return controller;
    }

private Q_SLOTS:
    void init() { m_scene = std::make_unique<SettingsScene>(); }
    void cleanup() { m_scene.reset(); }

    void oneLoadFillsEveryGroupAndTheIdentityFields()
    {
        auto controller = std::make_unique<RetailSettingsController>(m_scene->inputs());
        // Loading is already true before start(), so a screen built on an unstarted controller has
        // progress to show, and Save is off until records have arrived.
        QVERIFY(controller->state()._loading);
        QVERIFY(!controller->canSave());
        controller->start();
        // No task is awaited for start(), so the end of the load is seen by polling. The 20
        // seconds are a limit, not a wait.
        QTRY_VERIFY_WITH_TIMEOUT(!controller->state()._loading, 20000);

        const pemu::SettingsScreenState& state = controller->state();
        QCOMPARE(m_scene->count("GET", "/settings"), std::size_t(1));
        QVERIFY(!state._error);
        QCOMPARE(state._currency["currencies"].size(), std::size_t(3));
        QCOMPARE(state._data["company"]["name"], Json("صيدلية الشفاء"));
        // The name is held twice: in the raw answer under _data, and as text in _controllers,
        // where the identity fields are edited. Both must be filled by the same load.
        QCOMPARE(state._controllers.at(QStringLiteral("business_name")), QStringLiteral("صيدلية الشفاء"));
        QCOMPARE(state._controllers.at(QStringLiteral("tagline")), QString());  // null on the server
        // The null tagline still has an entry, holding empty text, and counts among the seven.
        QCOMPARE(state._controllers.size(), std::size_t(7));
        QVERIFY(controller->canSave());
    }

    void offlineOrWithoutViewRightNothingIsAsked_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("canView");
        // The notice kind travels as an int and is cast back in the test, so the column needs no
        // metatype for the enum.
        QTest::addColumn<int>("kind");
        QTest::newRow("offline") << true << true << int(SettingsNotice::Kind::needConnection);
        // Fixes which notice wins when both reasons apply: being offline is reported before the
        // missing right.
        QTest::newRow("offline without rights") << true << false << int(SettingsNotice::Kind::needConnection);
        QTest::newRow("without view right") << false << false << int(SettingsNotice::Kind::cannotView);
    }
    void offlineOrWithoutViewRightNothingIsAsked()
    {
        QFETCH(bool, offline);
        QFETCH(bool, canView);
        QFETCH(int, kind);
        auto controller = loaded(m_scene->inputs(offline, canView, false));
        // Zero requests shows that the refusal is made on the device; the server is not asked and
        // then ignored.
        QCOMPARE(m_scene->count("GET", "/settings"), std::size_t(0));
        QVERIFY(isKind(controller->state()._error, SettingsNotice::Kind(kind)));
        QVERIFY(!controller->state()._loading);
        QVERIFY(!controller->canSave());
        // The record is an empty object rather than null, so code that looks up keys in it finds
        // an object also when nothing was loaded.
        QCOMPARE(controller->state()._currency, Json::object());
        // The notice can be dereferenced here because the isKind() check above has already left
        // the test if there was none.
        QCOMPARE(controller->state()._error->text(controller->strings()),
                 offline ? QStringLiteral("Company settings need an internet connection.")
                         : QStringLiteral("Your account cannot view settings."));
    }

    void quickUnlockWorksOfflineAndWithoutRights()
    {
        auto controller = loaded(m_scene->inputs(true, false, false));
        // The load inside loaded() ended with a notice and no request. The flag is read by a task
        // of its own, so that ending does not stop it.
        awaitTask(controller->_loadQuickUnlock());
        QVERIFY(!controller->state()._quickUnlockOn);
        awaitTask(controller->_setQuickUnlock(true));
        QVERIFY(controller->state()._quickUnlockOn);

        // Another screen reads what this one stored on the device.
        RetailApi other;
        QVERIFY(awaitTask(other.quickUnlockEnabled()));
        // A second controller starts without the first one's memory, so the value it shows can
        // only come from the store.
        auto later = loaded(m_scene->inputs(true, false, false));
        awaitTask(later->_loadQuickUnlock());
        QVERIFY(later->state()._quickUnlockOn);
        // Switching off is checked through the store as well, since a controller that only ever
        // wrote "on" would pass everything above.
        awaitTask(later->_setQuickUnlock(false));
        QVERIFY(!awaitTask(other.quickUnlockEnabled()));
    }

    void anUnwritableStoreKeepsTheSwitchWhereTheDeviceHasIt()
    {
        auto controller = loaded(m_scene->inputs());
        // Set after loaded(), so the write of the flag is what meets the failing store.
        m_scene->platform.dataProtection->setFailing(true);
        // Created after the load, so signals sent while loading are not counted and the expected
        // count is exactly the one from the failed write.
        QSignalSpy changed(controller.get(), &RetailSettingsController::changed);
        awaitTask(controller->_setQuickUnlock(true));
        // The state follows what was stored, not what was asked for. If it turned true here, the
        // switch would promise an unlock that the next start could not find.
        QVERIFY(!controller->state()._quickUnlockOn);
        QCOMPARE(changed.count(), 1);  // the screen puts the switch back
        QVERIFY(!controller->state()._error);
    }

    void theLanguageChoiceGoesToTheApp()
    {
        // Offline and without rights on purpose: the choice of language depends on neither.
        auto controller = loaded(m_scene->inputs(true, false, false));
        controller->chooseLanguage(PemuLanguage::kurdish);
        QCOMPARE(m_scene->languagesChosen, QList<PemuLanguage>{PemuLanguage::kurdish});
    }

    void currencySaveSendsRatesAsLoadedOrAsTyped()
    {
        auto controller = loaded(m_scene->inputs());
        // The first argument is the position in the loaded array: 0 is IQD, the base, 1 is USD and
        // 2 is SYP.
        controller->setRateText(1, "customer_rate", QStringLiteral("1475.25"));
        controller->setRateEnabled(2, true);
        controller->setRateText(0, "customer_rate", QStringLiteral("9"));  // the base row is not edited
        awaitTask(controller->_save());

        // Comparing bytes fixes key order and value types together. The typed 1475.25 goes as a
        // quoted string, while the untouched 1490 stays a number as loaded. The base row still has
        // 1 although "9" was typed into it, and the array of currencies has become an object keyed
        // by code, in the same order.
        QCOMPARE(m_scene->lastBody("PUT", "/settings/currencies"),
                 QByteArray(R"({"base_currency":"IQD","currencies":{)"
                            R"("IQD":{"is_enabled":true,"customer_rate":1,"store_rate":1},)"
                            R"("USD":{"is_enabled":true,"customer_rate":"1475.25","store_rate":1490},)"
                            R"("SYP":{"is_enabled":true,"customer_rate":0.12,"store_rate":0.11}}})"));
        QVERIFY(isKind(controller->state()._success, SettingsNotice::Kind::saved));
        QCOMPARE(m_scene->count("GET", "/settings"), std::size_t(2));  // the reload
        // The reload brings the server's values: the typed rate is now a number.
        QCOMPARE(controller->state()._currency["currencies"][1]["customer_rate"], Json(1475.25));
        QVERIFY(!controller->state()._saving);
    }

    void aRejectedRateShowsTheServersWordsAndKeepsTheEdits()
    {
        auto controller = loaded(m_scene->inputs());
        // Clearing the field is an edit like any other: the record then holds an empty string, not
        // null, zero or the old 1490.
        controller->setRateText(1, "store_rate", QString());
        awaitTask(controller->_save());
        QVERIFY(isKind(controller->state()._error, SettingsNotice::Kind::failure));
        QCOMPARE(controller->state()._error->failureText, QStringLiteral("يجب أن يكون سعر الصرف رقماً موجباً."));
        QVERIFY(!controller->state()._success);
        QCOMPARE(controller->state()._currency["currencies"][1]["store_rate"], Json(""));
        // A reload at this point would put 1490 back over the rejected text, and the user would
        // lose the very entry that has to be corrected.
        QCOMPARE(m_scene->count("GET", "/settings"), std::size_t(1));  // nothing reloaded
        QVERIFY(controller->canSave());
    }

    void aChosenBaseCurrencyIsSentWhenTheServerAllowsIt()
    {
        // Must come before loaded(), because the controller learns from the loaded answer whether
        // the base may change. The three arguments are the currency, cashier and print groups, in
        // that order.
        m_scene->routes().withSettings([](Json& currency, Json&, Json&) { currency["can_change_base_currency"] = true; });
        auto controller = loaded(m_scene->inputs());
        controller->chooseBaseCurrency(QStringLiteral("USD"));
        QCOMPARE(controller->state()._currency["base_currency"], Json("USD"));
        awaitTask(controller->_save());
        // The message may be evaluated even when the check passes, so value_or() supplies an empty
        // notice instead of reading an optional that holds nothing.
        QVERIFY2(!controller->state()._error, qPrintable(controller->state()._error.value_or(SettingsNotice{}).failureText));
        QVERIFY(m_scene->lastBody("PUT", "/settings/currencies").startsWith(R"({"base_currency":"USD",)"));
        // The save has reloaded by now, so this USD is the server's answer and no longer the local
        // choice checked before the save.
        QCOMPARE(controller->state()._currency["base_currency"], Json("USD"));
    }

    void aLockedBaseCurrencyCannotBeChosen()
    {
        // Uses the scene's default answer, without the permission the previous test adds. The
        // choice is then ignored and the record stays as loaded.
        auto controller = loaded(m_scene->inputs());
        controller->chooseBaseCurrency(QStringLiteral("USD"));
        QCOMPARE(controller->state()._currency["base_currency"], Json("IQD"));
    }

    void aPrintSaveSendsOnlyThePrintGroupAndTheReloadUndoesOtherEdits()
    {
        auto controller = loaded(m_scene->inputs());
        // Edits the cashier record and then leaves that group. What _save() sends depends on the
        // group selected at that moment, not on which groups were edited.
        controller->setPolicy("sales_rounding_enabled", true);
        controller->selectGroup(SettingsGroup::print);
        // The spaces here and the line break in the footer show that text is trimmed at both ends
        // when it is sent, while the space inside "Nour Pharmacy" stays.
        controller->setIdentityText(QStringLiteral("business_name"), QStringLiteral("  Nour Pharmacy  "));
        controller->setIdentityText(QStringLiteral("footer_note"), QStringLiteral("Thanks\n"));
        controller->choosePrintOption("a4_invoice_template", QStringLiteral("a4_4"));
        awaitTask(controller->_save());

        QCOMPARE(m_scene->count("PUT", "/settings/cashier"), std::size_t(0));
        const Json sent = Json::parse(m_scene->lastBody("PUT", "/settings/print").toStdString());
        QCOMPARE(sent["business_name"], Json("Nour Pharmacy"));
        QCOMPARE(sent["footer_note"], Json("Thanks"));
        // The tagline came as null, was shown as empty text, and goes back as an empty string
        // rather than null.
        QCOMPARE(sent["tagline"], Json(""));
        QCOMPARE(sent["a4_invoice_template"], Json("a4_4"));
        QVERIFY(sent.contains("business_logo_url"));
        // The keys go back in the order they came.
        QCOMPARE(sent.begin().key(), std::string("business_name"));
        // Together with the check of the first key this shows that insertion order is kept. Sorted
        // keys would have put a4_invoice_template before business_name.
        QCOMPARE(std::prev(sent.end()).key(), std::string("business_logo_url"));

        // The reload after a save replaces every group, so the cashier edit that was not sent is
        // gone. An edit has to be saved from its own group before another group is saved.
        QCOMPARE(controller->state()._cashier["sales_rounding_enabled"], Json(false));
        QCOMPARE(controller->state()._controllers.at(QStringLiteral("business_name")), QStringLiteral("Nour Pharmacy"));
        QVERIFY(isKind(controller->state()._success, SettingsNotice::Kind::saved));
    }

    void theCashierBodyIsTheWholeRecord()
    {
        // Adds a value that the test never edits, to see whether it survives the round trip.
        m_scene->routes().withSettings([](Json&, Json& cashier, Json&) { cashier["shift_limit"] = 3; });
        auto controller = loaded(m_scene->inputs());
        controller->selectGroup(SettingsGroup::cashier);
        controller->setPolicy("invoice_adjust_require_reason", true);
        awaitTask(controller->_save());
        // The body carries shift_limit and the untouched policies next to the one that changed, so
        // a save returns the full record instead of a list of differences.
        QCOMPARE(m_scene->lastBody("PUT", "/settings/cashier"),
                 QByteArray(R"({"below_cost_require_reason":true,"invoice_adjust_require_reason":true,)"
                            R"("sales_rounding_enabled":false,"shift_limit":3})"));
    }

    void noticesLiveUntilTheNextSaveOrChip()
    {
        auto controller = loaded(m_scene->inputs());
        // Nothing was edited, yet the currency group is sent and reported as saved: a save does
        // not depend on there being changes.
        awaitTask(controller->_save());
        QVERIFY(isKind(controller->state()._success, SettingsNotice::Kind::saved));
        awaitTask(controller->_load());  // a Refresh keeps it
        QVERIFY(isKind(controller->state()._success, SettingsNotice::Kind::saved));
        controller->selectGroup(SettingsGroup::currency);  // also the chip already selected
        QVERIFY(!controller->state()._success);

        // One queued fault answers one request. The load after it gets the normal answer again,
        // which the last step of this test relies on.
        m_scene->server->faults().addNext("GET", "/settings", {Fault::failure(422, std::nullopt, "no")});
        awaitTask(controller->_load());
        QVERIFY(isKind(controller->state()._error, SettingsNotice::Kind::failure));
        awaitTask(controller->_load());  // the next load that asks clears it
        QVERIFY(!controller->state()._error);
    }

    void saveWaitsForASuccessfulLoad()
    {
        // A web page instead of JSON, as something in front of the server might answer. It must
        // end as an ordinary failure notice.
        m_scene->server->faults().addNext("GET", "/settings", {Fault::html(404)});
        auto controller = loaded(m_scene->inputs());
        QVERIFY(isKind(controller->state()._error, SettingsNotice::Kind::failure));
        QVERIFY(!controller->canSave());
        // Calls the task directly although canSave() is false, so the guard is proved to be in
        // _save() itself and not only in a disabled button.
        awaitTask(controller->_save());
        QCOMPARE(m_scene->count("PUT", "/settings/currencies"), std::size_t(0));

        awaitTask(controller->_load());
        QVERIFY(controller->canSave());
        // A later failed load keeps the records the server gave, so they may still be saved.
        m_scene->server->faults().addNext("GET", "/settings", {Fault::failure(403)});
        awaitTask(controller->_load());
        QVERIFY(controller->state()._error);
        QCOMPARE(controller->state()._currency["base_currency"], Json("IQD"));
        QVERIFY(controller->canSave());
    }

    // An answer without a group's data (or with none at all) loads empty fields for it, which
    // must never be saved over the company's settings: that group's Save stays off, with the
    // load-failure notice, as after a failed load; the groups that did arrive save as usual.
    void aGroupThatDidNotArriveIsNeverSaved_data()
    {
        QTest::addColumn<QString>("answer");
        // These are the integer values of SettingsGroup: 0 currency, 1 cashier, 2 print.
        // Reordering the enum means changing the rows.
        QTest::addColumn<QList<int>>("missing");  // SettingsGroup values
        QTest::newRow("empty data") << R"({"data":{}})" << QList<int>{0, 1, 2};
        QTest::newRow("no data") << R"({})" << QList<int>{0, 1, 2};
        // An empty object counts as arrived, so the cashier group is not listed as missing here.
        // The next row sends null for it, and null counts as missing.
        QTest::newRow("print missing") << R"({"data":{"currency":{"base_currency":"IQD"},"cashier":{}}})"
                                       << QList<int>{2};
        QTest::newRow("cashier null") << R"({"data":{"currency":{"base_currency":"IQD"},"cashier":null,"print":{}}})"
                                      << QList<int>{1};
    }

    void aGroupThatDidNotArriveIsNeverSaved()
    {
        QFETCH(QString, answer);
        QFETCH(QList<int>, missing);
        m_scene->server->faults().addNext("GET", "/settings",
                                          {Fault::withBody(200, "application/json", answer.toStdString())});
        auto controller = loaded(m_scene->inputs());
        // The answer is a well-formed 200, so the load as a whole did not fail. The missing group
        // is reported through shownError(), which depends on the selected group.
        QVERIFY(!controller->state()._error);
        const std::pair<SettingsGroup, const char*> groups[] = {{SettingsGroup::currency, "/settings/currencies"},
                                                                 {SettingsGroup::cashier, "/settings/cashier"},
                                                                 {SettingsGroup::print, "/settings/print"}};
        for (const auto& [group, path] : groups) {
            controller->selectGroup(group);
            const bool absent = missing.contains(int(group));
            QCOMPARE(controller->canSave(), !absent);
            QCOMPARE(isKind(controller->shownError(), SettingsNotice::Kind::groupNotLoaded), absent);
            // Saves are tried only for absent groups. A successful save of a present group would
            // reload, and with the queued answer used up, the full one would bring in the missing
            // groups before the loop had looked at them.
            if (absent) {
                awaitTask(controller->_save());
                QCOMPARE(m_scene->count("PUT", path), std::size_t(0));
            }
        }
        // This group has no record on the server that could be missing, so it shows no notice even
        // when nothing else arrived.
        controller->selectGroup(SettingsGroup::app);
        QVERIFY(!controller->shownError());

        // A full answer later loads every group, and each may be saved again.
        awaitTask(controller->_load());
        for (const auto& group : groups) {
            controller->selectGroup(group.first);
            QVERIFY(controller->canSave());
            QVERIFY(!controller->shownError());
        }
    }

    void aGroupOfAnotherKindFailsTheLoad()
    {
        // The print group is there but is a string where an object belongs. Unlike an absent
        // group, this makes the whole answer unusable.
        m_scene->server->faults().addNext(
            "GET", "/settings", {Fault::withBody(200, "application/json", R"({"data": {"print": "x"}})")});
        auto controller = loaded(m_scene->inputs());
        QVERIFY(isKind(controller->state()._error, SettingsNotice::Kind::failure));
        QVERIFY(!controller->state()._error->failureText.isEmpty());
        // No identity text was set, so a rejected answer does not leave the fields partly filled.
        QVERIFY(controller->state()._controllers.empty());
    }

    void onlyTheLatestLoadsAnswerIsApplied()
    {
        auto controller = loaded(m_scene->inputs());
        // The old answer differs from the scene's in both the base currency and the name, so a
        // leak of either group would show in the checks at the end.
        Fault slowOld = Fault::withBody(
            200, "application/json",
            R"({"data": {"currency": {"base_currency": "USD"}, "print": {"business_name": "Old"}}})");
        slowOld.delay = std::chrono::milliseconds(600);
        m_scene->server->faults().addNext("GET", "/settings", {slowOld});
        // Started but not awaited. The request goes out while the test continues, and the count of
        // 2 below is the load in loaded() plus this one.
        auto first = controller->_load();
        // The slow answer must go to the first load: the second asks only once the server has it.
        QTRY_COMPARE_WITH_TIMEOUT(m_scene->count("GET", "/settings"), std::size_t(2), 20000);
        // Changed only after the slow request has taken its fault, so "New" can reach the
        // controller through the second load alone.
        m_scene->routes().withSettings([](Json&, Json&, Json& print) { print["business_name"] = "New"; });
        awaitTask(controller->_load());
        QCOMPARE(controller->state()._controllers.at(QStringLiteral("business_name")), QStringLiteral("New"));
        awaitTask(std::move(first));  // the slow answer has arrived and was dropped
        QCOMPARE(m_scene->count("GET", "/settings"), std::size_t(3));
        QCOMPARE(controller->state()._controllers.at(QStringLiteral("business_name")), QStringLiteral("New"));
        QCOMPARE(controller->state()._currency["base_currency"], Json("IQD"));
        // The dropped answer must not leave the progress state on, whichever of the two loads ends
        // last.
        QVERIFY(!controller->state()._loading);
    }

    void viewOnlyUsersChangeNothing()
    {
        auto controller = loaded(m_scene->inputs(false, true, false));
        QVERIFY(!controller->canSave());
        // A copy, not a reference as in the first test; a reference would be compared with itself
        // and hide any change.
        const pemu::SettingsScreenState before = controller->state();
        controller->setPolicy("sales_rounding_enabled", true);
        controller->setRateText(1, "customer_rate", QStringLiteral("1"));
        controller->setIdentityText(QStringLiteral("business_name"), QStringLiteral("x"));
        controller->choosePrintOption("default_print_mode", QStringLiteral("a4"));
        QCOMPARE(controller->state()._cashier, before._cashier);
        QCOMPARE(controller->state()._currency, before._currency);
        QCOMPARE(controller->state()._print, before._print);
        QCOMPARE(controller->state()._controllers, before._controllers);
        // Edits were refused one by one above; the save is refused separately, so a view-only user
        // sends nothing even when the task is called directly.
        awaitTask(controller->_save());
        QCOMPARE(m_scene->count("PUT", "/settings/currencies"), std::size_t(0));
    }

    void aClosedControllerAppliesNothing()
    {
        auto controller = std::make_unique<RetailSettingsController>(m_scene->inputs());
        Fault slow = Fault::delayed(std::chrono::milliseconds(300));
        m_scene->server->faults().addNext("GET", "/settings", {slow});
        auto load = controller->_load();
        // Closes between the request and its answer. The task must still run to its end, or the
        // await below would not return, but it leaves the state as it was.
        controller->close();
        awaitTask(std::move(load));
        QVERIFY(controller->state()._controllers.empty());
    }

    void aControllerDestroyedWhileItWaitsIsLeftAlone()
    {
        auto controller = std::make_unique<RetailSettingsController>(m_scene->inputs());
        m_scene->server->faults().addNext("GET", "/settings", {Fault::delayed(std::chrono::milliseconds(300))});
        // The delay keeps the save waiting for its answer while the controller is destroyed, so
        // the save has to resume with its owner gone.
        m_scene->server->faults().addNext("PUT", "/settings/currencies", {Fault::delayed(std::chrono::milliseconds(300))});
        awaitTask(controller->_load());
        auto save = controller->_save();
        auto load = controller->_load();
        auto quickUnlock = controller->_setQuickUnlock(true);
        // The three tasks are held by the test and outlive the controller. Awaiting each one makes
        // them finish inside this test, where touching the destroyed object would show up.
        controller.reset();
        awaitTask(std::move(save));
        awaitTask(std::move(load));
        awaitTask(std::move(quickUnlock));
        // The two requests are the awaited load and the one started next to the save.
        QCOMPARE(m_scene->count("GET", "/settings"), std::size_t(2));  // no reload after the save
    }
};

// Supplies main() for this one class. The moc include after it is needed because a class with
// Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestSettingsController)
#include "tst_settingscontroller.moc"
