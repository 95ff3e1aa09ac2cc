// Built with the app's own entry and areas into a second app library for the host test. Once
// the real host shows its window, it opens the sale-complete card over it with a receipt of 60
// lines, presses Print, and closes the window while the receipt is being made: with
// PEMU_TEST_CLOSE_WHILE=fonts as soon as the job has started, with =pdf once the print service
// is making the PDF (which then waits until the close has been delivered). Everything after the
// close is the host's and the app's own. It reports on standard output what it did and what the
// window told.
#include "core/documents/PrintJobs.h"
#include "core/platform/PlatformServices.h"
#include "core/util/DetachedTask.h"
#include "core/widgets/SnackBar.h"
#include "features/sales/widgets/SaleCompleteDialog.h"

#include "WindowSystemInput.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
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

// After a close: the window goes, or stays and tells why; then it is closed once more.
void closeWindow(QPointer<QWidget> window)
{
    say(QStringLiteral("closing with %1 print job(s) running").arg(pemu::documents::PrintJobs::instance().running()));
    window->windowHandle()->close();
    closeDelivered.release();
    when([window] { return !window || !window->isVisible() || (pemu::SnackBar::current() && pemu::SnackBar::current()->isVisible()); },
         [window] {
             if (!window || !window->isVisible())
                 return;
             say(QStringLiteral("told: ") + pemu::SnackBar::current()->text());
             window->windowHandle()->close();
         });
}

void printThenClose(QWidget* shown)
{
    const QPointer<QWidget> window(shown);
    pemu::PlatformServiceSet services{pemu::PlatformServices::sharedFileSelection(),
                                      pemu::PlatformServices::sharedDataProtection(),
                                      pemu::PlatformServices::sharedLocalUserVerification(),
                                      std::make_shared<HeldPrinting>(pemu::PlatformServices::sharedPrinting()),
                                      pemu::PlatformServices::sharedWebOpener()};
    pemu::PlatformServices::install(std::move(services));

    pemu::SaleCompleteInputs inputs;
    inputs.language = PemuLanguage::english;
    inputs.receipt = sixtyLineReceipt();
    inputs.branchName = QStringLiteral("Main branch");
    inputs.companyName = QStringLiteral("Host Test Pharmacy");
    pemu::startDetached(pemu::showSaleComplete(window, std::move(inputs)), "host driver", "sale complete");

    const auto dialog = [window] { return window ? window->findChild<pemu::SaleCompleteDialog*>() : nullptr; };
    when([dialog] { return dialog() && dialog()->printButton()->isVisible(); }, [window, dialog] {
        pemu::testinput::clickCentre(dialog()->printButton());
        const bool whileMakingPdf = qEnvironmentVariable("PEMU_TEST_CLOSE_WHILE") == QLatin1String("pdf");
        when([whileMakingPdf] { return whileMakingPdf ? pdfStarted.load() : pemu::documents::PrintJobs::instance().running() > 0; },
             [window] { closeWindow(window); });
    });
}

// The host made the application object before it loaded this library.
[[maybe_unused]] const bool started = [] {
    QTimer::singleShot(0, qApp, [] { when([] { return shownWindow() != nullptr; }, [] { printThenClose(shownWindow()); }); });
    return true;
}();

}  // namespace
