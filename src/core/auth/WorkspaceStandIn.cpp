/*
 * Shows the company, user and branch names in a centred column above a sign-out button. The
 * constructor builds the labels and button once, and setInputs refills them from each new set of
 * inputs, so both paths share one way of filling the page.
 */
#include "core/auth/WorkspaceStandIn.h"

#include "core/localization/PemuStrings.h"
#include "core/widgets/WidgetPalette.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pemu {
namespace {

QLabel* nameLabel(QWidget* parent, int size, int weight)
{
    auto* label = new QLabel(parent);
    // Names are shown literally, even where they contain markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(palette::sized(size, weight));
    return label;
}

}  // namespace

WorkspaceStandIn::WorkspaceStandIn(const WorkspaceInputs& inputs, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("workspaceStandIn"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    m_company = nameLabel(this, 19, 800);
    m_user = nameLabel(this, 14, 400);
    m_branch = nameLabel(this, 13, 700);
    layout->addWidget(m_company);
    layout->addWidget(m_user);
    layout->addWidget(m_branch);
    layout->addSpacing(16);
    m_signOut = new QPushButton(this);
    connect(m_signOut, &QPushButton::clicked, this, [this] {
        // Read from m_inputs at the click, so the latest callback runs; an empty one does nothing.
        if (m_inputs.onLogout)
            m_inputs.onLogout();
    });
    layout->addWidget(m_signOut, 0, Qt::AlignHCenter);
    layout->addStretch();
    // Comes last because it writes to the widgets made above.
    setInputs(inputs);
}

void WorkspaceStandIn::setInputs(const WorkspaceInputs& inputs)
{
    m_inputs = inputs;
    m_company->setText(inputs.companyName);
    m_user->setText(inputs.userName);
    m_branch->setText(inputs.branchName);
    m_signOut->setText(PemuStrings(inputs.language).logout());
}

}  // namespace pemu
