// Built with the app's own entry and areas into a second app library for the host test. Once
// the real host shows its window, it presses Print over it and closes the window while the
// printout is being made; everything after the close is the host's and the app's own. It
// reports on standard output what it did and what the window told.
//   PEMU_TEST_PRINTOUT=receipt (the default): the sale-complete card with a receipt of 60 lines;
//     with PEMU_TEST_CLOSE_WHILE=press the close comes as the click ends, before anything it
//     queued has run (the card's answer among it); with =fonts as soon as the job has started; with =pdf once the
//     print service is making the PDF (which then waits until the close has been delivered).
//   PEMU_TEST_PRINTOUT=history: a past sale of 60 lines in the sales screen's sale-detail card
//     (as the history opens it), its Print pressed; PEMU_TEST_CLOSE_WHILE works as for the receipt
//     (press or fonts).
//   PEMU_TEST_PRINTOUT=inventory: the inventory screen over a saved catalog of
//     PEMU_TEST_PRODUCTS products (20,000 by default), its Print pressed; the close comes
//     PEMU_TEST_CLOSE_AFTER_MS after the press (0: in the same turn of the event loop), while
//     the report's document is still being made.
#include "core/documents/PrintJobs.h"
#include "core/localization/PemuStrings.h"
#include "core/platform/PlatformServices.h"
#include "core/util/DetachedTask.h"
#include "core/widgets/SnackBar.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/inventory/InventoryController.h"
#include "features/inventory/widgets/RetailInventoryScreen.h"
#include "features/sales/RetailSalesStore.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SaleCompleteDialog.h"
#include "features/sales/widgets/SaleHistoryDialogs.h"

#include "WindowSystemInput.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSemaphore>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> pdfStarted = false;
QSemaphore closeDelivered;

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

// Looks again on later turns of the event loop until `ready`, then does `then` once.
void when(std::function<bool()> ready, std::function<void()> then)
{
    if (ready()) {
        then();
        return;
    }
    QTimer::singleShot(5, qApp, [ready = std::move(ready), then = std::move(then)]() mutable {
        when(std::move(ready), std::move(then));
    });
}

// The host's print service, with the making of the PDF held until the close has been delivered.
class HeldPrinting : public pemu::Printing {
public:
    explicit HeldPrinting(std::shared_ptr<pemu::Printing> real) : m_real(std::move(real)) {}

    QCoro::Task<bool> printPdf(QWidget* parent, QString jobName, std::function<QByteArray()> makePdf) override
    {
        std::function<QByteArray()> held = [makePdf = std::move(makePdf)] {
            pdfStarted = true;
            closeDelivered.tryAcquire(1, 120000);
            return makePdf();
        };
        QCoro::Task<bool> printing = m_real->printPdf(parent, std::move(jobName), std::move(held));
        co_return co_await printing;
    }

private:
    std::shared_ptr<pemu::Printing> m_real;
};

Json sixtyLineReceipt()
{
    Json items = Json::array();
    for (int n = 1; n <= 60; ++n) {
        items.push_back({{"name", QStringLiteral("Item %1").arg(n, 2, 10, QLatin1Char('0')).toStdString()},
                         {"unit", "box"}, {"quantity", 2}, {"price", 1250}, {"line_total", 2500}});
    }
    return {{"invoice_no", "S-60"}, {"date", "2026-01-15 10:30"}, {"items", items}, {"total", 150000},
            {"paid_amount", 150000}, {"due_amount", 0}, {"currency", "IQD"}, {"payment_type", "cash"},
            {"receipt_status", "saved"}};
}

QWidget* shownWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed())
            return widget;
    }
    return nullptr;
}

// The word a close held by a printout gets at once: not what the printout ended in.
bool saysAPrintoutIsBeingFinished(const QString& text)
{
    for (const PemuLanguage language : {PemuLanguage::arabic, PemuLanguage::english, PemuLanguage::kurdish}) {
        if (text == PemuStrings(language).printFinishingBeforeClose())
            return true;
    }
    return false;
}

