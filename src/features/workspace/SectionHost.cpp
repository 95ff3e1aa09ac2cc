#include "features/workspace/SectionHost.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace pemu {

namespace {

// The page's layout. The scroll area makes a page whose layout has a height for its width that
// tall, which is the screen's preferred height: a till with its sync notice then stood taller
// than the room between the top bar and the navigation, and its cart bar was under the
// navigation until the page was scrolled. Without it the page is as tall as the section's
// visible height, or as the screen's least height when that is more (and then it scrolls); the
// screen's own layout shares that height out, its lists giving way to a notice.
class PageLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    bool hasHeightForWidth() const override { return false; }
};

}  // namespace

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
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("sectionPage"));
    m_pageLayout = new PageLayout(m_page);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(0);
    m_scroll->setWidget(m_page);
    // The scroll area would fill the page's background; the workspace's page shows through.
    m_page->setAutoFillBackground(false);
}

void SectionHost::replace(SectionScreenBase* screen, WorkspaceSection section, const std::optional<QString>& key)
{
    if (QWidget* old = m_widget) {
        // Closed now (its timers stop on hide) and deleted once control returns to the event
        // loop: the old screen may be the one whose button asked for the change.
        m_pageLayout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_screen = screen;
    m_widget = screen ? screen->widget() : nullptr;
    m_section = section;
    m_key = key;
    if (m_widget) {
        m_pageLayout->addWidget(m_widget);
        m_widget->show();
    }
}

}  // namespace pemu
