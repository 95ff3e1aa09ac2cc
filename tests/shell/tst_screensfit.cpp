// Every screen of the workspace in a window of the size a user has: the window keeps its size
// (no screen, panel or page raises its minimum above 800 × 600), the main list shows enough rows
// to work with, and the controls of an open filter panel can be reached and used. Walked against
// the stand-in server with real data, in the app's fonts, in English and Arabic at 800 × 600 and
// at 1280 × 720 and in Kurdish at 800 × 600. Every sheet and dialog stands within the window.
#include "app/CloseQuestion.h"
#include "core/api/RetailApi.h"
#include "core/theme/AppFonts.h"
#include "core/theme/PemuTheme.h"
#include "core/util/DeviceFiles.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/FilterPanelHeader.h"
#include "core/widgets/PemuFilterPanel.h"
#include "core/widgets/DatePickerDialog.h"
#include "core/widgets/DateRangeDialog.h"
#include "core/widgets/DialogFrame.h"
#include "features/catalog/widgets/ProductDetailsSheet.h"
#include "features/catalog/widgets/ProductEditorDialog.h"
#include "features/inventory/widgets/InventoryProductSheet.h"
#include "features/purchases/widgets/OcrReviewDialog.h"
#include "features/purchases/widgets/PurchaseLineDialogs.h"
#include "features/sales/SaleHistory.h"
#include "features/sales/SaleReturn.h"
#include "features/sales/widgets/CheckoutSheet.h"
#include "features/sales/widgets/SaleCompleteDialog.h"
#include "features/sales/widgets/SalesCartSheets.h"
#include "features/sales/widgets/SaleHistoryDialogs.h"
#include "features/sales/widgets/SaleQueueDialog.h"
#include "features/sales/widgets/SalesDialogs.h"
#include "devserver/SalesRoutes.h"
#include "features/catalog/widgets/CatalogListView.h"
#include "features/catalog/widgets/ProductCatalogScreen.h"
#include "features/inventory/InventoryController.h"
#include "features/inventory/widgets/RetailInventoryScreen.h"
#include "features/purchases/RetailPurchasesController.h"
#include "features/purchases/widgets/PurchaseComposer.h"
#include "features/purchases/widgets/PurchaseDetailsPage.h"
#include "features/purchases/widgets/RetailPurchasesScreen.h"
#include "features/reports/ReportsController.h"
#include "features/reports/widgets/RetailReportsScreen.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SalesHistoryPane.h"
#include "features/sales/widgets/SalesProductGrid.h"
#include "features/sales/widgets/SalesProductsPane.h"
#include "features/settings/widgets/RetailSettingsScreen.h"
#include "features/workspace/WorkspaceNavigation.h"
#include "features/workspace/WorkspaceTopBar.h"
#include "features/workspace/WorkspaceScreen.h"

#include "support/DevServerFixture.h"
#include "support/WorkspaceServer.h"
#include "support/FakePlatform.h"
#include "support/WindowSystemInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>

using namespace std::chrono_literals;

// Declares the language to Qt's meta-type system, because QTest::addColumn and QFETCH keep the
// values of a data row as meta-types and read them back by that type.
Q_DECLARE_METATYPE(PemuLanguage)

namespace {

// Serves twice: as the size of the window in the dialog tests, and as the ceiling for the window's
// minimum in checkWindow. That ceiling stays 800 × 600 in the 1280 × 720 rows too, so a screen
// asking for 900 across fails there although it would fit.
constexpr QSize kSmallest{800, 600};

// Lets the interface catch up between two steps of a test. The deferred deletes are sent by name
// because processEvents, called outside a running event loop, leaves objects given to deleteLater
// alive, and a later findChild could still find a closed sheet.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The part of a widget the user can see: clipped by every parent and by the window.
QRect shownRect(const QWidget* widget)
{
    // A hidden widget keeps its last geometry, so without this test a page that is not on show
    // could still yield a rectangle. The empty result counts as no rows in visibleRows and as out
    // of reach in reachable.
    if (!widget->isVisible())
        return {};
    const QWidget* window = widget->window();
    // All rectangles are brought to window coordinates before they are intersected, as each parent
    // has its own origin. A widget 200 high at y = 500 in a window 600 high ends as a rectangle
    // 100 high.
    QRect shown(widget->mapTo(window, QPoint()), widget->size());
    // Stops below the window, which is intersected last. Only parents clip here: a sibling lying
    // on top of the widget does not make the result smaller.
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        shown &= QRect(up->mapTo(window, QPoint()), up->size());
    return shown & window->rect();
}

// Rows of the view whose items are shown whole; a grid counts its rows of cards.
int visibleRows(QAbstractItemView* view)
{
    // The viewport is measured, not the view: visualRect answers in viewport coordinates, and the
    // view's frame, headers and scroll bars are no room for rows.
    QWidget* viewport = view->viewport();
    const QRect shown = shownRect(viewport);
    // A view scrolled fully out of sight, or one with no model yet, counts as zero rows, and the
    // model can be used without a further check below.
    if (shown.isEmpty() || !view->model())
        return 0;
    // Cards side by side share one top edge, so a set of tops counts them once: six cards in two
    // rows of three give two tops and the answer 2. In a plain list each row has its own top.
    std::set<int> tops;
    const int rows = view->model()->rowCount();
    for (int row = 0; row < rows; ++row) {
        // Walks the first column of the top level only. The rectangle is empty for an item the
        // view does not lay out, such as a hidden row, and such an item must not add a top of its
        // own.
        const QRect item = view->visualRect(view->model()->index(row, 0));
        if (item.isEmpty())
            continue;
        // Moved to window coordinates so that it can be compared with the clipped viewport. The
        // comparison then also catches an item that is whole inside its list but cut by a page
        // around that list.
        const QRect inWindow(viewport->mapTo(viewport->window(), item.topLeft()), item.size());
        // Whole from top to bottom; across, a right-to-left list may lay its items out wider.
        if (inWindow.top() >= shown.top() && inWindow.bottom() <= shown.bottom() && inWindow.intersects(shown))
            tops.insert(inWindow.top());
    }
    return int(tops.size());
}

// Brings the widget into view as the user would (scrolling whatever holds it) and says whether
// it is then shown whole.
bool reachable(QWidget* widget)
{
    // Goes from the innermost scroll area outwards, so a control in a scrolling panel on a
    // scrolling page is first brought into the panel and then into the page. The ancestor test
    // leaves out widgets that belong to the scroll area but not to its page, such as its scroll
    // bars, which scrolling cannot move.
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up); scroll && scroll->widget() && scroll->widget()->isAncestorOf(widget))
            scroll->ensureWidgetVisible(widget, 0, 0);
    }
    settle();
    // Taken after the scrolling, as the position has changed by then. Equality is strict: one
    // pixel cut by a parent or by the window makes the answer false, and so does a control larger
    // than the area that shows it.
    const QRect whole(widget->mapTo(widget->window(), QPoint()), widget->size());
    return widget->isVisible() && shownRect(widget) == whole;
}

