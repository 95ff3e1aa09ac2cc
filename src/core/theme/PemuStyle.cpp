/*
 * Draws and measures what the style sheet leaves to the widget style, as a proxy over Fusion that
 * hands the remaining cases to the base. For a drop-down, the size calculation adds the padding
 * and arrow space, the sub-control rectangles divide that same space, and the complex control
 * paints the frame before sending the arrow's rectangle on to the primitive drawing. These steps
 * share the padding and arrow constants, so a change to one must fit the others. Round icon
 * buttons get their hover disc as a primitive and their focus ring after the base has drawn the
 * button.
 */
#include "core/theme/PemuStyle.h"

#include "core/theme/PemuTheme.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/PaintedIcons.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>

namespace pemu {

namespace {

constexpr char16_t kHintBullet = 0x2022;
constexpr int kPaddingX = 13;   // as the text fields
constexpr int kPaddingY = 12;
constexpr int kArrowBox = 22;   // the chevron's place at the end edge, inside the padding

// A null widget gives false, because qobject_cast passes null through, so the drawing methods can
// ask without checking first.
bool isRoundIconButton(const QWidget* widget)
{
    const auto* button = qobject_cast<const QToolButton*>(widget);
    return button != nullptr && button->autoRaise();
}

// Replaces the colour's own alpha instead of scaling it: 0x14 is 20 of 255, about 8 percent
// opaque.
QColor withAlpha(QRgb colour, int alpha)
{
    QColor result = QColor::fromRgba(colour);
    result.setAlpha(alpha);
    return result;
}

}  // namespace

// The proxy takes ownership of the Fusion style it is given, so nothing else may delete it.
PemuStyle::PemuStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int PemuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ComboBox_AllowWheelScrolling:
        // An unfocused drop-down lets the wheel pass to the page that holds it.
        return widget != nullptr && widget->hasFocus() ? 1 : 0;
    case SH_LineEdit_PasswordCharacter:
        return kHintBullet;
    case SH_ComboBox_Popup:
        return 0;  // the list opens below the box, not as a menu over it
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;  // no floppy disk on "Save", no red cross on "Cancel": the theme's buttons are text
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QIcon PemuStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // The month arrows of the date pickers and every other stock arrow: the app's own chevrons.
    switch (icon) {
    case SP_ArrowLeft:
    case SP_ArrowBack:
        return icons::icon(icons::paintChevronLeft, QColor::fromRgba(PemuTheme::text), 20);
    case SP_ArrowRight:
    case SP_ArrowForward:
        return icons::icon(icons::paintChevronRight, QColor::fromRgba(PemuTheme::text), 20);
    case SP_LineEditClearButton: {
        // The option describes the control being drawn, so its direction comes first, then the
        // widget's, then the application's.
        const Qt::LayoutDirection direction = option != nullptr   ? option->direction
                                              : widget != nullptr ? widget->layoutDirection()
                                                                  : QGuiApplication::layoutDirection();
        const bool rtl = direction == Qt::RightToLeft;
        // One icon is kept for each direction, as the base style may answer differently for each.
        // The array is mutable because this method is const. A null answer is not remembered, so
        // it is asked for again at the next call.
        QIcon& kept = m_clearIcons[rtl ? 1 : 0];
        if (kept.isNull()) {
            kept = QProxyStyle::standardIcon(icon, option, widget);
            kept.availableSizes();  // the theme is searched now, once, not at the first paint
        }
        return kept;
    }
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

void PemuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    // Limited to combo boxes, so down arrows on other widgets keep the base look.
    if (element == PE_IndicatorArrowDown && qobject_cast<const QComboBox*>(widget) != nullptr) {
        // A chevron, centred in the arrow's box.
        const QRectF box = option->rect;
        // Half the chevron's width: it spans 9 px across and 4.5 px down, from 2.25 above the
        // centre point to 2.25 below it.
        const qreal half = 4.5;
        const QPointF centre = box.center() + QPointF(0, 1);
        QPainterPath chevron;
        chevron.moveTo(centre + QPointF(-half, -half / 2));
        chevron.lineTo(centre + QPointF(0, half / 2));
        chevron.lineTo(centre + QPointF(half, -half / 2));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool enabled = option->state & State_Enabled;
        painter->setPen(QPen(withAlpha(PemuTheme::mutedText, enabled ? 255 : 110), 1.8, Qt::SolidLine, Qt::RoundCap,
                             Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(chevron);
        painter->restore();
        return;
    }
    // Focus gained by a mouse click lacks the keyboard state and returns without a ring; falling
    // through instead would let Fusion draw its own.
    if (element == PE_FrameFocusRect && qobject_cast<const QPushButton*>(widget) != nullptr) {
        // Fusion's ring is a faint shade of the highlight, which a blue button hides: a ring of
        // the button's contrast instead, white on a dark fill, the primary blue on a light one.
        if (!(option->state & State_KeyboardFocusChange))
            return;
        const QColor fill = option->palette.color(QPalette::Button);
        // A mostly transparent fill counts as light whatever its colour, since the page shows
        // through it. White has lightness 255 and so gets the primary ring.
        const bool dark = fill.alpha() > 128 && fill.lightness() < 140;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(dark ? QColor(Qt::white) : QColor::fromRgba(PemuTheme::primary), 2));
        painter->setBrush(Qt::NoBrush);
        // Just inside the button's edge, following its corners (the style sheet's focus rect is
        // its padded content, which the label fills).
        const QRectF ring = QRectF(widget->rect()).adjusted(3, 3, -3, -3);
        // The ring is inset by 3 px, so its radius shrinks by 3 to stay parallel to the button's
        // corners: 13 becomes 10. The floor of 2 keeps it rounded if the theme's radius is made
        // very small.
        const qreal radius = std::max<qreal>(2, PemuTheme::controlRadius - 3);
        painter->drawRoundedRect(ring, radius, radius);
        painter->restore();
        return;
    }
    if (isRoundIconButton(widget)) {
        if (element == PE_FrameFocusRect)
            return;  // the round ring of drawComplexControl shows the focus
        // At rest nothing is painted and the base is not called, which leaves the button flat on
        // its background. Pressed or checked wins over hovered.
        if (element == PE_PanelButtonTool) {
            const bool pressed = option->state & (State_Sunken | State_On);
            const bool hovered = option->state & State_MouseOver;
            if (!pressed && !hovered)
                return;
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(withAlpha(PemuTheme::primary, pressed ? 0x29 : 0x14));
            // The shorter side is the diameter, so a button of 40 by 32 gets a circle of 32
            // centred in it, not an oval.
            const qreal side = std::min(option->rect.width(), option->rect.height());
            painter->drawEllipse(QRectF(option->rect).center(), side / 2, side / 2);
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void PemuStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const
{
    if (control == CC_ComboBox) {
        const bool enabled = option->state & State_Enabled;
        const bool focused = option->state & State_HasFocus;
        // The dynamic property that PemuTheme::setInputError sets. A widget without it reads as
        // false.
        const bool inError = widget != nullptr && widget->property("error").toBool();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal border = focused ? 1.5 : 1.0;
        // A pen is centred on its path, so the box moves in by half the border: 0.75 px for a
        // focused border of 1.5. Without this the outer half of the line would be clipped.
        const QRectF box = QRectF(option->rect).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        // An error keeps its colour while the box has focus; only the thicker border then shows
        // the focus.
        const QRgb edge = inError ? PemuTheme::error : focused ? PemuTheme::primary : PemuTheme::outline;
        painter->setPen(QPen(QColor::fromRgba(edge), border));
        painter->setBrush(QColor::fromRgba(enabled ? PemuTheme::surface : PemuTheme::pageBackground));
        painter->drawRoundedRect(box, PemuTheme::controlRadius, PemuTheme::controlRadius);
        painter->restore();
        // Copies just the base part of the option, which keeps the state and palette that the
        // chevron's colour depends on, then narrows the rectangle to the arrow's box.
        QStyleOption arrow(*option);
        arrow.rect = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
        drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
        return;
    }
    // The base draws first so that the ring lies on top of the button's panel and icon.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ToolButton && isRoundIconButton(widget) && (option->state & State_HasFocus)
        && (option->state & State_KeyboardFocusChange)) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(withAlpha(PemuTheme::primary, 0x8C), 2));
        painter->setBrush(Qt::NoBrush);
        // Takes off the pen's 2 px width, so the stroke ends at the edge: a side of 40 gives a
        // radius of 19 and an outer edge at 20.
        const qreal side = std::min(option->rect.width(), option->rect.height()) - 2;
        painter->drawEllipse(QRectF(option->rect).center(), side / 2, side / 2);
        painter->restore();
    }
}

QRect PemuStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                               const QWidget* widget) const
{
    if (control != CC_ComboBox)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    // The rectangles below are worked out for left to right; visualRect mirrors them inside the
    // whole box for right to left, which moves the arrow to the left edge.
    const QRect whole = option->rect;
    switch (subControl) {
    // The extra 6 px push the box into the end padding. In a box 200 wide starting at 0, the arrow
    // covers 170 to 191 and the text 13 to 164, so they do not overlap.
    case SC_ComboBoxArrow:
        return visualRect(option->direction, whole,
                          QRect(whole.right() - kPaddingX - kArrowBox + 6, whole.top(), kArrowBox, whole.height()));
    case SC_ComboBoxEditField:
        return visualRect(option->direction, whole,
                          whole.adjusted(kPaddingX, kPaddingY, -(kPaddingX + kArrowBox), -kPaddingY));
    case SC_ComboBoxFrame:
    case SC_ComboBoxListBoxPopup:
        return whole;
    default:
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

QSize PemuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const
{
    // The reverse of the edit field's rectangle: contents of 100 by 20 give a box of 148 by 46,
    // from which the field gets back its 100 of width and 22 of height.
    if (type == CT_ComboBox)
        return {size.width() + 2 * kPaddingX + kArrowBox, size.height() + 2 * kPaddingY + 2};
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

}  // namespace pemu
