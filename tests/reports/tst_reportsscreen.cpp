// The reports screen as a user meets it: the frame's parts by permission and width, the
// enabled states, accessible names in every language, and the printouts it hands the print
// service (looked at with pdftotext and rendered).
#include "ReportsTestScene.h"

#include "core/util/DetachedTask.h"
#include "core/widgets/AccessibleControls.h"
#include "core/widgets/SnackBar.h"
#include "features/reports/ReportPrintout.h"
#include "features/reports/widgets/ReportFilterBar.h"
#include "features/reports/widgets/RetailReportsScreen.h"
#include "support/AccessibilityWalk.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"
#include "support/PdfInspection.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using pemu::devserver::Fault;
using pemu::reports::RetailReportsScreen;
using pemu::test::awaitTask;
using pemu::test::ReportsScene;

namespace {

// Collects the text of the labels that are not hidden inside root. isVisibleTo(root) judges
// visibility relative to root, so a label in a hidden panel is left out. Only QLabel text is
// gathered, not button captions or view cells, and contains() on the result compares whole
// strings, not parts of them.
QStringList visibleTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root))
            texts << label->text();
    }
    return texts;
}

// Returns the first button with exactly this accessible name that is not hidden inside root. A
// hidden button and a missing one both give nullptr, so a negated call proves only that the user
// cannot see it. Callers that dereference the result rely on the button being shown.
QAbstractButton* buttonNamed(QWidget* root, const QString& name)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == name && button->isVisibleTo(root))
            return button;
    }
    return nullptr;
}

}  // namespace

class TestReportsScreen : public QObject {
    Q_OBJECT

private:
    // Rebuilt for each test run, so no request log or queued fault carries over into the next one.
    std::unique_ptr<ReportsScene> m_scene;
    std::unique_ptr<pemu::test::FakePlatform> m_platform;

    // The date is passed in as a function, so the default period does not move with the real
    // clock. The screen comes back while its first load may still be running, so tests wait for
    // settled() before reading rows. Callers keep it in a local, which destroys it before
    // cleanup() takes the scene away.
    std::unique_ptr<RetailReportsScreen> shown(const RetailReportsInputs& inputs, int width = 1100)
    {
        auto screen = std::make_unique<RetailReportsScreen>(inputs, nullptr, [] { return ReportsScene::today(); });
        screen->resize(width, 900);
        screen->show();
        return screen;
    }

    // Says only that no load is running, not that the last one succeeded.
    static bool settled(RetailReportsScreen& screen) { return !screen.controller()->loading(); }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row.
    void init()
    {
        m_scene = std::make_unique<ReportsScene>();
        m_platform = std::make_unique<pemu::test::FakePlatform>();
    }
    // Runs after a failed check too, since a failing QVERIFY returns from the test first. The
    // teardown reverses the order of init().
    void cleanup()
    {
        m_platform.reset();
        m_scene.reset();
    }

    void withoutAnyKindOnlyThePermissionTextShows()
    {
        auto screen = shown(m_scene->inputs(false));
        QVERIFY(visibleTexts(screen.get()).contains("You do not have permission to view reports."));
        QVERIFY(!buttonNamed(screen.get(), "Print report"));
        // An empty request log shows that the screen asked the server for nothing, rather than
        // merely hiding an answer.
        QCOMPARE(m_scene->server->log().size(), std::size_t(0));
    }