// A click delivered as the window system delivers one, once the widget is scrolled into view.
void click(QWidget* widget, QPoint at = {})
{
    // The point is in the widget's own coordinates, and QPoint(0, 0) is null to Qt, so passing the
    // corner itself means the centre as well.
    const QPoint target = at.isNull() ? widget->rect().center() : at;
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up); scroll && scroll->widget() && scroll->widget()->isAncestorOf(widget)) {
            // Scrolls to the point and not to the whole widget, so that a list taller than the
            // visible area can still be clicked on one row. The margin of 8 keeps the point off
            // the very edge.
            const QPoint inPage = widget->mapTo(scroll->widget(), target);
            scroll->ensureVisible(inPage.x(), inPage.y(), 8, 8);
        }
    }
    settle();
    QWidget* window = widget->window();
    // Mapped only after the scrolling has settled; a position worked out earlier would point to
    // where the widget used to be.
    const QPoint point = widget->mapTo(window, target);
    // Sent to the window's QWindow, not to the widget, so Qt itself finds the widget under the
    // point. If something covers the control, the cover gets the click and the test's next wait
    // fails, as it would for a user.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, point);
    settle();
}

// Builds what the workspace is started with. User, company and branch are all 1 and must agree
// with the file name and the ids in keepTwoDrafts, otherwise the kept drafts belong to another
// user or branch than the one on screen.
WorkspaceInputs ownerInputs(PemuLanguage language, const QString& token)
{
    WorkspaceInputs in;
    in.language = language;
    in.userName = QStringLiteral("Owner");
    in.companyName = QStringLiteral("Al Shifa");
    in.branchName = QStringLiteral("Mansour");
    in.branches = Json::parse(R"([{"id":1,"name":"Mansour"},{"id":2,"name":"Karrada"}])");
    in.activeBranchId = 1;
    in.companyId = 1;
    in.userId = 1;
    in.accessToken = token;
    // Covers the sections the walk opens: point of sale, products, inventory, purchases, reports
    // and settings. When the walk gains a section, the permission it asks for has to be added
    // here.
    in.permissions = {QStringLiteral("pos.use"),          QStringLiteral("sales.manage"),
                      QStringLiteral("sales.return"),     QStringLiteral("products.manage"),
                      QStringLiteral("inventory.manage"), QStringLiteral("purchases.manage"),
                      QStringLiteral("reports.view"),     QStringLiteral("reports.expenses.view"),
                      QStringLiteral("settings.view"),    QStringLiteral("settings.manage")};
    return in;
}

// One draft in the form of the device file. The caller gives what must differ between two drafts;
// the branch is the active one of ownerInputs, and the list of items is empty since only the
// draft's tile is needed.
Json purchaseDraft(const std::string& id, const std::string& supplier)
{
    Json record = Json::object();
    record["draft_id"] = id;
    record["created_at"] = "2026-12-01T08:00:00.000Z";
    record["supplier_name"] = supplier;
    record["total"] = 15000.0;
    record["currency"] = "IQD";
    record["payload"] = Json::object({{"branch_id", 1}, {"supplier_id", 1}, {"items", Json::array()}});
    return record;
}

// Many of one record, numbered, for dialogs with long content.
Json many(int count, const std::function<Json(int)>& make)
{
    // Starts as an array, so a count of 0 gives an empty list and not a JSON null. Numbering
    // starts at 1: many(3, make) calls make with 1, 2 and 3 in that order, so ids built from the
    // number are distinct and none is zero.
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back(make(i));
    return list;
}

}  // namespace

// Each data row of a test gets its own platform, server and window: init makes the first two, the
// test builds the window, cleanup takes all of it down. The private helpers work on m_window and
// m_workspace, so they may be called only after the test has set those. A check that fails inside
// a helper leaves the helper, not the test that called it.
class TestScreensFit : public QObject {
    Q_OBJECT

private:
    // Made before the server and destroyed after it. keepTwoDrafts writes into its support folder,
    // so it has to exist before the drafts are kept.
    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    // Owns the widgets of a row, dialogs and workspace alike, so resetting it ends them together.
    // checkWindow also reads the size asked for from its chosenSize property, which only the walk
    // through the screens sets.
    std::unique_ptr<QWidget> m_window;
    // Not owned: the layout makes it a child of m_window. It is valid from its creation in
    // everyScreenFitsTheWindow until cleanup resets the window, and the dialog tests do not use
    // it.
    WorkspaceScreen* m_workspace = nullptr;
    // Names the row in failure messages and screenshot files, as size and language number, so that
    // pictures of two rows do not overwrite each other.
    QString m_size;

    // Two purchase drafts kept on the device, so the purchases list shows them above its rows.
    void keepTwoDrafts()
    {
        // The name carries user, company and branch, each 1 here, and the same three numbers stand
        // again inside the document. Change one and the others have to follow, along with
        // ownerInputs.
        const QString path = QDir(m_platform->supportFolder()).filePath(QStringLiteral("pemu_retail/purchases/u1_c1_b1.json"));
        Json doc = Json::object();
        doc["schema_version"] = 1;
        doc["user_id"] = 1;
        doc["company_id"] = 1;
        doc["branch_id"] = 1;
        doc["saved_at"] = "2026-12-01T08:00:00.000Z";
        doc["options"] = Json::object();
        // One supplier in Arabic and one in Latin letters, so both scripts are laid out in the
        // draft tiles whatever the language of the row. The walk later expects exactly these two
        // tiles.
        doc["drafts"] = Json::array({purchaseDraft("d-1", "مذخر الشفاء"), purchaseDraft("d-2", "Baghdad Medical Supplies")});
        doc["purchases"] = Json::array();
        // QFile creates a missing file but not a missing folder, and the platform's support folder
        // is new for each row, so without this the open below would fail.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(doc.dump()));
    }

