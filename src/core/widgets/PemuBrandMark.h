#pragma once

#include <QImage>
#include <QWidget>

// The brand symbol as a square of `size` logical pixels: the whole image, aspect kept, centred.
// The image is white on transparent, so callers place it on a coloured tile.
class PemuBrandMark : public QWidget {
    Q_OBJECT

public:
    static inline const QString imageAsset = QStringLiteral("assets/brand/pemu_symbol_white.png");

    explicit PemuBrandMark(qreal size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_side;
    QImage m_scaled;  // the image fitted to the side at the last device pixel ratio
    qint64 m_scaledFrom = 0;
};
