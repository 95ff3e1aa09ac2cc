// The settings screen as the user meets it: the progress circle, then the loaded values; view-only
// and offline users; typing a rate and saving it; the notices under the chips; the language
// drop-down and the quick-unlock switch; names for screen readers; and the screen kept by the
// workspace across a branch switch.
#include "SettingsTestScene.h"

#include "core/localization/LanguageAware.h"
#include "core/theme/AppFonts.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/ToggleSwitch.h"
#include "devserver/Faults.h"
#include "features/settings/widgets/RetailSettingsScreen.h"
#include "features/settings/widgets/SettingsPanels.h"
#include "features/workspace/SectionHost.h"
#include "features/workspace/WorkspaceScreen.h"
#include "support/AccessibilityWalk.h"
#include "support/WindowSystemInput.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QToolButton>

using pemu::RetailSettingsScreen;
using pemu::SettingsGroup;
using pemu::test::SettingsScene;

// Lets a test data column hold a PemuLanguage. The macro has to stand at global scope and before
// the first use of the type in a column.
Q_DECLARE_METATYPE(PemuLanguage)

class TestSettingsScreen : public QObject {
    Q_OBJECT

private:
    // Declared before m_screen, so that destruction in reverse order takes the screen first, while
    // the server and platform it uses still exist.
    std::unique_ptr<SettingsScene> m_scene;
    std::unique_ptr<RetailSettingsScreen> m_screen;

    // Shows a screen and waits until its load has ended, with or without success; null means that
    // the window or the load did not come in time. The result is still owned by m_screen and is
    // valid until the next open() or cleanup().
    RetailSettingsScreen* open(RetailSettingsInputs inputs, int width = 1100, int height = 820)
    {
        // The new screen is built before the assignment deletes the old one, so two screens exist
        // for a moment when a test opens more than one.
        m_screen = std::make_unique<RetailSettingsScreen>(std::move(inputs));
        m_screen->resize(width, height);
        m_screen->show();
        if (!QTest::qWaitForWindowExposed(m_screen.get()))
            return nullptr;
        if (!QTest::qWaitFor([&] { return !m_screen->controller()->state()._loading; }, 20000))
            return nullptr;
        return m_screen.get();
    }

    // A workspace of user 1 with the right to manage settings, on branch 1 of two.
    WorkspaceInputs workspaceInputs() const
    {
        WorkspaceInputs in;
        in.language = PemuLanguage::english;
        in.userName = QStringLiteral("Sara");
        in.companyName = QStringLiteral("Nour Pharmacy");
        in.branches = Json::parse(R"([{"id":1,"name":"Mansour"},{"id":2,"name":"Karrada"}])");
        in.activeBranchId = 1;
        in.companyId = 1;
        in.userId = 1;
        in.accessToken = m_scene->token;
        // Only the right to manage is given. The branch switch test checks that the screen ends up
        // with both managing and viewing.
        in.permissions = {QStringLiteral("settings.manage")};
        return in;
    }

    // The workspace shown with its settings section loaded; null when it does not load.
    static RetailSettingsScreen* openSettingsIn(WorkspaceScreen& workspace)
    {
        workspace.resize(1280, 760);
        workspace.show();
        workspace.selectSection(WorkspaceSection::settings);
        // Gives null when the section shows some other widget, and the callers turn that null into
        // a failed check.
        auto* screen = qobject_cast<RetailSettingsScreen*>(workspace.sectionScreen());
        if (screen == nullptr || !QTest::qWaitFor([screen] { return !screen->showsProgressOnly(); }, 20000))
            return nullptr;
        return screen;
    }