    // Switches the section and then looks for the screen by its type anywhere below the workspace.
    // The answer is null when no such screen was made, so callers check it before use. It does not
    // wait for data; each caller waits on its own controller.
    template <typename Screen>
    Screen* open(WorkspaceSection section)
    {
        m_workspace->selectSection(section);
        settle();
        return m_workspace->findChild<Screen*>();
    }

    // The window is still the size the user gave it and asks for no more than the smallest.
    void checkWindow(const char* where)
    {
        settle();
        // Makes the layout work out pending changes now. A layout that is still marked dirty would
        // report the minimum from before the last panel was opened.
        m_window->layout()->activate();
        // The larger of both on each axis, because either can hold the window open: a set minimum
        // of 0 × 0 with a hint of 640 × 480 gives 640 × 480, and a set minimum of 900 × 0 with the
        // same hint gives 900 × 480, which is too wide.
        const QSize minimum = m_window->minimumSize().expandedTo(m_window->minimumSizeHint());
        QVERIFY2(minimum.width() <= kSmallest.width() && minimum.height() <= kSmallest.height(),
                 qPrintable(QStringLiteral("%1 at %2: the window asks for %3 × %4")
                                .arg(QLatin1String(where), m_size)
                                .arg(minimum.width())
                                .arg(minimum.height())));
        // Catches a window that has already been pushed larger, even if its minimum is small again
        // by now. The property must be set before the first call: without it toSize gives an
        // invalid size, which no window has.
        QVERIFY2(m_window->size() == m_window->property("chosenSize").toSize(),
                 qPrintable(QStringLiteral("%1 at %2: the window grew to %3 × %4")
                                .arg(QLatin1String(where), m_size)
                                .arg(m_window->width())
                                .arg(m_window->height())));
    }

    // The rows the list shows once the user has scrolled down to it and on through it: what
    // stands above a list may scroll away with it, but nothing may squeeze it.
    void checkRows(QAbstractItemView* view, int least, const char* where)
    {
        // A caller may pass the result of a findChild by name straight in; a missing table fails
        // here and is not dereferenced below.
        QVERIFY(view);
        settle();
        // Goes to the log only. A list that starts below tall content may rightly show few rows or
        // none before the user scrolls, so this number is not judged.
        const int first = visibleRows(view);
        for (QWidget* up = view->parentWidget(); up; up = up->parentWidget()) {
            auto* page = qobject_cast<QScrollArea*>(up);
            if (page && page->widget() && page->widget()->isAncestorOf(view)) {
                // Puts the top of the list at the top of the page. The scroll bar limits the value
                // to its range, so near the end of a page the list stops lower down. Only the
                // nearest scrolling page is moved, hence the break.
                page->verticalScrollBar()->setValue(view->mapTo(page->widget(), QPoint()).y());
                break;
            }
        }
        // and has scrolled on through it, a row at the top
        view->scrollTo(view->model()->index(view->model()->rowCount() / 2, 0), QAbstractItemView::PositionAtTop);
        // Two rounds, since the first one delivers the scrolling and layout work and may post
        // further events in doing so; the count must not be taken between the two.
        settle();
        settle();
        const int rows = visibleRows(view);
        qInfo("%s at %s: %d rows at first, %d at the list", where, qPrintable(m_size), first, rows);
        // Judged after the scrolling alone. The least number is the caller's, as a row of product
        // cards is far taller than a row of a list.
        QVERIFY2(rows >= least, qPrintable(QStringLiteral("%1 at %2: %3 rows shown, at least %4 expected")
                                               .arg(QLatin1String(where), m_size)
                                               .arg(rows)
                                               .arg(least)));
    }

    void keepScreenshot(const QString& name)
    {
        // Without the variable the test writes no pictures. The folder has to exist, since saving
        // a pixmap does not create it, and a failed save does not fail the test. A picture is
        // named like fit-1280x720-N-sales.png, with N the number of the language.
        const QString folder = qEnvironmentVariable("PEMU_SCREENSHOTS");
        if (!folder.isEmpty())
            m_window->grab().save(QStringLiteral("%1/fit-%2-%3.png").arg(folder, m_size, name));
    }

private Q_SLOTS:
    // QtTest runs this before each data row, not once for each test, so drafts, purchases or
    // settings left by one row are not there in the next.
    void init()
    {
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        m_server = pemu::test::startWorkspaceServer();
    }

    void cleanup()
    {
        // The order matters: the window goes first, and the settling deletes what its widgets left
        // to deleteLater, while server and platform still exist for anything they touch on the way
        // out. QtTest runs this after a failed row too.
        m_window.reset();
        settle();
        // These defaults are static and would outlive the row, so they are cleared before the
        // server of this row is gone.
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
        m_server.reset();
        m_platform.reset();
    }

