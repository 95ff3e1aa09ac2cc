#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace pemu {

// An indeterminate progress circle: an arc that grows, shrinks and turns. It animates only
// while it is shown.
class CircularSpinner : public QWidget {
    Q_OBJECT
public:
    explicit CircularSpinner(int diameter = 20, QWidget* parent = nullptr);

    void setDiameter(int diameter);
    int diameter() const { return m_diameter; }
    void setStrokeWidth(qreal width);   // default: a tenth of the diameter, at least 2
    qreal strokeWidth() const;
    void setColor(const QColor& colour);
    QColor color() const { return m_colour; }
    bool isAnimating() const { return m_timer.isActive(); }

    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    qreal m_stroke = -1;
    QColor m_colour;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

}  // namespace pemu
