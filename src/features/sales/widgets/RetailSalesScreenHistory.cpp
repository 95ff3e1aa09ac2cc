#include "features/sales/RetailSalePrinter.h"
#include "features/sales/SaleHistory.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SaleHistoryDialogs.h"
#include "features/sales/widgets/SalesHistoryPane.h"

#include <QLayout>
#include <QPointer>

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
            QCoro::Task<> printing = RetailSalePrinter::printInvoice(std::move(detail), std::move(language),
                                                                     std::move(branchName), std::move(companyName),
                                                                     self.data());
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
    dialog->open();
    co_return co_await dialog->result();
}

QCoro::Task<std::optional<Json>> RetailSalesScreen::_openReturnDialog(sales::ReturnDialogInputs inputs)
{
    auto* dialog = new SaleReturnDialog(this, m_controller->inputs().language, std::move(inputs));
    dialog->open();
    co_return co_await dialog->result();
}

}  // namespace pemu
