#pragma once

#include <QPointer>
#include <QScrollArea>

namespace pemu {

// A scroll area exactly as tall as its content while that fits, and never taller than its
// parent allows: all of the parent's height less `reservedBelow` (but at least half of it).
// A screen's top block (title, search, an open filter panel) sits in one, so on a short window
// it scrolls inside itself and every control stays reachable, while the list below keeps room.
// Transparent and frameless; the content follows its width.
class CappedScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit CappedScrollArea(QWidget* content, QWidget* parent = nullptr);

    void setReservedBelow(int pixels);
    int reservedBelow() const { return m_reservedBelow; }
    // Folds away as the list below is scrolled down (by as much as it is scrolled) and comes
    // back as it returns to its top, so a long list can have the whole height. A list too short
    // to scroll past the block's height twice leaves it in place.
    void collapseWhileScrolling(QAbstractScrollArea* list);
    int collapsedBy() const { return m_collapse; }
    // The height the content asks for at the present width.
    int contentHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateHeight();

    int m_reservedBelow = 0;
    bool m_updating = false;
    QPointer<QAbstractScrollArea> m_follow;
    int m_collapse = 0;
};

}  // namespace pemu