    void oneKindHidesTheSelector()
    {
        // Starts from no permissions and grants a single one, so only the inventory report can be
        // chosen.
        RetailReportsInputs in = m_scene->inputs(false);
        in.canViewInventory = true;
        auto screen = shown(in);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 20000);
        QVERIFY(!buttonNamed(screen.get(), "Stock & expiry"));
        QVERIFY(!buttonNamed(screen.get(), "Today"));  // inventory has no period controls
        QVERIFY(visibleTexts(screen.get()).contains("Item status"));
        // Polled on its own because the summary may appear after the loading flag has dropped.
        QTRY_VERIFY(visibleTexts(screen.get()).contains("Report summary"));
    }

    void widthDecidesTheCompactLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        // The two rows sit on either side of the limit: 719 is still compact, 720 is already wide.
        QTest::newRow("719") << 719 << true;
        QTest::newRow("720") << 720 << false;
    }

    void widthDecidesTheCompactLayout()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        auto screen = shown(m_scene->inputs(), width);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 20000);
        QTRY_COMPARE(screen->isCompact(), compact);
        // findChild also returns hidden widgets, so both views are expected to exist in either
        // layout and only their visibility differs.
        auto* table = screen->findChild<QTableView*>("reportTable");
        auto* list = screen->findChild<QListView*>("reportRows");
        QCOMPARE(table->isVisibleTo(screen.get()), !compact);
        QCOMPARE(list->isVisibleTo(screen.get()), compact);
        QCOMPARE((compact ? list->model() : table->model())->rowCount(), 5);
        // buttonNamed() would skip a hidden button, but here the compact layout must have the
        // print button and hide it. The search therefore ignores visibility, which is compared
        // afterwards.
        QPushButton* printButton = nullptr;
        for (QPushButton* button : screen->findChildren<QPushButton*>()) {
            if (button->accessibleName() == "Print report")
                printButton = button;
        }
        QVERIFY(printButton);
        QCOMPARE(printButton->isVisibleTo(screen.get()), !compact);
    }

    void controlsFollowTheState()
    {
        // Must come before the first accessibility query, because Qt keeps the interface it first
        // creates for a widget.
        pemu::installAccessibleControls();  // the app's own reading of the tabs (the theme installs it)
        auto screen = shown(m_scene->inputs());
        QAbstractButton* previous = buttonNamed(screen.get(), "Previous");
        QAbstractButton* next = buttonNamed(screen.get(), "Next");
        QAbstractButton* refresh = buttonNamed(screen.get(), "Refresh");
        QVERIFY(previous && next && refresh);
        // Checked before the event loop gets a chance to finish the first load, so no wait may be
        // put ahead of it.
        QVERIFY(!refresh->isEnabled());  // loading
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 20000);
        QVERIFY(refresh->isEnabled());
        QVERIFY(!previous->isEnabled());
        QVERIFY(!next->isEnabled());  // page 1 of 1
        QVERIFY(buttonNamed(screen.get(), "Print report")->isEnabled());
        // The tab shown stays enabled and says that it is the one selected.
        QAbstractButton* shownTab = buttonNamed(screen.get(), "Sales");
        QVERIFY(shownTab->isEnabled());
        QCOMPARE(QAccessible::queryAccessibleInterface(shownTab)->role(), QAccessible::PageTab);
        QVERIFY(QAccessible::queryAccessibleInterface(shownTab)->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(buttonNamed(screen.get(), "Purchases"))->state().selected);
        QVERIFY(visibleTexts(screen.get()).contains("Page 1 of 1 • 5 results"));
        QTRY_VERIFY(visibleTexts(screen.get()).contains("Gross sales"));

        // A search without results: the empty state, nothing to print.
        auto* bar = screen->findChild<pemu::reports::ReportFilterBar*>();
        bar->searchField()->setText("no-such-invoice");
        QTest::keyClick(bar->searchField(), Qt::Key_Return);
        // Both conditions are needed: the screen could look settled before the search starts, with
        // the five old rows still in place.
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen) && screen->controller()->page().rows.empty(), 20000);
        QVERIFY(visibleTexts(screen.get()).contains("No results match these filters."));
        QVERIFY(!buttonNamed(screen.get(), "Print report")->isEnabled());

        // The totals check shows in the banner with Retry.
        bar->totalFromField()->setFocus();
        QTest::keyClicks(bar->totalFromField(), "100");
        QTest::keyClicks(bar->totalToField(), "5a0");  // the number field takes no letter
        QCOMPARE(bar->totalToField()->text(), "50");
        // The bounds are now 100 and 50, so applying them must raise the error instead of showing
        // a result.
        bar->applyButton()->click();
        QTRY_VERIFY(visibleTexts(screen.get()).contains("The minimum total exceeds the maximum."));
        QVERIFY(buttonNamed(screen.get(), "Retry")->isEnabled());
    }

    void everyControlHasAName()
    {
        for (PemuLanguage language : {PemuLanguage::english, PemuLanguage::arabic, PemuLanguage::kurdish}) {
            RetailReportsInputs in = m_scene->inputs();
            in.language = language;
            // One width on each side of the 720 limit, so every language is walked in both the
            // wide and the compact layout.
            for (int width : {1100, 600}) {
                auto screen = shown(in, width);
                QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 20000);
                const QStringList unnamed = pemu::test::unnamedControls(screen.get());
                QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
            }
        }
    }

    void aNewLanguageKeepsTheTypedSearch()
    {
        auto screen = shown(m_scene->inputs());
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 20000);
        // The same bar pointer is used before and after setInputs(), so the screen must translate
        // its widgets in place and not rebuild them. The text was typed without Return and lives
        // only in the field.
        auto* bar = screen->findChild<pemu::reports::ReportFilterBar*>();
        QTest::keyClicks(bar->searchField(), "typed");
        RetailReportsInputs in = m_scene->inputs();
        in.language = PemuLanguage::arabic;
        screen->setInputs(in);
        QCOMPARE(bar->searchField()->text(), "typed");
        QCOMPARE(screen->layoutDirection(), Qt::RightToLeft);
        QVERIFY(buttonNamed(screen.get(), QString::fromUtf8("طباعة التقرير")));
    }

    void printsThePageOnScreenWithTheQueryThatMadeIt()
    {
        auto screen = shown(m_scene->inputs());
        // The first load has to finish before the fault is queued. Otherwise it could take the
        // failure itself and leave no page to print.
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 20000);
        // A later period whose load fails leaves the December page on screen: that is printed.
        m_scene->server->faults().addNext("GET", "/sales", {Fault::failure(422, std::nullopt, "Nope")});
        awaitTask(screen->controller()->pickDate(true, QDate(2026, 12, 10)));
        QVERIFY(screen->controller()->error());
        awaitTask(screen->printReport());
        QCOMPARE(m_platform->printing->jobs().size(), 1);
        const auto& job = m_platform->printing->jobs().first();
        // The name carries the period of the page that loaded, 1 to 17 December, not the 10
        // December picked afterwards.
        QCOMPARE(job.name, "pemu-sales-report-2026-12-01-2026-12-17.pdf");
        const QString text = pemu::test::pdfText(job.pdf);
        QVERIFY2(text.contains("Sales report"), qPrintable(text));
        QVERIFY(text.contains("01/12/2026 — 17/12/2026"));
        QVERIFY(text.contains("Page: 1 / 1"));
        QVERIFY(text.contains("Currency summary"));
        QVERIFY(text.contains("Branch: Main"));
        QVERIFY(text.contains("#S-1-1005"));
        QVERIFY(text.contains("The detail table contains this page only"));
    }

    void aFailingPrintIsToldAndChangesNothing()
    {
        auto screen = shown(m_scene->inputs());
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 20000);
        m_platform->printing->setFailure("no printer");
        // A copy, not a reference, so the comparison below would notice if printing changed the
        // controller's page.
        const pemu::reports::ReportPage before = screen->controller()->page();
        awaitTask(screen->printReport());
        QVERIFY(pemu::SnackBar::current());
        QCOMPARE(pemu::SnackBar::current()->text(), "Could not print the report.");
        QCOMPARE(screen->controller()->page().rows, before.rows);
        // A failed print is told in the snack bar alone; the controller's error belongs to loading
        // and must stay unset.
        QVERIFY(!screen->controller()->error());
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestReportsScreen)
#include "tst_reportsscreen.moc"
