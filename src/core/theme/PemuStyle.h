#pragma once

#include <QIcon>
#include <QProxyStyle>

namespace pemu {

// What the theme's style sheet cannot say, on top of the platform style:
//   - a closed drop-down changes its value under the mouse wheel only while it has the focus;
//     otherwise the wheel scrolls the page around it (scrolling a form must not change a
//     supplier on the way);
//   - password bullets are the small bullet of the hint text ("••••••••"), not a large disc;
//   - round icon buttons (auto-raise tool buttons) show a round hover and focus, never a square;
//   - a drop-down is drawn like a text field (white, 13 radius, 1 px outline, 1.5 px primary
//     when focused, 13/12 padding) with a chevron in the hint colour at its end edge;
//   - a text field's clear button takes the icon theme's icon looked up once: each lookup
//     searches the theme's folders, in the click that opens a screen with a search field.
class PemuStyle : public QProxyStyle {
    Q_OBJECT
public:
    PemuStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    mutable QIcon m_clearIcons[2];  // left to right, right to left
};

}  // namespace pemu
