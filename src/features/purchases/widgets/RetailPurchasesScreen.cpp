#include "features/purchases/widgets/RetailPurchasesScreen.h"

#include "core/widgets/CircularSpinner.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/WidgetPalette.h"
#include "features/purchases/widgets/PurchasesConnectionView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pemu {

RetailPurchasesScreen::RetailPurchasesScreen(RetailPurchasesInputs inputs, QWidget* parent)
    : RetailPurchasesScreen(std::move(inputs), RetailPurchasesTimings{}, Clock::system(), parent)
{
}

RetailPurchasesScreen::RetailPurchasesScreen(RetailPurchasesInputs inputs, RetailPurchasesTimings timings,
                                             const Clock& clock, QWidget* parent)
    : QWidget(parent), m_controller(new RetailPurchasesController(std::move(inputs), timings, clock, this))
{
    setObjectName(QStringLiteral("purchasesScreen"));
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(palette::sized(22, QFont::Bold));
    m_connection = new PurchasesConnectionView(this);
    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_spinner = new CircularSpinner(28, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(m_title);
    layout->addWidget(m_connection);
    layout->addWidget(m_error);
    layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_controller, &RetailPurchasesController::changed, this, &RetailPurchasesScreen::redraw);
    connect(m_controller, &RetailPurchasesController::toast, this, [this](const QString& text) {
        if (isVisible())
            SnackBar::show(this, text);
    });
    redraw();
}

RetailPurchasesScreen::~RetailPurchasesScreen()
{
    m_controller->close();
}

void RetailPurchasesScreen::setInputs(RetailPurchasesInputs inputs)
{
    m_controller->setInputs(std::move(inputs));
}

void RetailPurchasesScreen::applyLanguage(PemuLanguage language)
{
    RetailPurchasesInputs inputs = m_controller->inputs();
    if (inputs.language == language)
        return;
    inputs.language = language;
    m_controller->setInputs(std::move(inputs));
}

void RetailPurchasesScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_controller->show();
}

void RetailPurchasesScreen::redraw()
{
    const PemuLanguage language = m_controller->inputs().language;
    const PurchasesScreenState& state = m_controller->state();
    setLayoutDirection(language == PemuLanguage::english ? Qt::LeftToRight : Qt::RightToLeft);
    m_title->setText(m_controller->strings().purchases());
    m_connection->present(language, state._online, static_cast<int>(state._drafts.size()));
    m_error->setVisible(state._error.has_value());
    m_error->setText(state._error.value_or(QString()));
    m_spinner->setVisible(state._loading);
}

}  // namespace pemu
