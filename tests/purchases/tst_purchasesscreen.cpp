/*
 * Drives the retail purchases screen, its details page, the composer and the OCR review dialog as
 * real widgets, against a test server and platform doubles held by a scene. The scene is rebuilt
 * for each test, open() puts a screen over its inputs, and the screen must be destroyed before the
 * scene. Loading runs asynchronously, so tests wait for the controller to settle before they read
 * the list. Coroutines that last as long as a page or dialog are wrapped in a done flag, which is
 * awaited after the page or dialog has been closed. The last slot only saves pictures and is
 * skipped unless its environment variable is set.
 */
#include "core/theme/AppAssets.h"
#include "core/theme/AppFonts.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/PemuFilterPanel.h"
#include "core/widgets/SnackBar.h"

#include <QSignalSpy>
#include "features/purchases/PurchaseListRules.h"
#include "features/purchases/widgets/ComposerParts.h"
#include "features/purchases/widgets/OcrReviewDialog.h"
#include "features/purchases/widgets/PurchaseComposer.h"
#include "features/purchases/widgets/PurchaseDetailsPage.h"
#include "features/purchases/widgets/PurchaseListParts.h"
#include "features/purchases/widgets/RetailPurchasesScreen.h"

#include "PurchasesTestScene.h"
#include "support/AccessibilityWalk.h"
#include "support/PdfInspection.h"
#include "support/WindowSystemInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using pemu::RetailPurchasesScreen;
using namespace std::chrono_literals;
using pemu::devserver::Fault;
using pemu::test::PurchasesScene;

namespace {

// Imitates a pick by the user. QComboBox emits activated only for user interaction, so
// setCurrentIndex alone would not reach handlers connected to it. The index is set first, so a
// handler that reads the box sees the new value. A value the box does not hold fails the test and
// leaves the selection as it was.
void choose(pemu::composer::ComposerChoice* choice, const QString& value)
{
    const int at = choice->box()->findData(value);
    QVERIFY(at >= 0);
    choice->box()->setCurrentIndex(at);
    Q_EMIT choice->box()->activated(at);
}

// Empty while no snack bar is up, so it can be polled by QTRY_COMPARE before the message has
// appeared.
QString snackText()
{
    return pemu::SnackBar::current() ? pemu::SnackBar::current()->text() : QString();
}

// A snapshot of the list requests the server has recorded so far. Tests take it again after an
// action: one more entry means one more request, and back() is read as the newest.
std::vector<std::string> listQueries(PurchasesScene& scene)
{
    std::vector<std::string> queries;
    for (const auto& request : scene.server->requests("GET", "/purchases"))
        queries.push_back(request.query);
    return queries;
}

// The label among the widget's children that reads `plain` (marks and isolates aside).
QLabel* labelReading(QWidget* root, const QString& plain)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (pemu::bidi::withoutMarks(label->text()) == plain)
            return label;
    }
    // Callers must check for null before they use the label.
    return nullptr;
}

