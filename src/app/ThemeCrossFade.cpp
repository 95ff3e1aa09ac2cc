/*
 * Blends a change of look by laying a fading snapshot over the widget, which is restyled
 * underneath. A hidden or empty target is left alone.
 */
#include "app/ThemeCrossFade.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

namespace pemu {

void crossFade(QWidget* target, std::chrono::milliseconds duration)
{
    if (!target || !target->isVisible() || target->size().isEmpty())
        return;
    auto* cover = new QLabel(target);
    cover->setObjectName(QStringLiteral("themeCrossFade"));
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Grabbed while the cover is still hidden, so the picture does not contain the cover itself.
    cover->setPixmap(target->grab());
    cover->setGeometry(target->rect());
    auto* opacity = new QGraphicsOpacityEffect(cover);
    cover->setGraphicsEffect(opacity);
    cover->show();
    cover->raise();
    // Owned by the cover, so deleting the cover also frees it.
    auto* fade = new QPropertyAnimation(opacity, "opacity", cover);
    fade->setDuration(int(duration.count()));
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    fade->start();
}

}  // namespace pemu
