#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace pemu {

// An on/off switch drawn as a rounded track with a sliding thumb. Checkable; Space toggles it
// when it has keyboard focus.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QVariantAnimation m_slide;   // 0 = off position, 1 = on position
};

}  // namespace pemu
