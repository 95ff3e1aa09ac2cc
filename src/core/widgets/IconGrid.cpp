#include "core/widgets/IconGrid.h"

#include <QToolButton>

#include <QPen>
#include <QPixmap>

namespace pemu::icons {

void useStroke(QPainter& painter, const QColor& colour, qreal width)
{
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
}

QPolygonF polygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QList<QPointF>(points));
}

QPolygonF plusSign(qreal cx, qreal cy, qreal arm, qreal half)
{
    return polygon({{cx - half, cy - arm}, {cx + half, cy - arm}, {cx + half, cy - half}, {cx + arm, cy - half},
                    {cx + arm, cy + half}, {cx + half, cy + half}, {cx + half, cy + arm}, {cx - half, cy + arm},
                    {cx - half, cy + half}, {cx - arm, cy + half}, {cx - arm, cy - half}, {cx - half, cy - half}});
}

QIcon icon(Painter paint, const QColor& colour, int size)
{
    QIcon result;
    for (int scale : {1, 2, 3}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, QRectF(0, 0, size, size), colour);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

QToolButton* iconButton(Painter paint, const QColor& colour, const QString& tip, QWidget* parent, int iconSize, int side)
{
    auto* button = new QToolButton(parent);
    button->setIcon(icon(paint, colour, iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFixedSize(side, side);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

}  // namespace pemu::icons
