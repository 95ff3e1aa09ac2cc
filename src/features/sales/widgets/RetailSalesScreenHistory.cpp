#include "features/sales/RetailSalePrinter.h"
#include "features/sales/SaleHistory.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SaleHistoryDialogs.h"
#include "features/sales/widgets/SalesHistoryPane.h"

#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace pemu {

void RetailSalesScreen::ensureHistoryView()
{
    // Made when the history is first opened: most visits to the point of sale never open it,
    // and the section opens sooner without it.
    if (m_historyView != nullptr)
        return;
    m_historyView = new SalesHistoryPane(*m_controller, m_historyPane);
    m_historyPane->layout()->addWidget(m_historyView);
}

void RetailSalesScreen::installHistory()
{
    QPointer<RetailSalesScreen> self(this);
    m_controller->setSaleDetailShower(
        [self](Json detail, long long saleId) -> QCoro::Task<RetailSalesController::SaleDetailAction> {
            if (!self)
                co_return RetailSalesController::SaleDetailAction::close;
            co_return co_await self->_showSaleDetail(std::move(detail), saleId);
        });
    m_controller->setReturnAsker([self](sales::ReturnDialogInputs inputs) -> QCoro::Task<std::optional<Json>> {
        if (!self)
            co_return std::nullopt;
        co_return co_await self->_openReturnDialog(std::move(inputs));
    });
    m_controller->setInvoicePrinter(
        [self](Json detail, QString language, QString branchName, QString companyName) -> QCoro::Task<> {
            documents::PrintJobs::Job job = self ? self->takePressedPrint() : documents::PrintJobs::Job{};
            QCoro::Task<> printing = RetailSalePrinter::printInvoice(std::move(detail), std::move(language),
                                                                     std::move(branchName), std::move(companyName),
                                                                     self.data(), std::move(job));
            co_await printing;
        });
}

QCoro::Task<RetailSalesController::SaleDetailAction> RetailSalesScreen::_showSaleDetail(Json detail, long long saleId)
{
    const PemuLanguage language = m_controller->inputs().language;
    const Json& options = m_controller->state().options;
    const sales::SaleDetailTexts texts = sales::saleDetailTexts(PemuStrings(language), detail, saleId, options);
    const bool canReturn = sales::optionGranted(options, "can_return") || sales::optionGranted(options, "can_historical_return");
    auto* dialog = new SaleDetailDialog(this, language, texts, sales::optionGranted(options, "can_print"), canReturn);
    // The dialog answers a turn after the press: the job counts from the press itself, so that a
    // close in between waits for the receipt too.
    if (QPushButton* print = dialog->printButton()) {
        connect(print, &QPushButton::clicked, this, [this] {
            if (!m_pressedPrint)
                m_pressedPrint.emplace();
        });
    }
    dialog->open();
    QPointer<RetailSalesScreen> self(this);
    const RetailSalesController::SaleDetailAction action = co_await dialog->result();
    // The controller prints at once when it may; a press it did not act on counts no longer.
    if (self)
        QTimer::singleShot(0, self, [this] { m_pressedPrint.reset(); });
    co_return action;
}

documents::PrintJobs::Job RetailSalesScreen::takePressedPrint()
{
    if (!m_pressedPrint)
        return {};
    documents::PrintJobs::Job job(std::move(*m_pressedPrint));
    m_pressedPrint.reset();
    return job;
}

QCoro::Task<std::optional<Json>> RetailSalesScreen::_openReturnDialog(sales::ReturnDialogInputs inputs)
{
    auto* dialog = new SaleReturnDialog(this, m_controller->inputs().language, std::move(inputs));
    dialog->open();
    co_return co_await dialog->result();
}

}  // namespace pemu