// After a close: the window goes, or stays and tells why; then it is closed once more.
void closeWindow(QPointer<QWidget> window)
{
    say(QStringLiteral("closing with %1 print job(s) running").arg(pemu::documents::PrintJobs::instance().running()));
    window->windowHandle()->close();
    closeDelivered.release();
    if (pemu::SnackBar::current() != nullptr && saysAPrintoutIsBeingFinished(pemu::SnackBar::current()->text()))
        say(QStringLiteral("held: ") + pemu::SnackBar::current()->text());
    when([window] { return !window || !window->isVisible()
                           || (pemu::SnackBar::current() && pemu::SnackBar::current()->isVisible()
                               && !saysAPrintoutIsBeingFinished(pemu::SnackBar::current()->text())); },
         [window] {
             if (!window || !window->isVisible())
                 return;
             say(QStringLiteral("told: ") + pemu::SnackBar::current()->text());
             window->windowHandle()->close();
         });
}

void holdThePdfUntilTheClose()
{
    pemu::PlatformServiceSet services{pemu::PlatformServices::sharedFileSelection(),
                                      pemu::PlatformServices::sharedDataProtection(),
                                      pemu::PlatformServices::sharedLocalUserVerification(),
                                      std::make_shared<HeldPrinting>(pemu::PlatformServices::sharedPrinting()),
                                      pemu::PlatformServices::sharedWebOpener()};
    pemu::PlatformServices::install(std::move(services));
}

// The branch's catalog as a download leaves it: `count` products with stock.
QCoro::Task<> saveCatalog(int count)
{
    Json products = Json::array();
    for (int n = 1; n <= count; ++n) {
        products.push_back({{"id", n},
                            {"name", QStringLiteral("Product %1").arg(n, 5, 10, QLatin1Char('0')).toStdString()},
                            {"code", "C-" + std::to_string(n)},
                            {"category_name", "Tablets"},
                            {"base_unit_name", "box"},
                            {"stock_quantity", 5 + n % 40},
                            {"low_stock_threshold", 10},
                            {"batches", Json::array()},
                            {"is_active", true}});
    }
    RetailCatalogStore store;
    QCoro::Task<> saving = store.saveSync(1, 1, 1, true, std::move(products), Json("2026-01-15T10:00:00.000000Z"));
    co_await saving;
}

// A section's screen over the window's own content, as the section stands in the workspace:
// user 1 of company 1 on branch 1, in English, offline.
template <typename Screen, typename Inputs>
Screen* screenOver(QWidget* window, Inputs inputs)
{
    inputs.language = PemuLanguage::english;
    inputs.userId = 1;
    inputs.companyId = 1;
    inputs.branchId = 1;
    inputs.offline = true;
    auto* screen = new Screen(inputs, window);
    screen->setGeometry(window->rect());
    screen->show();
    screen->raise();
    return screen;
}

QCoro::Task<> printInventoryThenClose(QPointer<QWidget> window)
{
    const int count = qEnvironmentVariableIsSet("PEMU_TEST_PRODUCTS") ? qEnvironmentVariableIntValue("PEMU_TEST_PRODUCTS") : 20000;
    QCoro::Task<> saving = saveCatalog(count);
    co_await saving;
    if (!window)
        co_return;
    RetailInventoryInputs inputs;
    inputs.canView = true;
    auto* screen = screenOver<pemu::RetailInventoryScreen>(window, inputs);
    const QPointer<QPushButton> print = screen->findChild<QPushButton*>(QStringLiteral("inventoryPrint"));
    const QPointer<pemu::RetailInventoryScreen> shown(screen);
    when([shown, print, count] {
        return shown && print && print->isVisible() && print->isEnabled() && !shown->controller().loading()
               && shown->controller().visible().size() == std::size_t(count);
    }, [window, print] {
        const int after = qEnvironmentVariableIntValue("PEMU_TEST_CLOSE_AFTER_MS");
        pemu::testinput::clickCentre(print);
        say(QStringLiteral("pressed Print"));
        if (after <= 0)
            closeWindow(window);
        else
            QTimer::singleShot(after, qApp, [window] { closeWindow(window); });
    });
}

