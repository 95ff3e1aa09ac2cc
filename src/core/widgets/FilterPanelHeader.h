#pragma once

#include <QAbstractButton>
#include <QPointF>
#include <QVariantAnimation>

#include <optional>

namespace pemu {

class ElidedTextLabel;

// The filter panel's header row: title and optional subtitle, the active-filter badge, the tune
// icon and, when the panel folds, a chevron that turns to point up while it is open. A tap
// target with an ink ripple only when the panel folds.
class FilterPanelHeader : public QAbstractButton {
    Q_OBJECT
public:
    explicit FilterPanelHeader(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const std::optional<QString>& subtitle);
    // Absent, 0 or negative: no badge.
    void setActiveCount(std::optional<int> count);
    void setCollapsible(bool collapsible);
    // Subtitle lines and chevron direction follow the panel's state.
    void setExpanded(bool expanded, bool animate);

    QString badgeText() const;
    // 0 pointing down, 180 pointing up.
    qreal chevronAngle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    ElidedTextLabel* m_title = nullptr;
    ElidedTextLabel* m_subtitle = nullptr;
    QWidget* m_badge = nullptr;
    QWidget* m_badgeGap = nullptr;
    QWidget* m_chevronGap = nullptr;
    QWidget* m_chevron = nullptr;
    bool m_collapsible = false;
    bool m_hovered = false;
    QVariantAnimation m_turn;     // chevron angle
    QVariantAnimation m_ripple;   // 0..1 spread of the ink from the press point
    QVariantAnimation m_fade;     // ink opacity after release
    QPointF m_pressAt;
};

}  // namespace pemu