// The first and last columns of the label's rendering that hold ink (dark pixels).
std::pair<int, int> inkColumns(QLabel* label)
{
    const QImage image = label->grab().toImage();
    // Both stay -1 when the label shows no ink, which the caller tests before it looks at the
    // edges.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // The alpha test matters because a fully transparent pixel can have a grey value of 0
            // and would otherwise count as dark.
            if (qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 128) {
                // first is set once, while last moves on with each inked column: ink in columns 5,
                // 6 and 9 gives {5, 9}. One dark pixel settles a column, so the scan down it stops
                // there.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

}  // namespace

// Lets the language be a test data column, whose values are stored in QVariant.
Q_DECLARE_METATYPE(PemuLanguage)

class TestPurchasesScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<PurchasesScene> m_scene;
    // Declared after the scene, so that implicit destruction also takes the screen first.
    std::unique_ptr<RetailPurchasesScreen> m_screen;

    // Shows a new screen in place of the one before. The reference is good until the next open()
    // or the cleanup. Both timings are an hour, far longer than a test runs.
    RetailPurchasesScreen& open(RetailPurchasesInputs inputs, int width = 1100)
    {
        m_screen = std::make_unique<RetailPurchasesScreen>(inputs, pemu::RetailPurchasesTimings{1h, 1h}, pemu::Clock::system());
        m_screen->resize(width, 800);
        m_screen->show();
        return *m_screen;
    }

private Q_SLOTS:
    // The folder is a static setting, so it is set once, before the first screen is built.
    void initTestCase() { pemu::AppAssets::setDataFolder(qEnvironmentVariable("PEMU_TEST_DATA")); }
    void init() { m_scene = std::make_unique<PurchasesScene>(); }
    // Runs after a failed test too. The display duration is static and one test raises it to two
    // minutes, so it is put back here, where an early return cannot skip it.
    void cleanup()
    {
        pemu::SnackBar::setDisplayDuration(std::chrono::seconds(4));
        // The screen was built from the scene's inputs and its controller talks to the scene's
        // server, so the scene has to outlive it.
        m_screen.reset();
        m_scene.reset();
    }

    // Search works on the rows already loaded: the model is checked right after setText, with no
    // wait for the server. The count line follows the rows left on screen, and the search counts
    // as one filter on the badge.
    void listSearchAndCountLine()
    {
        RetailPurchasesScreen& screen = open(m_scene->inputs());
        QTRY_VERIFY(pemu::test::settled(*screen.controller()));
        QCOMPARE(screen.listView()->model()->rowCount(), 40);
        QCOMPARE(screen.countLabel()->text(), QStringLiteral("40 / … invoices loaded"));
        QVERIFY(screen.loadMoreButton()->isVisible());
        QVERIFY(!screen.filterPanel()->isExpanded());  // no filter in force
        QCOMPARE(screen.filterPanel()->badgeText(), QString());

        const QModelIndex first = screen.listView()->model()->index(0, 0);
        // Taken from the server's own data, so the search is sure to have a hit. Other rows may
        // contain the same digits, hence at least one row below and not exactly one.
        const QString id = QString::number(m_scene->purchaseRoutes().withPurchases(
            [](pemu::devserver::PurchaseData& data) { return data.list(1, {}).front()->value("id", 0LL); }));
        screen.searchEdit()->setText(id);
        QVERIFY(screen.listView()->model()->rowCount() >= 1);
        QVERIFY(screen.listView()->model()->index(0, 0).data(pemu::PurchaseListModel::SubtitleRole).toString().contains(id));
        QCOMPARE(screen.filterPanel()->badgeText(), QStringLiteral("1"));
        screen.searchEdit()->setText(QStringLiteral("no supplier has this"));
        QCOMPARE(screen.listView()->model()->rowCount(), 0);
        QCOMPARE(screen.countLabel()->text(), QStringLiteral("0 / … invoices loaded"));
        Q_UNUSED(first);
    }

    // Load more continues the list on screen; filters edited since wait for Apply.
    void loadMoreKeepsTheAppliedFilters()
    {
        RetailPurchasesScreen& screen = open(m_scene->inputs());
        QTRY_VERIFY(pemu::test::settled(*screen.controller()));
        // The choice narrows the rows on screen at once, before the server is asked, so fewer than
        // the 40 loaded rows remain.
        choose(screen.paymentStatusChoice(), QStringLiteral("unpaid"));
        QVERIFY(screen.listView()->model()->rowCount() < 40);
        screen.loadMoreButton()->click();
        QTRY_VERIFY(pemu::test::settled(*screen.controller()) && screen.controller()->state()._currentPage == 2);
        std::vector<std::string> queries = listQueries(*m_scene);
        // The unpaid choice is on screen but not in this query, because page 2 has to continue the
        // list that page 1 began. Mixing filters between pages would skip or repeat invoices.
        QCOMPARE(queries.back(), std::string("branch_id=1&page=2&per_page=40"));

        screen.applyButton()->click();
        // Waits for the new request to be recorded and then for the controller to settle, so that
        // the checks below read the reloaded list and not the old one.
        QTRY_VERIFY(listQueries(*m_scene).size() == queries.size() + 1);
        QTRY_VERIFY(pemu::test::settled(*screen.controller()));
        QCOMPARE(listQueries(*m_scene).back(), std::string("branch_id=1&page=1&per_page=40&payment_status=unpaid"));
        // As many rows on screen as purchases loaded: the server's filter and the one on screen
        // agree, so nothing that was fetched is hidden.
        const int rows = screen.listView()->model()->rowCount();
        QCOMPARE(rows, int(screen.controller()->state()._purchases.size()));
        for (int i = 0; i < rows; ++i)
            QCOMPARE(screen.listView()->model()->index(i, 0).data(pemu::PurchaseListModel::StatusRole).toString(),
                     QStringLiteral("unpaid"));
    }

    void productTypeAheadSetsTheServerFilter()
    {
        RetailPurchasesScreen& screen = open(m_scene->inputs());
        QTRY_VERIFY(pemu::test::settled(*screen.controller()) && !screen.controller()->state().products().empty());
        // The field may still be null after the products have arrived, so it gets a wait of its
        // own.
        QTRY_VERIFY(screen.productField() != nullptr);
        const pemu::ProductList& products = screen.controller()->state().products();
        const QString name = QString::fromStdString(products.begin()->value("name", std::string()));
        QLineEdit* edit = screen.productField()->edit();
        edit->setText(name.left(1));
        // setText does not emit textEdited, which Qt reserves for typing, so the signal is sent by
        // hand to wake the suggestions. One letter is too short to give any; the full name gives
        // between 1 and 12.
        Q_EMIT edit->textEdited(edit->text());
        QCOMPARE(screen.productField()->suggestionCount(), 0);
        edit->setText(name);
        Q_EMIT edit->textEdited(edit->text());
        QVERIFY(screen.productField()->suggestionCount() >= 1);
        QVERIFY(screen.productField()->suggestionCount() <= 12);
        QVERIFY(!screen.controller()->filters()._productId);  // typing alone changes nothing
        // Choosing a suggestion is what sets the filter. The field's text then becomes the
        // filter's own wording for that product, which may arrive later and is therefore polled.
        screen.productField()->choose(0);
        QVERIFY(screen.controller()->filters()._productId.has_value());
        QTRY_COMPARE(screen.productField()->edit()->text(),
                     pemu::productFilterText(products, screen.controller()->filters()._productId));
        // The field shows its clear button (the panel itself stays folded until the user opens it).
        QTRY_VERIFY(screen.productField()->clearButton()->isVisibleTo(screen.productField()));
        QCOMPARE(screen.filterPanel()->badgeText(), QStringLiteral("1"));
    }

    void draftsAndTheOfflineSection()
    {
        // The file holds two drafts, no options and one paid purchase. The empty options matter at
        // the end of the test, where they keep a first purchase from being created.
        m_scene->putPurchasesFile(Json::array({PurchasesScene::draft("d-1"), PurchasesScene::draft("d-2")}), Json::object(),
                                  Json::array({Json{{"id", 5}, {"supplier", {{"id", 1}, {"name", "Acme"}}}, {"date", "2026-01-02"},
                                                    {"total_amount", "100"}, {"currency", "USD"}, {"payment_status", "paid"}}}));
        // The second argument makes the scene offline, so everything shown comes from the file.
        RetailPurchasesScreen& screen = open(m_scene->inputs(1, true), 700);
        QTRY_VERIFY(!screen.controller()->state()._loading);
        QVERIFY(!screen.refreshButton()->isVisible());
        QVERIFY(!screen.filterPanel()->isExpanded());
        QCOMPARE(screen.draftTiles().size(), 2);
        // Offline the total is known from the file, 1 of 1, while the online list shows an
        // ellipsis in that place.
        QCOMPARE(screen.countLabel()->text(), QStringLiteral("1 / 1 invoices loaded"));
        auto* tile = qobject_cast<pemu::PurchaseDraftTile*>(screen.draftTiles().first());
        QVERIFY(tile->textLabel()->text().contains(QStringLiteral("15000.0 IQD")));
        tile->deleteButton()->click();
        // A deletion has to reach both the screen and the file. If only the tile went, the draft
        // would be back at the next start.
        QTRY_COMPARE(screen.draftTiles().size(), 1);
        QTRY_COMPARE(PurchasesScene::draftIds(m_scene->purchasesFileJson()["drafts"]), std::vector<std::string>{"d-2"});

        // Offline the call ends by itself with a message, so the flag is awaited without closing a
        // page first.
        auto opening = pemu::test::whenDone(screen._openPurchase(0));
        QTRY_VERIFY(*opening);
        QCOMPARE(snackText(), QStringLiteral("Invoice details need an internet connection right now."));
        auto creating = pemu::test::whenDone(screen._newPurchase());
        QTRY_VERIFY(*creating);
        QCOMPARE(snackText(), QStringLiteral("Connect to sync suppliers and currencies before creating the first purchase."));
    }

    // The damaged-file notice stays until it is gone; the drafts' sync message follows it
    // instead of replacing it, so both are seen.
    void aDamagedFileNoticeIsFollowedByTheSyncMessage()
    {
        // Four rows, so that the file can be cut inside the third with the drafts left whole.
        Json rows = Json::array();
        for (int i = 1; i <= 4; ++i)
            rows.push_back(Json{{"id", 900 + i}, {"invoice_no", "P-" + std::to_string(i)}});
        m_scene->putPurchasesFile(Json::array({PurchasesScene::draft("a"), PurchasesScene::draft("b")}), Json::object(), rows);
        QFile file(m_scene->purchasesFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Drops everything from the third invoice number on. The store writes options and drafts
        // ahead of purchases, so the document is no longer valid JSON, yet both drafts can still
        // be recovered from it.
        file.write(whole.left(whole.indexOf("\"P-3\"")));
        file.close();

        // Keeps the notice up well past the 20 second wait below, so it cannot time out and let
        // the next message through before the click.
        pemu::SnackBar::setDisplayDuration(std::chrono::minutes(2));
        RetailPurchasesScreen& screen = open(m_scene->inputs());
        // The spy sees messages as they are sent, whatever the snack bar shows. This is how the
        // test knows that the sync message has gone out while the damage notice is still on
        // screen.
        QSignalSpy told(screen.controller(), &pemu::RetailPurchasesController::toast);
        const QString damaged = QStringLiteral(
            "The purchases data on this device was damaged. It was set aside, and the drafts that could still be read were kept.");
        QTRY_COMPARE(snackText(), damaged);
        QTRY_VERIFY_WITH_TIMEOUT(told.contains(QVariantList{QStringLiteral("2 saved purchase(s) synchronized.")}), 20000);
        QCOMPARE(snackText(), damaged);

        // The notice stays until the user closes it with a click; the message waiting follows.
        pemu::testinput::clickCentre(pemu::SnackBar::current());
        QTRY_COMPARE(snackText(), QStringLiteral("2 saved purchase(s) synchronized."));
    }

    // A Latin supplier or product name in an Arabic card starts at the reading edge, like an
    // Arabic one: the ink of its line begins at the right; in English at the left. The draft's
    // amount is one isolated "total currency", the form of the rest of the section.
    void latinNamesStartAtTheReadingEdge_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("arabic") << PemuLanguage::arabic;
        QTest::newRow("kurdish") << PemuLanguage::kurdish;
        QTest::newRow("english") << PemuLanguage::english;
    }

    void latinNamesStartAtTheReadingEdge()
    {
        QFETCH(PemuLanguage, language);
        // The expected edge follows from the language's own direction, so a further language needs
        // only a data row.
        const bool rightToLeft = pemu::textDirection(language) == Qt::RightToLeft;
        QWidget window;
        window.setLayoutDirection(pemu::textDirection(language));
        window.resize(900, 700);
        auto* layout = new QVBoxLayout(&window);
        Json draft = PurchasesScene::draft("d-1");
        draft["supplier_name"] = "Baghdad Medical Supplies";
        draft["total"] = 62000;
        draft["sync_error"] = "The given data was invalid.";
        auto* tile = new pemu::PurchaseDraftTile(draft, language, &window);
        layout->addWidget(tile);
        window.show();
        // The labels get their real width from the layout once the window is shown; ink measured
        // earlier would be held against the wrong width.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(tile->textLabel()->text().contains(pemu::bidi::isolated(QStringLiteral("62000 IQD"))));

        // One line in each of the two lists, because their names come from different keys,
        // product_name and name.
        auto* review = new pemu::OcrReviewDialog(&window, language, Json::array({Json{{"product_name", "Amoxil 500 mg"}, {"quantity", 2}, {"cost", 1500}}}),
                                                 Json::array({Json{{"name", "Panadol Extra"}, {"quantity", 3}, {"cost", 900}}}));
        review->open();
        QTRY_VERIFY(review->isVisible());
        QCoreApplication::processEvents();

        QList<QLabel*> lines{tile->textLabel(), labelReading(review, QStringLiteral("Amoxil 500 mg")),
                             labelReading(review, QStringLiteral("Panadol Extra"))};
        for (QLabel* line : lines) {
            QVERIFY(line);
            const auto [first, last] = inkColumns(line);
            const QString where = QStringLiteral("%1: ink from %2 to %3 of %4").arg(line->text()).arg(first).arg(last).arg(line->width());
            QVERIFY2(first >= 0, qPrintable(where));
            if (rightToLeft)
                QVERIFY2(last >= line->width() - 12 && first > line->width() / 4, qPrintable(where));
            else
                QVERIFY2(first <= 12 && last < line->width() * 3 / 4, qPrintable(where));
        }
        review->reject();
    }

    void detailsLoadPrintAndFailure()
    {
        RetailPurchasesScreen& screen = open(m_scene->inputs());
        QTRY_VERIFY(pemu::test::settled(*screen.controller()));
        // _openPurchase takes a row position, not an id. The id is noted for the name of the print
        // job and for the faulty answer below.
        const long long id = screen.controller()->state()._purchases[0].value("id", 0LL);
        // This task ends only when the page is left, so awaiting it here would hang the test.
        auto opening = pemu::test::whenDone(screen._openPurchase(0));
        pemu::PurchaseDetailsPage* page = nullptr;
        QTRY_VERIFY((page = screen.findChild<pemu::PurchaseDetailsPage*>()) != nullptr);
        QTRY_COMPARE(page->phase(), pemu::PurchaseDetailsPage::Phase::loaded);
        QVERIFY(page->editButton() != nullptr);
        QVERIFY(pemu::test::unnamedControls(page).isEmpty());
        page->printButton()->click();
        // The job is registered before its PDF has to be ready, so the two are awaited one after
        // the other.
        QTRY_COMPARE(m_scene->platform.printing->jobs().size(), 1);
        QCOMPARE(m_scene->platform.printing->jobs().first().name, QStringLiteral("purchase-%1.pdf").arg(id));
        QTRY_VERIFY(!m_scene->platform.printing->jobs().first().pdf.isEmpty());
        QVERIFY(pemu::test::pdfText(m_scene->platform.printing->jobs().first().pdf).contains(QStringLiteral("Invoice number")));
        page->leave();
        QTRY_VERIFY(*opening);

        // An answer without data is a failure with a retry, never an empty invoice.
        m_scene->server->faults().addNext("GET", "/purchases/" + std::to_string(id),
                                          {Fault::withBody(200, "application/json", R"({"ok":true})")});
        auto again = pemu::test::whenDone(screen._openPurchase(0));
        QTRY_VERIFY((page = screen.findChild<pemu::PurchaseDetailsPage*>()) != nullptr);
        QTRY_COMPARE(page->phase(), pemu::PurchaseDetailsPage::Phase::failed);
        QCOMPARE(page->errorText(), QStringLiteral("استجابة غير متوقعة من الخادم."));
        // Printing from a failed page must end by itself and add no job, so the count is taken
        // before and compared after.
        const int jobs = m_scene->platform.printing->jobs().size();
        auto printing = pemu::test::whenDone(page->_printInvoice());
        QTRY_VERIFY(*printing);
        QCOMPARE(m_scene->platform.printing->jobs().size(), jobs);
        // The faulty answer was queued for one request only, so the retry reaches the real data.
        page->retryButton()->click();
        QTRY_COMPARE(page->phase(), pemu::PurchaseDetailsPage::Phase::loaded);
        page->leave();
        QTRY_VERIFY(*again);
    }

    // A real picture picked in the composer, read by the stand-in server, reviewed and merged.
    void importFromTheComposer()
    {
        RetailPurchasesScreen& screen = open(m_scene->inputs());
        QTRY_VERIFY(pemu::test::settled(*screen.controller()));
        pemu::PurchaseComposerInputs inputs;
        inputs.language = PemuLanguage::english;
        inputs.accessToken = m_scene->token;
        inputs.branchId = 1;
        inputs.options = screen.controller()->state()._options;
        auto* composer = new pemu::PurchaseComposer(&screen, inputs, *screen.controller()->api());
        composer->open();
        // Queued before the import begins, so that the answer is ready when the picker is opened.
        m_scene->platform.fileSelection->queueAnswer(QStringLiteral(PEMU_DEMO_INVOICES_DIR "/pharmacy-1.png"));

        // The import stops twice for the user, at the sheet that offers sources and at the review
        // dialog, and ends only when the review is closed. The flag is therefore awaited after the
        // confirmation.
        auto importing = pemu::test::whenDone(composer->importPhoto());
        pemu::BottomSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = screen.window()->findChild<pemu::BottomSheet*>()) != nullptr);
        // Clicks the first button findChild meets, so a new order of buttons in the sheet changes
        // the source picked here.
        sheet->content()->findChild<QPushButton*>()->click();
        pemu::OcrReviewDialog* review = nullptr;
        QTRY_VERIFY((review = screen.window()->findChild<pemu::OcrReviewDialog*>()) != nullptr);
        // The import counts as running while the review is open, and the disabled scan button
        // keeps a second one from starting meanwhile.
        QVERIFY(composer->state().importing);
        QVERIFY(!composer->scanButton()->isEnabled());
        QCOMPARE(review->summaryLabel()->text(), QStringLiteral("Matched: 2 • Need review: 3"));
        QVERIFY(pemu::test::unnamedControls(review).isEmpty());
        // Three lines are still undecided, so this confirmation is refused and the dialog stays up
        // for the choices below.
        review->confirmButton()->click();
        QTRY_COMPARE(snackText(), QStringLiteral("Match or explicitly skip every line."));
        // Settles the three open lines in the three possible ways: a product from the box, a
        // manual line, and a skip.
        review->choiceBox(0)->setCurrentIndex(1);
        review->choiceBox(1)->setCurrentIndex(review->choiceBox(1)->count() - 1);  // manual
        review->skipBox(2)->setChecked(true);
        review->confirmButton()->click();
        QTRY_VERIFY(*importing);
        // 2 matched lines and 3 reviewed ones, less the 1 skipped, make 4. The manual line is the
        // last of them.
        QCOMPARE(composer->state().items.size(), std::size_t(4));
        QCOMPARE(composer->state().items[3]["type"], Json("manual"));
        // The trailing space belongs to the expected text; the notes are compared exactly, in the
        // state and in the field.
        QCOMPARE(composer->state().notes, QStringLiteral("PP-2025-0412 • pioneer pharmaceuticals "));
        QCOMPARE(composer->notesField()->edit()->text(), composer->state().notes);
        QVERIFY(composer->state().importSessionId.has_value());
        QCOMPARE(composer->state().invoiceDate.date(), QDate(2025, 5, 10));
        QVERIFY(!composer->state().importing);
        QVERIFY(composer->scanButton()->isEnabled());
        QCOMPARE(snackText(), QStringLiteral("Reviewed items added; stock stays unchanged until you confirm the invoice."));
        composer->leave();
    }

    void importNeedsTheServer()
    {
        RetailPurchasesScreen& screen = open(m_scene->inputs(1, true));
        QTRY_VERIFY(!screen.controller()->state()._loading);
        pemu::PurchaseComposerInputs inputs;
        inputs.language = PemuLanguage::english;
        inputs.offline = true;
        auto* composer = new pemu::PurchaseComposer(&screen, inputs, *screen.controller()->api());
        composer->open();
        auto importing = pemu::test::whenDone(composer->importPhoto());
        // Awaited first, so that the checks for no sheet and no picker are made after the import
        // has given up and not before it got that far.
        QTRY_VERIFY(*importing);
        QCOMPARE(snackText(), QStringLiteral("Image import needs an internet connection. You can save the invoice as a draft for now."));
        QVERIFY(screen.window()->findChild<pemu::BottomSheet*>() == nullptr);
        QVERIFY(m_scene->platform.fileSelection->titles().isEmpty());
        composer->leave();
    }

    void everyControlHasAName()
    {
        m_scene->putPurchasesFile(Json::array({PurchasesScene::draft("d-1")}));
        RetailPurchasesScreen& screen = open(m_scene->inputs());
        QTRY_VERIFY(pemu::test::settled(*screen.controller()));
        QCOMPARE(pemu::test::unnamedControls(&screen), QStringList());
        // The same screen is switched while it is open, so this also covers names that have to
        // follow a change of language.
        pemu::applyLanguageToTree(&screen, PemuLanguage::arabic);
        QCOMPARE(screen.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(screen.newPurchaseButton()->text(), QStringLiteral("فاتورة شراء"));
        QCOMPARE(pemu::test::unnamedControls(&screen), QStringList());
    }

    // Not a check: PEMU_PURCHASE_SHOTS=<folder> saves the list (wide and narrow), the details
    // page and the review dialog in English and Arabic as PNGs, to be looked at.
    void lookAtTheScreens()
    {
        const QString folder = qEnvironmentVariable("PEMU_PURCHASE_SHOTS");
        if (folder.isEmpty())
            QSKIP("set PEMU_PURCHASE_SHOTS to a folder to save the pictures");
        QDir().mkpath(folder);
        pemu::AppFonts::registerFrom(qEnvironmentVariable("PEMU_TEST_DATA"));
        m_scene->putPurchasesFile(Json::array({PurchasesScene::draft("d-1")}));
        for (PemuLanguage language : {PemuLanguage::english, PemuLanguage::arabic, PemuLanguage::kurdish}) {
            (language == PemuLanguage::english ? PemuTheme::build() : PemuTheme::light()).applyToApplication();
            const QString code = pemu::localeCode(language);
            const auto save = [&](QWidget* widget, const QString& name) {
                // Gives painting and animations time to finish before the grab.
                QTest::qWait(300);
                QVERIFY(widget->grab().save(QDir(folder).filePath(code + QLatin1Char('_') + name + QStringLiteral(".png"))));
            };
            RetailPurchasesInputs inputs = m_scene->inputs();
            inputs.language = language;
            // Each open() replaces the screen before it, so the narrow one is left after the loop
            // and is widened again for the details page.
            for (const int width : {1100, 640}) {
                RetailPurchasesScreen& screen = open(inputs, width);
                QTRY_VERIFY(pemu::test::settled(*screen.controller()));
                save(&screen, QStringLiteral("list_%1").arg(width));
            }
            RetailPurchasesScreen& screen = *m_screen;
            screen.resize(1100, 800);
            auto opening = pemu::test::whenDone(screen._openPurchase(0));
            pemu::PurchaseDetailsPage* page = nullptr;
            QTRY_VERIFY((page = screen.findChild<pemu::PurchaseDetailsPage*>()) != nullptr);
            QTRY_COMPARE(page->phase(), pemu::PurchaseDetailsPage::Phase::loaded);
            save(&screen, QStringLiteral("details"));
            page->leave();
            QTRY_VERIFY(*opening);

            pemu::PurchaseComposerInputs composerInputs;
            composerInputs.language = language;
            composerInputs.accessToken = m_scene->token;
            composerInputs.branchId = 1;
            composerInputs.options = screen.controller()->state()._options;
            auto* composer = new pemu::PurchaseComposer(&screen, composerInputs, *screen.controller()->api());
            composer->open();
            m_scene->platform.fileSelection->queueAnswer(QStringLiteral(PEMU_DEMO_INVOICES_DIR "/pharmacy-1.png"));
            auto importing = pemu::test::whenDone(composer->importPhoto());
            pemu::BottomSheet* sheet = nullptr;
            QTRY_VERIFY((sheet = screen.window()->findChild<pemu::BottomSheet*>()) != nullptr);
            sheet->content()->findChild<QPushButton*>()->click();
            pemu::OcrReviewDialog* review = nullptr;
            QTRY_VERIFY((review = screen.window()->findChild<pemu::OcrReviewDialog*>()) != nullptr);
            review->choiceBox(0)->setCurrentIndex(0);
            save(review, QStringLiteral("review"));
            // Rejecting the review ends the import, which is awaited before the composer is left
            // because the coroutine still works on it.
            review->reject();
            QTRY_VERIFY(*importing);
            composer->leave();
        }
    }
};

// Widgets need a full QApplication, which this main creates. The moc include is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestPurchasesScreen)
#include "tst_purchasesscreen.moc"
