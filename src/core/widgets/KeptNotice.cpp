#include "core/widgets/KeptNotice.h"

#include "core/widgets/SnackBar.h"

#include <QEvent>
#include <QWidget>

namespace pemu {

KeptNotice::KeptNotice(QWidget* opener) : QObject(opener), m_opener(opener)
{
    opener->installEventFilter(this);
    // Before its snack bar hears of it: a notice does not come back over a going opener.
    connect(opener, &QObject::destroyed, this, [this] { m_text.clear(); });
}

void KeptNotice::show(const QString& text)
{
    m_text = text;
    if (m_bar) {
        // Its replacement must not bring the old text back.
        SnackBar* old = m_bar;
        m_bar = nullptr;
        old->dismiss();
    }
    showAgain();
}

void KeptNotice::showAgain()
{
    if (m_text.isEmpty() || m_bar || !m_opener->isVisible())
        return;
    m_bar = SnackBar::showLasting(m_opener, m_text);
    if (!m_bar)
        return;
    m_bar->installEventFilter(this);
    // Its time is up, or the opener was hidden: back at once, or once the opener shows again.
    connect(m_bar, &SnackBar::dismissed, this, [this, bar = m_bar.data()] {
        if (m_bar != bar)
            return;
        m_bar = nullptr;
        showAgain();
    });
}

bool KeptNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_opener && event->type() == QEvent::Show) {
        showAgain();
    } else if (m_bar && watched == m_bar.data() && event->type() == QEvent::MouseButtonPress) {
        m_text.clear();
        m_bar->dismiss();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace pemu
