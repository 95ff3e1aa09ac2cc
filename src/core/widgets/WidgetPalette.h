#pragma once

#include <QPainter>
#include <QPainterPath>

#include "core/theme/PemuTheme.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// The theme's colours and type as the shared widgets use them.
namespace pemu::palette {

inline QColor primary() { return QColor::fromRgba(PemuTheme::primary); }
inline QColor error() { return QColor::fromRgba(PemuTheme::error); }
inline QColor surface() { return QColor::fromRgba(PemuTheme::surface); }
inline QColor ink() { return QColor::fromRgba(PemuTheme::text); }          // dark navy text
inline QColor mutedInk() { return QColor::fromRgba(PemuTheme::mutedText); }
inline QColor outline() { return QColor::fromRgba(PemuTheme::outline); }   // thin pale borders
inline QColor snackBackground() { return QColor::fromRgba(0xFF2E3036u); }

inline QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// Size (logical pixels) and weight (CSS scale, 800 = extra bold) only, for setFont(): the family
// keeps following the application font, so a change of language needs no second call.
inline QFont sized(int pixelSize, int weight)
{
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The widget's present font at another size and weight, for painting.
inline QFont font(const QFont& base, int pixelSize, int weight)
{
    QFont f(base);
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The header row of the app's tables (reports, inventory): grey bold captions on white over a
// thin rule, not the platform's raised buttons.
inline QString tableHeaderStyleSheet()
{
    return QStringLiteral("QHeaderView::section{color:#5F6B7A;font-weight:bold;font-size:11px;background:white;"
                          "border:none;border-bottom:1px solid #E2EAF0;padding:6px;}");
}

// A control shows the focus it took from the keyboard; a click leaves none behind.
inline bool focusShown(const QWidget* widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// The ring a painted control draws while it has the keyboard focus.
inline void paintFocusRing(QPainter& painter, const QPainterPath& shape, QColor colour = primary())
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(colour, 0x80), 1.5));
    painter.drawPath(shape);
    painter.restore();
}

}  // namespace pemu::palette
