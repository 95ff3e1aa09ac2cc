#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace pemu {

// Shows or folds away one content widget by animating its height; the content stays anchored at
// the top and whatever lies below the animated height is clipped. Folded, it is zero high and
// the content is hidden (out of the tab order).
class AnimatedReveal : public QWidget {
    Q_OBJECT
public:
    AnimatedReveal(QWidget* content, int durationMs, QWidget* parent = nullptr);

    void setExpanded(bool expanded, bool animate);
    bool isExpanded() const { return m_expanded; }
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int contentHeight(int width) const;
    void placeContent();

    QPointer<QWidget> m_content;
    bool m_expanded = true;
    int m_fromHeight = 0;   // height shown when the running animation began
    QVariantAnimation m_animation;
};

}  // namespace pemu