    // Keeps the order of the list, so a comparison also fixes the order in which the user sees the
    // entries.
    QStringList comboTexts(QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

private Q_SLOTS:
    // The theme belongs to the application, so once is enough for all tests. lookAtTheScreen()
    // changes it and has to put it back.
    void initTestCase() { PemuTheme::build().applyToApplication(); }
    void init() { m_scene = std::make_unique<SettingsScene>(); }
    void cleanup()
    {
        // The screen goes first, since it may still be waiting for an answer from the scene's
        // server.
        m_screen.reset();
        m_scene.reset();
    }

    void showsProgressThenTheLoadedValues()
    {
        m_screen = std::make_unique<RetailSettingsScreen>(m_scene->inputs());
        // Checked before show(), so the first thing painted is the progress and never a set of
        // empty panels.
        QVERIFY(m_screen->showsProgressOnly());
        m_screen->show();
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen->showsProgressOnly(), 20000);

        QCOMPARE(m_scene->count("GET", "/settings"), std::size_t(1));
        auto* currency = m_screen->currencyPanel();
        QVERIFY(currency->isVisible() && !m_screen->printPanel()->isVisible());
        // Two entries against the three rows below: SYP is switched off and is therefore not
        // offered as a base.
        QCOMPARE(comboTexts(currency->baseCurrencyBox()), (QStringList{"Iraqi dinar", "US dollar"}));
        QVERIFY(!currency->baseCurrencyBox()->isEnabled());
        QVERIFY(currency->lockNote()->isVisible());
        QCOMPARE(currency->rows().size(), std::size_t(3));
        auto* base = currency->rows()[0];
        QCOMPARE(base->field("customer_rate")->text(), QStringLiteral("1"));
        // The base row is locked even for a user who may edit. Its rate is 1 by definition, and
        // the switch stays on because the base cannot be turned off.
        QVERIFY(!base->field("customer_rate")->isEnabled() && !base->enabledSwitch()->isEnabled());
        QVERIFY(base->enabledSwitch()->isChecked());
        auto* usd = currency->rows()[1];
        QCOMPARE(usd->field("store_rate")->text(), QStringLiteral("1490"));
        QCOMPARE(usd->field("store_rate")->suffix(), QStringLiteral("USD"));
        QVERIFY(usd->field("store_rate")->isEnabled());
        QVERIFY(!currency->rows()[2]->enabledSwitch()->isChecked());  // SYP is off
        QVERIFY(m_screen->saveButton()->isEnabled());
        QCOMPARE(m_screen->saveButton()->text(), QStringLiteral("Save changes"));

        QCOMPARE(m_screen->groupChip(SettingsGroup::print)->accessibleName(), QStringLiteral("Invoices & printing"));
        m_screen->groupChip(SettingsGroup::print)->click();
        QVERIFY(m_screen->printPanel()->isVisible());
        QCOMPARE(m_screen->printPanel()->identityField(QStringLiteral("business_name"))->text(),
                 QStringLiteral("صيدلية الشفاء"));
        QCOMPARE(m_screen->printPanel()->footerField()->toPlainText(), QStringLiteral("شكراً لتعاملكم معنا"));
        QCOMPARE(m_screen->printPanel()->choiceBox(2)->currentText(), QStringLiteral("Template 1"));
        QVERIFY(!m_screen->printPanel()->logoNote()->isVisible());

        m_screen->groupChip(SettingsGroup::app)->click();
        // The app group has nothing to send to the server, so Save is hidden here, whereas for a
        // user without rights it is shown but disabled.
        QVERIFY(!m_screen->saveButton()->isVisible());
        // After a load the company name is the server's. Offline the same label shows the name
        // from the session, as the offline test checks.
        QCOMPARE(m_screen->appPanel()->companyValue()->text(), QStringLiteral("صيدلية الشفاء"));
        QCOMPARE(m_screen->appPanel()->userValue()->text(), QStringLiteral("Sara"));
    }

