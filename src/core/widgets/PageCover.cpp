/*
 * Takes the widgets beside a page out of use while the page is shown, and gives them back when it
 * hides. coverWhatIsUnder() attaches one event filter to the page as its child; the page's Show
 * and Hide events then lead to cover() and uncover(). The two work as a pair: m_covering makes a
 * repeat of either do nothing, while m_disabled and m_focusBefore hold what uncover() has to put
 * back.
 */
#include "core/widgets/PageCover.h"

#include "core/widgets/DoublePressGuard.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace pemu {

namespace {

constexpr char kCoverName[] = "pemuPageCover";

class PageCover : public QObject {
public:
    explicit PageCover(QWidget* page) : QObject(page), m_page(page)
    {
        setObjectName(QLatin1String(kCoverName));
        page->installEventFilter(this);
        // A page already on screen sends no Show event for this filter to see, so it is covered at
        // once.
        if (page->isVisible())
            cover();
    }
    ~PageCover() override { uncover(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_page && event->type() == QEvent::Show)
            cover();
        else if (watched == m_page && event->type() == QEvent::Hide)
            uncover();
        return false;
    }

private:
    void cover()
    {
        QWidget* parent = m_page->parentWidget();
        if (m_covering || parent == nullptr)
            return;
        m_covering = true;
        DoublePressGuard::surfaceAppeared(m_page);
        // Noted before the loop: Qt takes the focus away from a widget that gets disabled.
        m_focusBefore = QApplication::focusWidget();
        for (QObject* child : parent->children()) {
            auto* sibling = qobject_cast<QWidget*>(child);
            // Only what is enabled now: what the screen disabled itself is its own to enable.
            if (sibling == nullptr || sibling == m_page || sibling->isWindow() || !sibling->isEnabled())
                continue;
            sibling->setEnabled(false);
            // Held as guarded pointers, so a sibling deleted while the page is up is skipped in
            // uncover().
            m_disabled.append(sibling);
        }
        // Typing goes on in the page: its first control takes the focus unless one already has it.
        const QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && m_page->isAncestorOf(focus))
            return;
        // The focus chain is a ring, so the walk ends when it comes back to the page.
        for (QWidget* next = m_page->nextInFocusChain(); next != nullptr && next != m_page; next = next->nextInFocusChain()) {
            if (m_page->isAncestorOf(next) && next->isVisibleTo(m_page) && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }

    void uncover()
    {
        if (!m_covering)
            return;
        m_covering = false;
        // What the page covered is under the pointer again.
        DoublePressGuard::surfaceAppeared(m_page->parentWidget());
        for (const QPointer<QWidget>& sibling : std::as_const(m_disabled)) {
            if (sibling)
                sibling->setEnabled(true);
        }
        m_disabled.clear();
        QWidget* focus = QApplication::focusWidget();
        // The focus returns only from the page or from nowhere; if it has already moved to another
        // widget, it stays there.
        if (m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled()
            && (focus == nullptr || m_page->isAncestorOf(focus) || focus == m_page))
            m_focusBefore->setFocus(Qt::OtherFocusReason);
    }

    QWidget* m_page;
    bool m_covering = false;
    QList<QPointer<QWidget>> m_disabled;
    QPointer<QWidget> m_focusBefore;
};

}  // namespace

void coverWhatIsUnder(QWidget* page)
{
    // The named direct child is the mark that this page already has its cover.
    if (page != nullptr && page->findChild<QObject*>(QLatin1String(kCoverName), Qt::FindDirectChildrenOnly) == nullptr)
        new PageCover(page);
}

}  // namespace pemu
