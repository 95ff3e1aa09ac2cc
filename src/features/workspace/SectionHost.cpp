#include "features/workspace/SectionHost.h"

#include <QVBoxLayout>

namespace pemu {

SectionHost::SectionHost(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sectionHost"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void SectionHost::replace(SectionScreenBase* screen, WorkspaceSection section, const std::optional<QString>& key)
{
    if (QWidget* old = m_widget) {
        // Closed now (its timers stop on hide) and deleted once control returns to the event
        // loop: the old screen may be the one whose button asked for the change.
        m_layout->removeWidget(old);
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_screen = screen;
    m_widget = screen ? screen->widget() : nullptr;
    m_section = section;
    m_key = key;
    if (m_widget) {
        m_widget->setParent(this);
        m_layout->addWidget(m_widget);
        m_widget->show();
    }
}

}  // namespace pemu