// Print pressed on `print`; the close comes with the press (before anything the press queued
// has run) or once the job has started, by PEMU_TEST_CLOSE_WHILE.
void pressPrintThenClose(QPointer<QWidget> window, QPushButton* print)
{
    if (qEnvironmentVariable("PEMU_TEST_CLOSE_WHILE") == QLatin1String("press")) {
        QObject::connect(print, &QPushButton::clicked, window, [window] { closeWindow(window); }, Qt::SingleShotConnection);
        pemu::testinput::clickCentre(print);
        return;
    }
    pemu::testinput::clickCentre(print);
    const bool whileMakingPdf = qEnvironmentVariable("PEMU_TEST_CLOSE_WHILE") == QLatin1String("pdf");
    when([whileMakingPdf] { return whileMakingPdf ? pdfStarted.load() : pemu::documents::PrintJobs::instance().running() > 0; },
         [window] { closeWindow(window); });
}

// What the sales screen does with a past sale once the server has sent it: the detail card, and
// the print when the card was left with Print.
QCoro::Task<> showPastSale(QPointer<pemu::RetailSalesScreen> screen, Json detail)
{
    QCoro::Task<pemu::RetailSalesController::SaleDetailAction> showing = screen->_showSaleDetail(detail, 5901);
    const pemu::RetailSalesController::SaleDetailAction action = co_await showing;
    if (screen && action == pemu::RetailSalesController::SaleDetailAction::print) {
        QCoro::Task<> printing = screen->controller()->_printHistoricalSale(std::move(detail));
        co_await printing;
    }
}

QCoro::Task<> printPastSaleThenClose(QPointer<QWidget> window)
{
    // The branch lets past sales be printed, as the last refresh left the sales file.
    pemu::SalesDocumentParts parts;
    parts.options = {{"base_currency", "IQD"}, {"can_print", true}};
    pemu::RetailSalesStore store;
    QCoro::Task<> saving = store.write(1, 1, 1, std::move(parts));
    co_await saving;
    if (!window)
        co_return;
    RetailSalesInputs inputs;
    inputs.canSell = true;
    inputs.companyName = QStringLiteral("Host Test Pharmacy");
    inputs.branchName = QStringLiteral("Main branch");
    auto* screen = screenOver<pemu::RetailSalesScreen>(window, inputs);
    const QPointer<pemu::RetailSalesScreen> shown(screen);
    when([shown] { return !shown || (shown->controller() && !shown->controller()->state().loading); }, [window, shown] {
        if (!shown)
            return;
        Json detail = sixtyLineReceipt();
        detail["invoice_no"] = "S-1-5901";
        pemu::startDetached(showPastSale(shown, std::move(detail)), "host driver", "past sale");
        const auto card = [window] { return window ? window->findChild<pemu::SaleDetailDialog*>() : nullptr; };
        when([card] { return card() && card()->printButton() && card()->printButton()->isVisible(); },
             [window, card] {
                 // Its buttons follow the 60 lines: scrolled into view, as the user would.
                 card()->scrollArea()->ensureWidgetVisible(card()->printButton());
                 pressPrintThenClose(window, card()->printButton());
             });
    });
}

void printThenClose(QWidget* shown)
{
    const QPointer<QWidget> window(shown);
    holdThePdfUntilTheClose();
    if (qEnvironmentVariable("PEMU_TEST_PRINTOUT") == QLatin1String("inventory")) {
        pemu::startDetached(printInventoryThenClose(window), "host driver", "inventory printout");
        return;
    }
    if (qEnvironmentVariable("PEMU_TEST_PRINTOUT") == QLatin1String("history")) {
        pemu::startDetached(printPastSaleThenClose(window), "host driver", "past sale printout");
        return;
    }

    pemu::SaleCompleteInputs inputs;
    inputs.language = PemuLanguage::english;
    inputs.receipt = sixtyLineReceipt();
    inputs.branchName = QStringLiteral("Main branch");
    inputs.companyName = QStringLiteral("Host Test Pharmacy");
    pemu::startDetached(pemu::showSaleComplete(window, std::move(inputs)), "host driver", "sale complete");

    const auto dialog = [window] { return window ? window->findChild<pemu::SaleCompleteDialog*>() : nullptr; };
    when([dialog] { return dialog() && dialog()->printButton()->isVisible(); },
         [window, dialog] { pressPrintThenClose(window, dialog()->printButton()); });
}

// The host made the application object before it loaded this library.
[[maybe_unused]] const bool started = [] {
    QTimer::singleShot(0, qApp, [] { when([] { return shownWindow() != nullptr; }, [] { printThenClose(shownWindow()); }); });
    return true;
}();

}  // namespace
