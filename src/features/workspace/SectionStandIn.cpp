/*
 * Builds a widget whose one centred label names its section. The constructor leaves the label
 * empty; showTitle fills it, and SectionStandIn calls that when built and on each setInputs, so a
 * new language retitles it.
 */
#include "features/workspace/SectionStandIn.h"

#include "core/theme/PemuTheme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pemu {

SectionStandInView::SectionStandInView(WorkspaceSection section, QWidget* parent) : QWidget(parent), m_section(section)
{
    setObjectName(QStringLiteral("sectionStandIn"));
    m_title = new QLabel(this);
    // Plain text shows the title literally, even if it holds markup characters.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    PemuTheme::applyTextStyle(m_title, PemuTextRole::headlineMedium);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(m_title, 1);
}

QString SectionStandInView::title() const
{
    return m_title->text();
}

void SectionStandInView::showTitle(PemuLanguage language)
{
    m_title->setText(sectionTitle(m_section, PemuStrings(language)));
}

}  // namespace pemu
