#include "features/workspace/SectionHost.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace pemu {

SectionHost::SectionHost(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sectionHost"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // A screen that needs more room than the window has scrolls here; it never makes the window
    // grow past the screen (the window's minimum size would follow the screen's).
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sectionScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setMinimumSize(1, 1);
    m_scroll->setFocusPolicy(Qt::NoFocus);  // not a stop of its own in the Tab order
    m_layout->addWidget(m_scroll);
}

void SectionHost::replace(SectionScreenBase* screen, WorkspaceSection section, const std::optional<QString>& key)
{
    if (QWidget* old = m_scroll->takeWidget()) {
        // Closed now (its timers stop on hide) and deleted once control returns to the event
        // loop: the old screen may be the one whose button asked for the change.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_screen = screen;
    m_widget = screen ? screen->widget() : nullptr;
    m_section = section;
    m_key = key;
    if (m_widget) {
        // The scroll area would fill the screen's background; the workspace's page shows through.
        const bool fills = m_widget->autoFillBackground();
        m_scroll->setWidget(m_widget);
        m_widget->setAutoFillBackground(fills);
        m_widget->show();
    }
}

}  // namespace pemu
