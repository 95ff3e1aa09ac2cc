#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <chrono>

namespace pemu {

// The frosted glass under a translucent surface (the login card, the top bar): a blurred copy
// of what lies behind the surface, painted just below it. The copy is made from the layers that
// paint the background (the first is the one the others and the surface sit in), each without
// its children, at an eighth of the size, then blurred. It is kept until the background changes:
// a layer resizes, moves, shows or hides, or the surface moves over it.
class FrostedBackdrop : public QWidget {
public:
    FrostedBackdrop(QWidget* surface, const QList<QWidget*>& layers, qreal cornerRadius);

    // How many copies were made so far, and what the last one and the last paint cost.
    int refreshCount() const { return m_refreshes; }
    std::chrono::nanoseconds lastRefreshTime() const { return m_refreshTime; }
    std::chrono::nanoseconds lastPaintTime() const { return m_paintTime; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followSurface();
    QRect areaInSource() const;
    void refresh(const QRect& area);

    QPointer<QWidget> m_surface;
    QList<QPointer<QWidget>> m_layers;
    qreal m_radius;
    QImage m_copy;        // the blurred background around the area, at an eighth of the size
    QPixmap m_shown;      // the copy's part under the surface at full size, in the surface's shape
    QRect m_copiedFrom;   // the part of the first layer the copy covers, in its coordinates
    QRect m_area;         // the surface's place when the copy was made
    bool m_dirty = true;
    int m_refreshes = 0;
    std::chrono::nanoseconds m_refreshTime{0};
    std::chrono::nanoseconds m_paintTime{0};
};

}  // namespace pemu