    void typedRatesAreSavedAsTypedAndTheNoticeStays()
    {
        QVERIFY(open(m_scene->inputs()));
        auto* field = m_screen->currencyPanel()->rows()[1]->field("customer_rate");
        // Selecting everything makes the keys replace the loaded 1500; otherwise they would be
        // inserted into it.
        field->selectAll();
        // The comma is kept. The field does not clean up the text, so the server receives "1,480"
        // and is the one to refuse it.
        QTest::keyClicks(field, QStringLiteral("1,480"));
        m_screen->saveButton()->click();
        // The failure of a save is said beside Save, not at the top of the list.
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->saveErrorNotice()->isVisible(), 20000);
        QVERIFY(!m_screen->errorNotice()->isVisible());
        QCOMPARE(m_screen->saveErrorNotice()->text(), m_screen->controller()->shownError()->text(m_screen->controller()->strings()));
        // Looks at the USD row alone: the typed value is quoted and the untouched 1490 is a
        // number.
        QVERIFY(m_scene->lastBody("PUT", "/settings/currencies")
                    .contains(R"("USD":{"is_enabled":true,"customer_rate":"1,480","store_rate":1490})"));
        QCOMPARE(field->text(), QStringLiteral("1,480"));  // the edit stays

        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("1480"));
        m_screen->saveButton()->click();
        // Waits for the notice and for the end of the progress, because the next lines read the
        // fields as the reload leaves them.
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->successNotice()->isVisible() && !m_screen->showsProgressOnly(), 20000);
        QVERIFY(!m_screen->errorNotice()->isVisible() && !m_screen->saveErrorNotice()->isVisible());
        QCOMPARE(m_screen->successNotice()->text(), QStringLiteral("Settings saved successfully."));
        // The server now holds the number 1480, and the field shows it without decimals, just as
        // it was typed.
        QCOMPARE(m_screen->currencyPanel()->rows()[1]->field("customer_rate")->text(), QStringLiteral("1480"));
        // This chip is already the selected one. Pressing it changes no panel but still clears the
        // notice.
        m_screen->groupChip(SettingsGroup::currency)->click();
        QVERIFY(!m_screen->successNotice()->isVisible());
    }

    // A save that fails (every PUT answered 500) on a page scrolled down to Save: the failure is
    // said where the user is, beside Save and within the view, and Save stays whole in the view;
    // nothing about it stands out of sight above the view.
    void aFailedSaveIsSaidWhereTheUserIs()
    {
        // Answers every PUT this way and not just the next one, so a request sent again would fail
        // too. For the same reason the count at the end is checked as at least one.
        m_scene->server->faults().addEvery("PUT", "/settings/currencies", pemu::devserver::Fault::failure(500));
        // At 480 high the page does not fit, which is what makes scrolling, and losing sight of a
        // notice, possible.
        QVERIFY(open(m_scene->inputs(), 1100, 480));
        m_screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
        auto* list = m_screen->findChild<QScrollArea*>(QStringLiteral("settingsList"));
        QVERIFY(list);
        QWidget* view = list->viewport();
        // isVisible() alone stays true for a widget scrolled out of sight, so the whole rectangle
        // is also mapped into the viewport. In a view 400 high, a widget 40 high at y 370 ends at
        // 410 and counts as not in view.
        const auto inView = [view](const QWidget* widget) {
            return widget->isVisible() && view->rect().contains(QRect(widget->mapTo(view, QPoint()), widget->size()));
        };
        // The scroll range is known only after the layout has run, so it is polled before its
        // maximum is used.
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QTRY_VERIFY(inView(m_screen->saveButton()));

        // The click goes through the window at the button's position, so the button has to be in
        // view first.
        pemu::testinput::clickCentre(m_screen->saveButton());
        // The error and the end of saving are awaited together, so that the geometry is checked on
        // the settled screen.
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->controller()->state()._error.has_value()
                                     && !m_screen->controller()->state()._saving, 20000);
        QTRY_VERIFY(inView(m_screen->saveErrorNotice()));
        QCOMPARE(m_screen->saveErrorNotice()->text(), m_screen->controller()->shownError()->text(m_screen->controller()->strings()));
        QVERIFY(!m_screen->saveErrorNotice()->text().isEmpty());
        // Checked after the notice has appeared, because the space the notice takes could push
        // Save out of the view.
        QVERIFY(inView(m_screen->saveButton()));
        // The notice at the top may stay hidden. What is ruled out is that it is shown above the
        // part the user sees.
        QVERIFY(!m_screen->errorNotice()->isVisible() || inView(m_screen->errorNotice()));
        QVERIFY(m_scene->count("PUT", "/settings/currencies") >= 1);

        // A tap on a chip clears it, as any notice.
        m_screen->groupChip(SettingsGroup::currency)->click();
        QVERIFY(!m_screen->saveErrorNotice()->isVisible());
    }

    // An answer without the print group: opening its chip (as the window system presses it) says
    // that these settings did not arrive, at the top of the list, and Save stays off.
    void aGroupThatDidNotArriveSaysSoWhenItsChipIsOpened()
    {
        // The cashier group is an empty object and counts as arrived, while print is absent. One
        // answer thus covers both cases.
        m_scene->server->faults().addNext(
            "GET", "/settings",
            {pemu::devserver::Fault::withBody(200, "application/json", R"({"data":{"currency":{"base_currency":"IQD"},"cashier":{}}})")});
        QVERIFY(open(m_scene->inputs()));
        m_screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
        // The currency group is selected at first and did arrive, so the gap in the print group is
        // not mentioned yet.
        QVERIFY(!m_screen->errorNotice()->isVisible());
        QVERIFY(m_screen->saveButton()->isEnabled());

        pemu::testinput::clickCentre(m_screen->groupChip(SettingsGroup::print));
        QTRY_VERIFY(m_screen->printPanel()->isVisible());
        QVERIFY(m_screen->errorNotice()->isVisible());
        QCOMPARE(m_screen->errorNotice()->text(),
                 QStringLiteral("These settings did not arrive from the server, so they cannot be saved. Press Refresh to try again."));
        QVERIFY(!m_screen->saveButton()->isEnabled());

        // Moving on to a group that arrived removes the notice and enables Save again. Both follow
        // the selected group and not the load as a whole.
        pemu::testinput::clickCentre(m_screen->groupChip(SettingsGroup::cashier));
        QTRY_VERIFY(m_screen->cashierPanel()->isVisible());
        QVERIFY(!m_screen->errorNotice()->isVisible());
        QVERIFY(m_screen->saveButton()->isEnabled());
    }

    // A company with many currencies: the rows after the first few are made over the next turns
    // of the event loop, each with its own rate, and a rate typed in the last one is saved.
    void manyCurrenciesAllGetTheirRows()
    {
        constexpr int kCount = 30;
        m_scene->routes().withSettings([](Json& currency, Json&, Json&) {
            // The size is read once, before the first push_back. It is 3, so the added codes run
            // from C103, with rates 13 and 23, to C129, with rates 39 and 49.
            for (int i = int(currency["currencies"].size()); i < kCount; ++i)
                currency["currencies"].push_back(Json{{"code", "C" + std::to_string(100 + i)},
                                                      {"is_enabled", true},
                                                      {"customer_rate", 10 + i},
                                                      {"store_rate", 20 + i}});
        });
        QVERIFY(open(m_scene->inputs()));
        auto* currency = m_screen->currencyPanel();
        QVERIFY(currency->rows().size() < std::size_t(kCount));  // the window turned before the rest
        // Rows are made while the event loop runs, and this wait is what runs it. Reading rows by
        // index up to the last one is valid only after this line.
        QTRY_COMPARE_WITH_TIMEOUT(currency->rows().size(), std::size_t(kCount), 20000);
        // Starts at 3 because the first three rows are the scene's own currencies, whose rates do
        // not follow the formula.
        for (int i = 3; i < kCount; ++i) {
            QCOMPARE(currency->rows()[i]->field("customer_rate")->text(), QString::number(10 + i));
            QCOMPARE(currency->rows()[i]->field("store_rate")->suffix(), QStringLiteral("C%1").arg(100 + i));
        }
        // Taken only after all rows exist; any earlier, back() would be some row in the middle of
        // the list.
        auto* last = currency->rows().back()->field("store_rate");
        last->selectAll();
        QTest::keyClicks(last, QStringLiteral("77"));
        m_screen->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->successNotice()->isVisible(), 20000);
        // The last row was made late and still sends both kinds of value: the untouched 39 as a
        // number and the typed 77 as a string.
        QVERIFY(m_scene->lastBody("PUT", "/settings/currencies").contains(R"("C129":{"is_enabled":true,"customer_rate":39,"store_rate":"77"})"));
    }

    // A wheel turn over the print choices while scrolling the page changes none of them, so a
    // later Save cannot send a template nobody chose.
    void theWheelScrollsThePageOverTheChoices()
    {
        QVERIFY(open(m_scene->inputs(), 1100));
        // Made low after opening, so that the print panel is taller than the window and the wheel
        // has a page to scroll.
        m_screen->resize(1100, 420);
        m_screen->groupChip(SettingsGroup::print)->click();
        QTRY_VERIFY(m_screen->printPanel()->isVisible());
        m_screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
        for (int index = 0; index < 4; ++index) {
            QComboBox* box = m_screen->printPanel()->choiceBox(index);
            // A plain QComboBox takes the wheel and moves to another entry, which is the change
            // this loop looks for in each of the four boxes.
            const QString shown = box->currentText();
            pemu::testinput::wheelOver(box);
            QCOMPARE(box->currentText(), shown);
            // The wheel must not give the box focus either, or the next arrow key would change the
            // choice.
            QVERIFY(!box->hasFocus());
        }
        // _print is the record being edited and _data holds the answer as loaded. Their being
        // equal shows that no edit was made, even one the boxes do not display.
        QCOMPARE(m_screen->controller()->state()._print, m_screen->controller()->state()._data["print"]);
    }

    void pullingTheListDownOrRefreshLoadsAgain()
    {
        QVERIFY(open(m_scene->inputs()));
        QWidget* list = m_screen->findChild<QScrollArea*>(QStringLiteral("settingsList"))->viewport();
        // Sends one wheel notch upwards, an angle of 120, straight to the viewport. sendEvent()
        // delivers it before returning, so the request count can be checked right after a turn.
        const auto wheelUp = [&] {
            QWheelEvent wheel(QPointF(50, 50), list->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(list, &wheel);
        };
        wheelUp();
        wheelUp();
        QCOMPARE(m_scene->count("GET", "/settings"), std::size_t(1));  // a little is not a pull
        // The list is already at its top, so the turns add up to a pull. Two of them are too few
        // and the third starts the load.
        wheelUp();
        QTRY_COMPARE_WITH_TIMEOUT(m_scene->count("GET", "/settings"), std::size_t(2), 20000);
        // The load must have ended before Refresh is pressed, so that the third GET can be told
        // apart from the second.
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen->showsProgressOnly(), 20000);
        QVERIFY(m_screen->refreshButton()->isEnabled());
        m_screen->refreshButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_scene->count("GET", "/settings"), std::size_t(3), 20000);
    }

    void viewOnlyUsersSeeEveryValueWithEditingDisabled()
    {
        QVERIFY(open(m_scene->inputs(false, true, false)));
        QVERIFY(!m_screen->saveButton()->isEnabled());
        QVERIFY(!m_screen->currencyPanel()->rows()[1]->field("customer_rate")->isEnabled());
        // A disabled field still shows its loaded value: the missing right takes away editing, not
        // reading.
        QCOMPARE(m_screen->currencyPanel()->rows()[1]->field("customer_rate")->text(), QStringLiteral("1500"));
        QVERIFY(!m_screen->currencyPanel()->rows()[1]->enabledSwitch()->isEnabled());
        m_screen->groupChip(SettingsGroup::cashier)->click();
        QVERIFY(m_screen->cashierPanel()->policyRow(0)->toggle()->isChecked());
        QVERIFY(!m_screen->cashierPanel()->policyRow(0)->toggle()->isEnabled());
        m_screen->groupChip(SettingsGroup::print)->click();
        auto* print = m_screen->printPanel();
        QVERIFY(!print->identityField(QStringLiteral("business_phone"))->isEnabled());
        QCOMPARE(print->identityField(QStringLiteral("business_phone"))->text(), QStringLiteral("07700000001"));
        QVERIFY(!print->footerField()->isEnabled());
        QVERIFY(!print->choiceBox(0)->isEnabled());
        m_screen->groupChip(SettingsGroup::app)->click();
        // The language and the quick unlock belong to the app and the device, not to the company's
        // settings, so the missing right does not disable them.
        QVERIFY(m_screen->appPanel()->languageBox()->isEnabled());
        QVERIFY(m_screen->appPanel()->quickUnlockRow()->toggle()->isEnabled());
    }

    void offlineShowsTheEmptyPanelsAndKeepsTheAppPreferences()
    {
        // Both rights are given, so the connection is the only possible reason for the notice.
        QVERIFY(open(m_scene->inputs(true, true, true)));
        QCOMPARE(m_scene->count("GET", "/settings"), std::size_t(0));
        QVERIFY(m_screen->errorNotice()->isVisible());
        QCOMPARE(m_screen->errorNotice()->text(), QStringLiteral("Company settings need an internet connection."));
        QVERIFY(!m_screen->saveButton()->isEnabled());
        auto* currency = m_screen->currencyPanel();
        // With no record loaded the box still offers one entry, Iraqi dinar, and the base counts
        // as locked because nothing said it may change.
        QCOMPARE(comboTexts(currency->baseCurrencyBox()), QStringList{"Iraqi dinar"});
        QVERIFY(currency->lockNote()->isVisible());
        QVERIFY(currency->rows().empty());
        m_screen->groupChip(SettingsGroup::print)->click();
        QVERIFY(!m_screen->errorNotice()->isVisible());  // a chip clears it
        QCOMPARE(m_screen->printPanel()->identityField(QStringLiteral("business_name"))->text(), QString());
        // The record is empty, so the choice boxes fall back to a default entry instead of
        // standing blank.
        QCOMPARE(m_screen->printPanel()->choiceBox(0)->currentText(), QStringLiteral("Thermal"));
        QCOMPARE(m_screen->printPanel()->choiceBox(1)->currentText(), QStringLiteral("Ask whether to print"));

        m_screen->groupChip(SettingsGroup::app)->click();
        auto* quickUnlock = m_screen->appPanel()->quickUnlockRow()->toggle();
        // The flag is read from the store by a task, so the switch is given time to settle before
        // it is clicked.
        QTRY_VERIFY(!quickUnlock->isChecked());
        quickUnlock->click();
        // Waits for the state, which turns true only once the store has taken the flag. The switch
        // is compared with it afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->controller()->state()._quickUnlockOn, 10000);
        QVERIFY(quickUnlock->isChecked());
        QCOMPARE(m_screen->appPanel()->companyValue()->text(), QStringLiteral("Session company"));

        QComboBox* language = m_screen->appPanel()->languageBox();
        QCOMPARE(comboTexts(language), (QStringList{"العربية", "English", "کوردی"}));
        QCOMPARE(language->currentText(), QStringLiteral("English"));
        language->setCurrentIndex(0);
        // setCurrentIndex() from code does not send activated(), which Qt keeps for a choice made
        // by the user, so the test sends it itself.
        Q_EMIT language->activated(0);
        QCOMPARE(m_scene->languagesChosen, QList<PemuLanguage>{PemuLanguage::arabic});
    }

    void aNewLanguageKeepsTypedTextAndTurnsTheLayout()
    {
        QVERIFY(open(m_scene->inputs()));
        auto* field = m_screen->currencyPanel()->rows()[1]->field("store_rate");
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("1495"));
        // Changes the language of the living screen. Its widgets are given new texts in place,
        // which is why text that is typed but not saved can survive.
        pemu::applyLanguageToTree(m_screen.get(), PemuLanguage::arabic);
        QCOMPARE(m_screen->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(m_screen->saveButton()->text(), QStringLiteral("حفظ التغييرات"));
        // The entries of the box are translated again, in the same order and with the same count.
        QCOMPARE(comboTexts(m_screen->currencyPanel()->baseCurrencyBox()),
                 (QStringList{"الدينار العراقي", "الدولار الأمريكي"}));
        QCOMPARE(m_screen->currencyPanel()->rows()[1]->field("store_rate")->text(), QStringLiteral("1495"));
        // A language change needs only the values already held. Loading again would also have
        // wiped the typed 1495.
        QCOMPARE(m_scene->count("GET", "/settings"), std::size_t(1));  // nothing loaded again
    }

    void everyControlHasAName_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("arabic") << PemuLanguage::arabic;
        QTest::newRow("english") << PemuLanguage::english;
        QTest::newRow("kurdish") << PemuLanguage::kurdish;
    }
    void everyControlHasAName()
    {
        QFETCH(PemuLanguage, language);
        // A copy is changed here, since the scene's default inputs do not carry the language of
        // this row.
        RetailSettingsInputs inputs = m_scene->inputs();
        inputs.language = language;
        QVERIFY(open(inputs));
        for (SettingsGroup group : pemu::kSettingsGroups) {
            // Each group is opened before the walk, so that its panel is checked in the state in
            // which a user meets it.
            m_screen->groupChip(group)->click();
            const QStringList unnamed = pemu::test::unnamedControls(m_screen.get());
            // The message names the group and lists all its unnamed controls, so one run shows
            // everything that has to be named.
            QVERIFY2(unnamed.isEmpty(), qPrintable(pemu::settingsGroupText(group) + QStringLiteral(": ") +
                                                   unnamed.join(QStringLiteral("; "))));
        }
    }

    void theWorkspaceKeepsTheScreenAcrossABranchSwitch()
    {
        WorkspaceScreen workspace(workspaceInputs());
        RetailSettingsScreen* screen = openSettingsIn(workspace);
        QVERIFY(screen);
        // Becomes null if the screen is deleted, so the comparison below cannot succeed by
        // matching the address of a screen that no longer exists.
        const QPointer<RetailSettingsScreen> kept = screen;
        auto* field = screen->currencyPanel()->rows()[1]->field("customer_rate");
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("1520"));

        WorkspaceInputs switched = workspace.inputs();
        switched.activeBranchId = 2;
        workspace.setInputs(switched);
        // deleteLater() takes effect only when its event is handled. Forcing it now makes sure
        // that a replaced screen would really be gone before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(workspace.sectionScreen(), kept.data());
        // The rate was typed but not saved, so a rebuilt or reloaded screen would show the
        // server's value here instead.
        QCOMPARE(field->text(), QStringLiteral("1520"));
        QCOMPARE(m_scene->count("GET", "/settings"), std::size_t(1));
        // The new inputs passed through the workspace to the controller, and the rights must come
        // out of that unchanged.
        QVERIFY(screen->controller()->inputs().canManage && screen->controller()->inputs().canView);
    }

    // Save pressed by keyboard, in the workspace: while it saves and the settings load again the
    // focus goes nowhere else (the side bar's Home would take the next Return out of the
    // section), and afterwards it is on Save, whose next Return saves again. Also when the
    // server refuses the save.
    void saveByKeyboardKeepsTheFocusOnSave_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("saved") << false;
        QTest::newRow("refused") << true;
    }
    void saveByKeyboardKeepsTheFocusOnSave()
    {
        QFETCH(bool, refused);
        if (refused)
            m_scene->server->faults().addEvery("PUT", "/settings/currencies", pemu::devserver::Fault::failure(422));
        WorkspaceScreen workspace(workspaceInputs());
        RetailSettingsScreen* screen = openSettingsIn(workspace);
        QVERIFY(screen);
        workspace.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&workspace));
        // The window handle exists only after the workspace has been shown. Keys are sent to the
        // window, so Qt itself decides which widget receives them, as with a real keyboard.
        QWindow* window = workspace.windowHandle();

        // On to Save with Tab, through the side bar, the top bar and the settings.
        QWidget* save = screen->saveButton();
        // The limit ends the loop if Tab never reaches Save; the comparison after it then fails
        // instead of the test hanging.
        for (int tabs = 0; tabs < 120 && QApplication::focusWidget() != save; ++tabs)
            pemu::testinput::key(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), save);

        // The notice of the first save may still be there during the second, so the notice alone
        // proves nothing. The request count shows that the new save has reached the server, and
        // the two flags show that the save and its reload are over.
        const auto done = [&](std::size_t saves) {
            const auto& state = screen->controller()->state();
            return m_scene->count("PUT", "/settings/currencies") >= saves && !state._saving && !state._loading
                   && (refused ? state._error.has_value() : state._success.has_value());
        };
        pemu::testinput::key(window, Qt::Key_Return, QStringLiteral("\r"));
        QTRY_VERIFY_WITH_TIMEOUT(done(1), 20000);
        // Polled, because Save can take the focus only once it is enabled again, which may come
        // slightly after the state has settled.
        QTRY_COMPARE(QApplication::focusWidget(), save);
        QCOMPARE(workspace.section(), WorkspaceSection::settings);
        QVERIFY(save->isEnabled());

        // Counted now rather than taken to be 1, so the second wait asks for one more save than
        // there were, whatever the first press caused.
        const std::size_t before = m_scene->count("PUT", "/settings/currencies");
        // No Tab in between: this Return saves only if the focus really works on Save and does not
        // merely look right.
        pemu::testinput::key(window, Qt::Key_Return, QStringLiteral("\r"));
        QTRY_VERIFY_WITH_TIMEOUT(done(before + 1), 20000);
        QTRY_COMPARE(QApplication::focusWidget(), save);
        QCOMPARE(workspace.section(), WorkspaceSection::settings);
    }

    // Save pressed by keyboard with the server slow, and the focus moved on (Shift+Tab) while it
    // saves: the user has gone elsewhere, so once the settings have loaded again the focus is
    // still where the user put it, not back on Save.
    void focusMovedWhileSavingStaysWhereTheUserPutIt()
    {
        using namespace std::chrono_literals;
        // Two seconds leave time to move the focus while the save is still waiting for its answer.
        m_scene->server->faults().addNext("PUT", "/settings/currencies", {pemu::devserver::Fault::delayed(2000ms)});
        WorkspaceScreen workspace(workspaceInputs());
        RetailSettingsScreen* screen = openSettingsIn(workspace);
        QVERIFY(screen);
        workspace.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&workspace));
        QWindow* window = workspace.windowHandle();
        QWidget* save = screen->saveButton();
        for (int tabs = 0; tabs < 120 && QApplication::focusWidget() != save; ++tabs)
            pemu::testinput::key(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), save);

        pemu::testinput::key(window, Qt::Key_Return, QStringLiteral("\r"));
        // The key is handled before the call returns, so the save has begun by now and the focus
        // is moved during it.
        QVERIFY(screen->controller()->state()._saving);
        pemu::testinput::backtab(window);
        QWidget* chosen = QApplication::focusWidget();
        // The focus must have landed on a real control. The screen itself does not count as a
        // place the user chose.
        QVERIFY(chosen && chosen != save && chosen != screen);
        // Guards the test's own premise: if the save had already ended, the checks below would
        // pass without having tried anything.
        QVERIFY2(screen->controller()->state()._saving, "the focus moved after the save had ended");

        // Exact counts: one PUT, and two GETs, the first from opening the section and the second
        // from the reload after the save.
        QTRY_VERIFY_WITH_TIMEOUT(m_scene->count("PUT", "/settings/currencies") == 1
                                     && m_scene->count("GET", "/settings") == 2 && !screen->controller()->state()._saving
                                     && !screen->controller()->state()._loading,
                                 20000);
        QVERIFY(screen->controller()->state()._success.has_value());
        // Save could have taken the focus at this point, so the next check shows that it was left
        // alone and not merely unable to take it.
        QVERIFY(save->isEnabled() && save->isVisible());
        QCOMPARE(QApplication::focusWidget(), chosen);
        QCOMPARE(workspace.section(), WorkspaceSection::settings);
    }

    // Not a check: PEMU_SETTINGS_SHOTS=<folder> saves each panel as PNGs, in Arabic and English,
    // wide and narrow, to be looked at.
    void lookAtTheScreen()
    {
        const QString folder = qEnvironmentVariable("PEMU_SETTINGS_SHOTS");
        if (folder.isEmpty())
            QSKIP("set PEMU_SETTINGS_SHOTS to a folder to save the pictures");
        // Creates missing parent folders as well, and does nothing when the folder is already
        // there.
        QDir().mkpath(folder);
        pemu::AppFonts::registerFrom(qEnvironmentVariable("PEMU_TEST_DATA"));
        m_scene->routes().withSettings([](Json&, Json&, Json& print) { print["business_logo_url"] = "cdn.example/l.png"; });
        for (PemuLanguage language : {PemuLanguage::arabic, PemuLanguage::english}) {
            (language == PemuLanguage::english ? PemuTheme::build() : PemuTheme::light()).applyToApplication();
            for (int width : {1200, 420}) {
                RetailSettingsInputs inputs = m_scene->inputs();
                inputs.language = language;
                // Each combination gets a new screen, so no selected group or size carries over
                // from the previous pictures.
                QVERIFY(open(inputs, width));
                // Gives 1200 by 900 for the wide pictures and 420 by 1400 for the narrow ones,
                // where the controls need more height.
                m_screen->resize(width, width > 600 ? 900 : 1400);
                for (SettingsGroup group : pemu::kSettingsGroups) {
                    m_screen->groupChip(group)->click();
                    // Lets the event loop lay out the panel that was just opened before it is
                    // grabbed.
                    QTest::qWait(50);
                    // section('.', 1) drops everything up to the first dot, so a text "a.b" adds
                    // "b". The name joins language, width and group, which keeps the pictures of
                    // one run from overwriting each other.
                    const QString name = pemu::localeCode(language) + QLatin1Char('_') + QString::number(width) +
                                         QLatin1Char('_') + pemu::settingsGroupText(group).section('.', 1);
                    QVERIFY(m_screen->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
                }
            }
        }
        // The loop changed the application's theme, which any test run after this one would
        // otherwise inherit.
        PemuTheme::build().applyToApplication();
    }
};

// A second main(), so each of the two test files is built as a program of its own.
QTEST_MAIN(TestSettingsScreen)
#include "tst_settingsscreen.moc"