    // Every sheet and dialog of the app over the smallest window, with content longer than the
    // window: drawn in the window, it stands within it and scrolls inside, its last button in
    // reach; a window of its own is no larger than the app's window.
    void sheetsAndDialogsStayWithinTheWindow_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("english") << PemuLanguage::english;
        QTest::newRow("arabic") << PemuLanguage::arabic;
        QTest::newRow("kurdish") << PemuLanguage::kurdish;
    }

    // The host is a bare window with no workspace, so what is measured is the dialog's own demand.
    // Each block opens one sheet or dialog, hands it to inWindow and closes it before the next
    // begins. That order is needed: two of the sheets are found by type alone, and one left open
    // could be taken for the next.
    void sheetsAndDialogsStayWithinTheWindow()
    {
        QFETCH(PemuLanguage, language);
        m_size = QStringLiteral("800x600-%1").arg(int(language));
        pemu::AppFonts::registerFrom(qEnvironmentVariable("PEMU_TEST_DATA"));
        (language == PemuLanguage::english ? PemuTheme::build() : PemuTheme::light()).applyToApplication();
        m_window = std::make_unique<QWidget>();
        // Set by hand because the host is a plain widget; dialogs and sheets are its children and
        // take their direction from it unless they set their own.
        m_window->setLayoutDirection(pemu::textDirection(language));
        m_window->resize(kSmallest);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QWidget* window = m_window.get();
        const PemuStrings strings(language);

        // In the window: the card or panel inside it, nothing of its content cut across, and the
        // last button brought into view by scrolling.
        const auto inWindow = [&](const char* what, QWidget* card, QWidget* content, QWidget* lastButton) {
            // The checks in here return from the lambda and not from the test, so after a failure
            // the rest of this dialog is skipped but the blocks that follow still run and close
            // their dialogs.
            QTRY_VERIFY2(card->isVisible(), what);
            QTest::qWait(400);  // slid or faded in
            settle();
            // Retried: on a busy machine the last step of a slide can come after the wait.
            const auto shown = [&] { return QRect(card->mapTo(window, QPoint()), card->size()); };
            // Measured anew at each try and again for the message, so a slide that is still moving
            // gets time to arrive and a failure reports where the card finally stood.
            QTRY_VERIFY2(window->rect().contains(shown()),
                         qPrintable(QStringLiteral("%1: %2,%3 %4 × %5").arg(QLatin1String(what)).arg(shown().x()).arg(shown().y())
                                        .arg(shown().width()).arg(shown().height())));
            // Height may exceed the card, since the content scrolls down, but width may not:
            // content that needs 700 in a card of 640 would be cut at the side or force scrolling
            // across.
            QVERIFY2(content->minimumSizeHint().width() <= card->width(),
                     qPrintable(QStringLiteral("%1 needs %2 across").arg(QLatin1String(what)).arg(content->minimumSizeHint().width())));
            // Null where a sheet has no closing button to look for; the reach check is then left
            // out.
            if (lastButton)
                QVERIFY2(reachable(lastButton), what);
            keepScreenshot(QString::fromLatin1(what).replace(QLatin1Char(' '), QLatin1Char('-')));
        };
        // For the dialogs built on DialogFrame, which share card, body and reject. The settling
        // afterwards gives a dialog that deletes itself the chance to go before the next one is
        // made.
        const auto dialogInWindow = [&](const char* what, pemu::DialogFrame* dialog, QWidget* lastButton) {
            dialog->open();
            inWindow(what, dialog->card(), dialog->body(), lastButton);
            dialog->reject();
            settle();
        };
        // The dialog must hold a button box, as the pointer is used at once; only a box without
        // buttons is allowed for, and gives null, which skips the reach check.
        const auto confirmOf = [](QWidget* dialog) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            return buttons->buttons().isEmpty() ? nullptr : static_cast<QWidget*>(buttons->buttons().last());
        };

        // The point of sale's dialogs.
        Json detail = Json::object({{"invoice_no", "S-1-5901"}, {"currency", "IQD"}, {"total", 99000}, {"due_amount", 0}});
        // Forty lines cannot fit: at only 15 pixels each they would fill the 600 of the window,
        // before title and buttons. Long Arabic names test the width as well. Each line is 2 ×
        // 1500 = 3000.
        detail["items"] = many(40, [](int i) {
            return Json{{"name", "باراسيتامول 500 ملغ أقراص - سامراء " + std::to_string(i)}, {"quantity", 2},
                        {"price", 1500}, {"line_total", 3000}};
        });
        // Shared by the sale detail, the finished sale and the session summary, so all three work
        // with the same currency and the same rights to print and return.
        const Json options = Json::parse(R"({"base_currency":"IQD","can_print":true,"can_return":true})");
        auto* saleDetail = new pemu::SaleDetailDialog(window, language,
                                                      pemu::sales::saleDetailTexts(strings, detail, 5901, options), true, true);
        saleDetail->open();
        inWindow("sale detail", saleDetail->card(), saleDetail->body(), saleDetail->returnButton());
        // Closed through its own button, so the button's connection is exercised too. The window
        // is the parent of the dialog and owns it if it is still there at the end.
        saleDetail->cancelButton()->click();

        pemu::sales::ReturnDialogInputs returning;
        returning.saleId = 5901;
        returning.branchId = 1;
        returning.invoiceText = QStringLiteral("S-1-5901");
        returning.items = many(15, [](int i) {
            return Json{{"sale_item_id", i}, {"name", "Amoxicillin 250 mg Capsules (Pioneer) " + std::to_string(i)},
                        {"remaining_quantity", 3}, {"unit", "علبة"}};
        });
        auto* saleReturn = new pemu::SaleReturnDialog(window, language, returning);
        saleReturn->open();
        inWindow("return", saleReturn->card(), saleReturn->body(), saleReturn->confirmButton());
        saleReturn->cancelButton()->click();

        pemu::SaleCompleteInputs complete;
        complete.language = language;
        complete.receipt = Json{{"invoice_no", "S-1-5902"}, {"total", 27500}, {"currency", "IQD"}};
        complete.options = options;
        complete.notSaved = true;
        auto* saleComplete = new pemu::SaleCompleteDialog(window, complete);
        saleComplete->open();
        inWindow("sale complete", saleComplete->card(), saleComplete->body(), saleComplete->printButton());
        saleComplete->cancelButton()->click();

        auto* openingCash = new pemu::SalesAmountDialog(window, language, strings.saleSessionOpen(), QStringLiteral("IQD"));
        openingCash->open();
        inWindow("opening cash", openingCash->card(), openingCash->body(), openingCash->confirmButton());
        openingCash->cancelButton()->click();

        // The figures agree with each other: 50000 opening + 1250000 cash sales − 25000 expenses =
        // 1275000 expected, card sales staying out of the drawer; 1270000 counted − 1275000
        // expected = −5000, so a negative amount is laid out as well.
        const Json summary = Json::parse(R"({"opening_cash":50000,"cash_sales":1250000,"card_sales":300000,
            "expenses":25000,"expected_cash":1275000,"closing_cash":1270000,"difference":-5000})");
        auto* sessionSummary = new pemu::SessionSummaryDialog(window, language, summary, options);
        sessionSummary->open();
        inWindow("session summary", sessionSummary->card(), sessionSummary->body(), sessionSummary->backButton());
        sessionSummary->backButton()->click();

        pemu::CheckoutSheetInputs checkout;
        checkout.language = language;
        checkout.total = 27500;
        checkout.baseCurrency = QStringLiteral("IQD");
        checkout.currencies = Json::parse(R"([{"code":"IQD","name":"Iraqi dinar","rate_to_base":1},
                                              {"code":"USD","name":"US dollar","rate_to_base":1500}])");
        checkout.api = std::make_shared<RetailApi>();
        checkout.token = QStringLiteral("t");
        checkout.branchId = 1;
        auto* payment = pemu::CheckoutSheet::open(window, checkout);
        // Partly paid: the customer's fields join the sheet, its tallest form.
        const int partial = payment->paymentBox()->findData(QStringLiteral("partial"));
        // findData gives −1 when the entry is missing, and setting that index would merely empty
        // the box, so the sheet would be measured in a shorter form without anyone noticing.
        QVERIFY(partial >= 0);
        payment->paymentBox()->setCurrentIndex(partial);
        // Setting the index in code does not emit activated, which Qt keeps for a choice made by
        // the user, so it is sent by hand for whatever listens to that signal.
        Q_EMIT payment->paymentBox()->activated(partial);
        // open gives the content, while the position to check is that of the sheet's panel, so the
        // sheet is looked up from it. The guarded pointer turns null when the sheet is deleted,
        // which is what the wait after dismiss looks for.
        QPointer<pemu::BottomSheet> checkoutSheet = pemu::BottomSheet::of(payment);
        QVERIFY(checkoutSheet);
        inWindow("checkout", checkoutSheet->panel(), payment, payment->completeButton());
        checkoutSheet->dismiss();
        QTRY_VERIFY(!checkoutSheet);

        // The call is a coroutine that lasts as long as the sheet, so its task is kept in a
        // variable and not awaited: awaiting it here would wait for a choice that nobody makes.
        QCoro::Task<std::optional<Json>> choosing = pemu::showBatchSheet(
            window, language, Json{{"name", "Amoxicillin 250 mg Capsules (Pioneer)"}, {"sale_price", 6000}},
            many(30, [](int i) {
                return Json{{"id", i}, {"batch_no", "AMX-2026-" + std::to_string(i)}, {"expiry_date", "2028-01-31"},
                            {"quantity", 10 + i}};
            }),
            [](double amount) { return QString::number(amount, 'f', 0); }, QStringLiteral("IQD"));
        QPointer<pemu::BottomSheet> batchSheet;
        // The task does not hand out its sheet, so it is searched for by type until it appears.
        // This relies on the checkout sheet being gone, which the wait before this block makes
        // sure of.
        QTRY_VERIFY((batchSheet = window->findChild<pemu::BottomSheet*>()) != nullptr);
        inWindow("batches", batchSheet->panel(), batchSheet->content(), nullptr);
        batchSheet->dismiss();
        // Dismissing has to end the coroutine with no batch chosen; a task that stays unfinished
        // fails here.
        QTRY_VERIFY(choosing.isReady());

        // Every third entry needs review: 3, 6 and so on up to 30, which makes ten of those and
        // twenty queued, so both kinds of row are mixed in one long list.
        auto* queue = new pemu::SaleQueueDialog(window, language, many(30, [](int i) {
            return Json{{"uuid", "u-" + std::to_string(i)}, {"state", i % 3 == 0 ? "needs_review" : "queued"},
                        {"payload", Json{{"items", Json::array({Json{{"quantity", 1}}})}}}};
        }));
        dialogInWindow("sales waiting to sync", queue, queue->closeButton());

        // The catalog's product sheet and editor, and the inventory's product sheet.
        Json product{{"id", 31}, {"name", "Cetirizine 20 mg Syrup (SDI)"}, {"code", "PH-000031"}, {"barcode", "6260000002174"},
                     {"stock_quantity", 40}, {"base_unit_name", "Bottle"}, {"category_name", "أدوية الحساسية"},
                     {"supplier_name", "Hikma Pharmaceuticals"}};
        // Prices and factors grow with the number, so the columns get values of different widths:
        // the sixth unit is a box of 60 at 6 × 15750 = 94500.
        product["units"] = many(6, [](int i) {
            return Json{{"id", 100 + i}, {"name", "Box of " + std::to_string(i * 10)}, {"factor", i * 10},
                        {"sale_price", 15750 * i}, {"barcode", "62600000" + std::to_string(i)}};
        });
        product["batches"] = many(25, [](int i) {
            return Json{{"id", 200 + i}, {"batch_no", "B-" + std::to_string(i)}, {"expiry_date", "2027-03-01"}, {"quantity", i}};
        });
        pemu::ProductDetailsView::Inputs details;
        details.product = product;
        details.language = language;
        details.canManage = true;
        // Here open gives the sheet itself, unlike the checkout above, so no lookup is needed.
        QPointer<pemu::BottomSheet> detailsSheet = pemu::ProductDetailsView::open(window, details);
        QVERIFY(detailsSheet);
        inWindow("product details", detailsSheet->panel(), detailsSheet->content(), nullptr);
        detailsSheet->dismiss();
        QTRY_VERIFY(!detailsSheet);

        auto* editor = new pemu::ProductEditorDialog(window, strings, Json::array(), Json::array(), product);
        editor->open();
        // Measures the page inside the form's scroll area and not the dialog's body, because a
        // scroll area's own hint stays small however wide its page is, and a form that is too wide
        // would pass.
        inWindow("product editor", editor->card(), editor->formScroll()->widget(), editor->saveButton());
        editor->cancel();
        settle();

        QCoro::Task<> stockSheet = pemu::inventory::showProductSheet(window, product, QDate::currentDate(), language);
        QPointer<pemu::BottomSheet> inventorySheet;
        // Searched for by type once more, so the product details sheet must be deleted first; the
        // wait at the end of its block sees to that.
        QTRY_VERIFY((inventorySheet = window->findChild<pemu::BottomSheet*>()) != nullptr);
        inWindow("stock of a product", inventorySheet->panel(), inventorySheet->content(), nullptr);
        inventorySheet->dismiss();
        QTRY_VERIFY(stockSheet.isReady());

        // The purchases' line dialogs and the review of a read invoice, and the date pickers.
        auto* manual = new pemu::ManualItemDialog(window, language);
        dialogInWindow("manual item", manual, manual->addButton());
        // Batch and expiry tracking are both on in the line, unlike the one in the card test, so
        // the dialog is measured for a product that carries both.
        auto* line = new pemu::PurchaseLineDialog(window, language,
                                                  Json{{"type", "product"}, {"name", "Cetirizine 20 mg Syrup"}, {"quantity", 5},
                                                       {"cost", 1200}, {"track_batches", true}, {"track_expiry", true}});
        dialogInWindow("purchase line", line, line->saveButton());
        auto* review = new pemu::OcrReviewDialog(window, language, Json::array(), many(12, [](int i) {
            return Json{{"name", "Line read from the photo " + std::to_string(i)}, {"quantity", i}, {"cost", 1000}};
        }));
        dialogInWindow("invoice review", review, review->confirmButton());
        auto* date = new pemu::DatePickerDialog(window, language, QDate::currentDate(), QDate(2000, 1, 1), QDate(2030, 12, 31),
                                                strings.saleDateRange());
        dialogInWindow("date", date, confirmOf(date));
        auto* range = new pemu::DateRangeDialog(window, language, std::nullopt, QDate(2000, 1, 1), QDate(2030, 12, 31),
                                                strings.saleDateRange());
        dialogInWindow("date range", range, confirmOf(range));
    }

    // Every dialog of the app is a card in the window it belongs to: no window of its own while
    // it is open, the focus on the card; Escape closes it and a click beside the card too (not
    // the invoice review, whose choices would be lost), and the focus goes back where it was.
    void everyDialogIsACardInTheWindow_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<PemuLanguage>("language");
        QTest::addColumn<QSize>("size");
        // Seven kinds with three rows each, 21 in all. The text of a kind has to match the
        // comparisons in make below to the letter, as it is both part of the row's name and the
        // choice of dialog.
        for (const char* kind : {"sales waiting", "manual item", "purchase line", "invoice review", "date", "date range",
                                 "close question"}) {
            QTest::addRow("%s arabic 800x600", kind) << QString::fromLatin1(kind) << PemuLanguage::arabic << kSmallest;
            QTest::addRow("%s kurdish 800x600", kind) << QString::fromLatin1(kind) << PemuLanguage::kurdish << kSmallest;
            QTest::addRow("%s english 1440x900", kind) << QString::fromLatin1(kind) << PemuLanguage::english << QSize(1440, 900);
        }
    }

    // Each row opens its dialog twice, as a fresh object each time, once to close it with Escape
    // and once with a click. Both rounds start with the focus in the line edit, since the second
    // begins only after the first has given it back.
    void everyDialogIsACardInTheWindow()
    {
        QFETCH(QString, dialog);
        QFETCH(PemuLanguage, language);
        QFETCH(QSize, size);
        m_size = QStringLiteral("%1x%2-%3").arg(size.width()).arg(size.height()).arg(int(language));
        pemu::AppFonts::registerFrom(qEnvironmentVariable("PEMU_TEST_DATA"));
        (language == PemuLanguage::english ? PemuTheme::build() : PemuTheme::light()).applyToApplication();
        m_window = std::make_unique<QWidget>();
        m_window->setLayoutDirection(pemu::textDirection(language));
        auto* layout = new QVBoxLayout(m_window.get());
        // Gives the focus a known place before the dialog opens; without a focusable widget in the
        // window there would be nothing to return to. The stretch below keeps it at the top.
        auto* opener = new QLineEdit(m_window.get());
        layout->addWidget(opener);
        layout->addStretch(1);
        m_window->resize(size);
        m_window->show();
        m_window->activateWindow();
        // Active and not merely exposed: QApplication::focusWidget and hasFocus answer for the
        // active window only, so the focus checks below would wait in vain.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QWidget* window = m_window.get();
        opener->setFocus();
        QTRY_VERIFY(opener->hasFocus());

        // Makes the dialog without opening it. The date range is the fall-through at the end, so a
        // kind that matches none of the texts would quietly test the date range under another
        // name.
        const auto make = [&]() -> pemu::DialogFrame* {
            const Json line{{"type", "product"}, {"name", "Cetirizine 20 mg Syrup"}, {"quantity", 5}, {"cost", 1200}};
            if (dialog == QLatin1String("sales waiting"))
                return new pemu::SaleQueueDialog(window, language, Json::array({Json{{"uuid", "u-1"}, {"state", "queued"}}}));
            if (dialog == QLatin1String("manual item"))
                return new pemu::ManualItemDialog(window, language);
            if (dialog == QLatin1String("purchase line"))
                return new pemu::PurchaseLineDialog(window, language, line);
            if (dialog == QLatin1String("invoice review"))
                return new pemu::OcrReviewDialog(window, language, Json::array({Json{{"product_name", "Amoxil"}}}), Json::array());
            if (dialog == QLatin1String("close question"))
                return new pemu::CloseQuestion(window, language, pemu::UnsavedCount{2, 1, 2});
            if (dialog == QLatin1String("date"))
                return new pemu::DatePickerDialog(window, language, QDate(2026, 12, 1), QDate(2000, 1, 1), QDate(2030, 12, 31));
            return new pemu::DateRangeDialog(window, language, std::nullopt, QDate(2000, 1, 1), QDate(2030, 12, 31));
        };
        // topLevelWidgets also lists hidden windows, so those are left out; what remains is what
        // the user sees as windows.
        const auto visibleWindows = [] {
            QList<QWidget*> shown;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible())
                    shown << widget;
            }
            return shown;
        };

        // Escape.
        QPointer<pemu::DialogFrame> open = make();
        open->open();
        QTRY_VERIFY(open->isVisible());
        // The whole list is compared, so a dialog that opened as a window of its own, or any other
        // visible top-level widget beside the host, fails the row.
        QCOMPARE(visibleWindows(), QList<QWidget*>{window});
        QVERIFY(!open->isWindow());
        QVERIFY(window->rect().contains(QRect(open->card()->mapTo(window, QPoint()), open->card()->size())));
        // Any widget inside the dialog will do, as each kind puts the focus on a different field;
        // retried because the focus may arrive only after the dialog is shown.
        QTRY_VERIFY(QApplication::focusWidget() && open->isAncestorOf(QApplication::focusWidget()));
        keepScreenshot(QStringLiteral("card-") + QString(dialog).replace(QLatin1Char(' '), QLatin1Char('-')));
        pemu::testinput::key(window->windowHandle(), Qt::Key_Escape);
        // Waits for the guarded pointer to turn null, so the dialog has to be deleted; being
        // hidden is not enough.
        QTRY_VERIFY(!open);
        QTRY_COMPARE(QApplication::focusWidget(), opener);

        // A click beside the card.
        open = make();
        open->open();
        QTRY_VERIFY(open->isVisible());
        QTRY_VERIFY(QApplication::focusWidget() && open->isAncestorOf(QApplication::focusWidget()));
        // A point close to the window's top left corner. The click goes to the window at that
        // place, so it lands on whatever the dialog lays around its card.
        pemu::testinput::click(window, QPointF(4, 4));
        // The invoice review has to survive the click, so it is checked to be still open and then
        // rejected in code. That way the two waits below hold for all seven kinds.
        if (dialog == QLatin1String("invoice review")) {
            QVERIFY(open && open->isVisible());
            open->reject();
        }
        QTRY_VERIFY(!open);
        QTRY_COMPARE(QApplication::focusWidget(), opener);
    }

    void everyScreenFitsTheWindow_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("leastRows");
        // The last column is the least number of rows for the main lists: 3 in a window 600 high,
        // 8 in one 720 high. The product cards and the lists beneath open filters use fixed
        // numbers instead, the same in all five rows.
        QTest::newRow("english 800x600") << PemuLanguage::english << QSize(800, 600) << 3;
        QTest::newRow("arabic 800x600") << PemuLanguage::arabic << QSize(800, 600) << 3;
        QTest::newRow("english 1280x720") << PemuLanguage::english << QSize(1280, 720) << 8;
        QTest::newRow("arabic 1280x720") << PemuLanguage::arabic << QSize(1280, 720) << 8;
        QTest::newRow("kurdish 800x600") << PemuLanguage::kurdish << QSize(800, 600) << 3;
    }

    // One workspace is walked through its sections in turn, as a user would within one session.
    // Each section waits for its data before it is measured, as an empty list has no rows to count
    // and may ask for less room. Steps build on those before them: the filters are opened after
    // the closed panel is checked, and the purchase details open from the list that was filtered.
    void everyScreenFitsTheWindow()
    {
        QFETCH(PemuLanguage, language);
        QFETCH(QSize, size);
        QFETCH(int, leastRows);
        m_size = QStringLiteral("%1x%2-%3").arg(size.width()).arg(size.height()).arg(int(language));
        // Written before the workspace is built, so the file is already there when the purchases
        // section looks for its drafts.
        keepTwoDrafts();
        // The fonts the app gives each language: the Kufi family's lines are taller.
        pemu::AppFonts::registerFrom(qEnvironmentVariable("PEMU_TEST_DATA"));
        (language == PemuLanguage::english ? PemuTheme::build() : PemuTheme::light()).applyToApplication();

        // The window as the host makes it: the app fills it through a layout.
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Made without a parent; addWidget hands it to the window, which then deletes it. The
        // token comes from this row's server for user 1, the same user as in the inputs.
        m_workspace = new WorkspaceScreen(ownerInputs(language, m_server->tokenFor(1)));
        layout->addWidget(m_workspace);
        // Kept beside the real size, since the window could be made larger at any time by what it
        // holds; checkWindow compares the two from here on.
        m_window->setProperty("chosenSize", size);
        m_window->resize(size);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        checkWindow("dashboard");
        keepScreenshot(QStringLiteral("dashboard"));

        // The point of sale: its product cards, then the sales history.
        auto* sales = open<pemu::RetailSalesScreen>(WorkspaceSection::sales);
        QVERIFY(sales);
        QVERIFY(QTest::qWaitFor([&] { return !sales->controller()->state().loading && sales->controller()->state().online
                                             && !sales->controller()->state().busy; },
                                30000));
        checkWindow("point of sale");
        // Two rows of cards at either size, as a card is much taller than a line of a list.
        checkRows(sales->productsView()->grid(), 2, "point of sale");
        keepScreenshot(QStringLiteral("sales"));
        click(sales->historyButton());
        // Asks for a filled list as well as for the end of loading: right after the click loading
        // may not have begun yet, and an idle state with no sales would pass too early. The other
        // waits for data follow the same pattern.
        QVERIFY(QTest::qWaitFor([&] { return !sales->controller()->state().historyLoading
                                             && !sales->controller()->state().recentSales.empty(); },
                                30000));
        checkWindow("sales history");
        checkRows(sales->historyView()->list(), leastRows, "sales history");
        keepScreenshot(QStringLiteral("history"));

        // Purchases, with two drafts on the device: its panel starts folded as no filter is set.
        auto* purchases = open<pemu::RetailPurchasesScreen>(WorkspaceSection::purchases);
        QVERIFY(purchases);
        // Being online with purchases in the state means the list is past its first load, so the
        // drafts above it and the rows below are measured together.
        QVERIFY(QTest::qWaitFor([&] { const auto& s = purchases->controller()->state();
                                      return !s._loading && !s._refreshing && s._online && !s._purchases.empty(); },
                                30000));
        // Also proves that the device file was found and read: a wrong name or id in keepTwoDrafts
        // would show up here as no tiles.
        QCOMPARE(purchases->draftTiles().size(), 2);
        QVERIFY(!purchases->filterPanel()->isExpanded());
        checkWindow("purchases");
        checkRows(purchases->listView(), leastRows, "purchases");
        keepScreenshot(QStringLiteral("purchases"));

        // Opened, every control of the panel can be reached, and Apply sends the query.
        click(purchases->filterPanel()->findChild<pemu::FilterPanelHeader*>());
        QVERIFY(QTest::qWaitFor([&] { return purchases->filterPanel()->isExpanded(); }, 5000));
        QTest::qWait(400);  // the body's reveal
        checkWindow("purchases with the filters open");
        // Three at each size, less than the 8 of the large window: the open panel takes room, and
        // checkRows may scroll it away only as far as the page allows.
        checkRows(purchases->listView(), 3, "purchases with the filters open");
        keepScreenshot(QStringLiteral("purchases-filters"));
        // Searches all depths, so the line edit within an editable box is tried as well.
        // isVisibleTo asks whether a control would show if the panel did, which leaves out fields
        // the panel itself hides but keeps those merely scrolled out of view.
        for (QWidget* control : purchases->filterPanel()->findChildren<QWidget*>()) {
            if ((qobject_cast<QComboBox*>(control) || qobject_cast<QLineEdit*>(control) || qobject_cast<QPushButton*>(control))
                && control->isVisibleTo(purchases->filterPanel()))
                QVERIFY2(reachable(control), qPrintable(m_size + QStringLiteral(": a filter control out of reach: ")
                                                         + control->metaObject()->className() + QLatin1Char(' ')
                                                         + control->accessibleName()));
        }
        // The list has been loaded before, so requests are already on record; only a count above
        // this one shows that the button sent a new one. With one request before, the wait ends at
        // two.
        const std::size_t before = m_server->requests("GET", "/purchases").size();
        QVERIFY(reachable(purchases->applyButton()));
        click(purchases->applyButton());
        QVERIFY(QTest::qWaitFor([&] { return m_server->requests("GET", "/purchases").size() > before; }, 20000));
        // The answer must have arrived before the walk goes on, as a refresh in the middle of the
        // next steps could replace the rows that are clicked later.
        QVERIFY(QTest::qWaitFor([&] { return !purchases->controller()->state()._refreshing; }, 20000));

        // The composer over the purchases section: its Draft and Confirm bar stays in the window.
        QVERIFY(reachable(purchases->newPurchaseButton()));
        click(purchases->newPurchaseButton());
        // Looked up straight after the click, which settles before it returns; the composer has to
        // exist by then, while its becoming visible is waited for.
        auto* composer = purchases->findChild<pemu::PurchaseComposer*>();
        QVERIFY(composer);
        QVERIFY(QTest::qWaitFor([&] { return composer->isVisible(); }, 5000));
        checkWindow("purchase composer");
        QVERIFY2(reachable(composer->confirmButton()), qPrintable(m_size));
        QVERIFY2(reachable(composer->draftButton()), qPrintable(m_size));
        keepScreenshot(QStringLiteral("composer"));
        click(composer->backButton());
        // Either end is accepted, the composer deleted or only hidden, so the check does not
        // depend on how the screen keeps it. It must be out of the way before the list beneath is
        // clicked.
        QVERIFY(QTest::qWaitFor([&] { return purchases->findChild<pemu::PurchaseComposer*>() == nullptr
                                             || !purchases->findChild<pemu::PurchaseComposer*>()->isVisible(); },
                                5000));

        // The details of the first purchase.
        QListView* list = purchases->listView();
        // The click goes to the viewport, whose coordinates visualRect uses. The filtered list
        // still needs at least one purchase for row 0 to have a place.
        click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
        pemu::PurchaseDetailsPage* details = nullptr;
        // Searches again at each try, because the page may be made only after the click. Waiting
        // for the loaded phase avoids measuring a page that is still without its content.
        QVERIFY(QTest::qWaitFor([&] { details = purchases->findChild<pemu::PurchaseDetailsPage*>();
                                      return details && details->phase() == pemu::PurchaseDetailsPage::Phase::loaded; },
                                30000));
        checkWindow("purchase details");
        keepScreenshot(QStringLiteral("details"));

        // The catalog, its filters closed and open.
        auto* products = open<ProductCatalogScreen>(WorkspaceSection::products);
        QVERIFY(products);
        // Twenty rows are more than the 8 asked for at most, so a low count later means too little
        // room and not too little data.
        QVERIFY(QTest::qWaitFor([&] { return products->listModel() && products->listModel()->rowCount() >= 20; }, 30000));
        checkWindow("products");
        checkRows(products->listView(), leastRows, "products");
        keepScreenshot(QStringLiteral("products"));
        products->listView()->verticalScrollBar()->setValue(0);  // back up, where the block returns
        settle();
        click(products->filtersButton());
        QVERIFY(products->showFilters());
        checkWindow("products with the filters open");
        checkRows(products->listView(), 3, "products with the filters open");
        products->listView()->verticalScrollBar()->setValue(0);
        settle();
        // Boxes the panel hides in this state are passed over; the others have to be reachable.
        // The list was scrolled back to its top first, since the panel scrolls away with it.
        for (QWidget* control : products->filterPanel()->findChildren<QComboBox*>())
            QVERIFY2(control->isVisibleTo(products->filterPanel()) == false || reachable(control), qPrintable(m_size));
        keepScreenshot(QStringLiteral("products-filters"));

        // Inventory and reports: one scrolling page each, their table as tall as its rows.
        auto* inventory = open<pemu::RetailInventoryScreen>(WorkspaceSection::inventory);
        QVERIFY(inventory);
        // Waits for both the loading and the sync to end: rows from the device alone could be
        // replaced while the table is being measured.
        QVERIFY(QTest::qWaitFor([&] { const auto& c = inventory->controller();
                                      return !c.loading() && !c.syncing() && c.visible().size() >= 20; },
                                30000));
        checkWindow("inventory");
        // Found by object name, since the page may hold other item views. A renamed table gives
        // null, which the first check in checkRows turns into a failure.
        checkRows(inventory->findChild<QAbstractItemView*>(QStringLiteral("inventoryTable")), leastRows, "inventory");
        keepScreenshot(QStringLiteral("inventory"));

        auto* reports = open<pemu::reports::RetailReportsScreen>(WorkspaceSection::reports);
        QVERIFY(reports);
        QVERIFY(QTest::qWaitFor([&] { return !reports->controller()->loading()
                                             && reports->controller()->page().rows.size() >= 20; },
                                30000));
        checkWindow("reports");
        checkRows(reports->findChild<QAbstractItemView*>(QStringLiteral("reportTable")), leastRows, "reports");
        keepScreenshot(QStringLiteral("reports"));

        // There is no main list here and no controller to ask, so a short fixed wait stands before
        // the window check, and rows are not counted.
        QVERIFY(open<pemu::RetailSettingsScreen>(WorkspaceSection::settings));
        QTest::qWait(200);
        checkWindow("settings");
        keepScreenshot(QStringLiteral("settings"));

        // A sheet stands within the window.
        if (m_workspace->bottomNavigation()->isVisible()) {
            click(m_workspace->bottomNavigation()->moreTab());
            QPointer<pemu::BottomSheet> sheet;
            QVERIFY(QTest::qWaitFor([&] { sheet = m_workspace->bottomNavigation()->moreSheet();
                                          return sheet && sheet->panel()->isVisible(); }, 5000));
            QTest::qWait(400);  // slid up
            // The panel is measured and not the sheet around it, since it is the panel that holds
            // the content and slides into place.
            const QRect panel(sheet->panel()->mapTo(m_window.get(), QPoint()), sheet->panel()->size());
            QVERIFY2(m_window->rect().contains(panel), qPrintable(m_size));
            keepScreenshot(QStringLiteral("more"));
            // Escape goes to the window and has to reach the sheet from there. The wait for null
            // makes sure it is deleted, so it neither covers the button clicked next nor affects
            // the window check.
            QTest::keyClick(m_window->windowHandle(), Qt::Key_Escape);
            QVERIFY(QTest::qWaitFor([&] { return !sheet; }, 5000));
            checkWindow("after the sheet");
        }

        // The question before signing out, a card in the middle of the window.
        click(m_workspace->topBar()->logoutButton());
        QPointer<pemu::BottomSheet> question;
        // The top bar makes the question on the click, so its pointer is fetched anew at each try,
        // until the panel is visible.
        QVERIFY(QTest::qWaitFor([&] { question = m_workspace->topBar()->logoutDialog();
                                      return question && question->panel()->isVisible(); }, 5000));
        QTest::qWait(400);
        const QRect card(question->panel()->mapTo(m_window.get(), QPoint()), question->panel()->size());
        QVERIFY2(m_window->rect().contains(card), qPrintable(m_size));
        keepScreenshot(QStringLiteral("sign-out"));
        // Declines the question, so the session is not ended and the last window check still
        // measures the workspace.
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !question; }, 5000));
        checkWindow("after the question");
    }
};

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestScreensFit)
#include "tst_screensfit.moc"
