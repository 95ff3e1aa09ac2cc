/*
 * Turns the theme's colours, sizes and font family into a font, a palette and a style sheet, and
 * puts them on the running application. Applying installs the widget style and behaviour helpers
 * first, then the palette and font, tells existing windows about them, and sets the sheet last.
 * The per-widget helpers work after that: text roles write a font and palette directly, while
 * cards and input errors set dynamic properties that the sheet's selectors match, followed by a
 * new polish. The input padding here has the same values as in PemuStyle, and the two must change
 * together for drop-downs to match text fields.
 */
#include "core/theme/PemuTheme.h"

#include "core/theme/AppFonts.h"
#include "core/theme/PemuStyle.h"
#include "core/theme/ThemeWidgetPolish.h"
#include "core/widgets/DoublePressGuard.h"
#include "core/widgets/ScanWatch.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QStyle>
#include <QWidget>

#include <algorithm>

using pemu::AppFonts;

namespace {

// An opaque colour becomes #RRGGBB. That form has no alpha, so a translucent colour is written as
// rgba() with its alpha as a whole number from 0 to 255.
QString css(QRgb color)
{
    const QColor c = QColor::fromRgba(color);
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb).toUpper();
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString px(int value)
{
    return QString::number(value) + QStringLiteral("px");
}

// A translucent tint of `color` for hover and press states.
QString tint(QRgb color, int alpha)
{
    // Clears the colour's own alpha before putting the new one in the top byte. The alpha must lie
    // in 0 to 255, since higher bits are shifted out and 256 would become 0.
    return css((color & 0x00FFFFFF) | (QRgb(alpha) << 24));
}

// Style sheets size a button's contents; the theme gives the whole button's minimum size.
QString minimumSize(int width, int height, int paddingX, int paddingY, int border)
{
    // Padding and border count twice, once for each side. The filled look asks for 44 by 44 with
    // padding 16 and 11 and no border, so its contents get 12 by 22. Padding larger than the
    // button stops at 0 instead of giving a negative size.
    return QStringLiteral("min-width: %1; min-height: %2;")
        .arg(px(std::max(0, width - 2 * (paddingX + border))), px(std::max(0, height - 2 * (paddingY + border))));
}

// The looks below are filled in by position, so the order of these fields must match their values.
struct ButtonLook {
    int minWidth, minHeight, paddingX, paddingY, border, weight;
};

constexpr ButtonLook filledLook{44, 44, 16, 11, 0, 800};
constexpr ButtonLook outlinedLook{42, 42, 14, 10, 1, 700};
constexpr int labelSize = 12;

// Inputs: filled white, 13/12 padding, 1 px outline; focus draws 1.5 px, which a style sheet
// rounds to 2 px, so the padding shrinks by one to keep the text still.
constexpr int inputPaddingX = 13;
constexpr int inputPaddingY = 12;
constexpr int inputFocusBorder = 2;
constexpr int kMenuRowHeight = 40;  // a menu's or a drop-down list's row

}  // namespace

PemuTheme PemuTheme::light()
{
    return PemuTheme(AppFonts::kufiThemeFamily);
}

// With no family given, font() keeps the system's own families and sets just the size.
PemuTheme PemuTheme::build(std::optional<QString> fontFamily)
{
    return PemuTheme(std::move(fontFamily));
}

QFont PemuTheme::font() const
{
    // Starting from the system font keeps its other settings; the family list and pixel size are
    // then replaced.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (m_fontFamily)
        font.setFamilies(AppFonts::familiesFor(*m_fontFamily));
    font.setPixelSize(baseFontSize);
    return font;
}

QPalette PemuTheme::palette() const
{
    QPalette palette;
    const QColor textColor = QColor::fromRgba(text);
    // Active and inactive get the same colours, so a window does not change its look when it loses
    // focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, QColor::fromRgba(pageBackground));
        palette.setColor(group, QPalette::WindowText, textColor);
        palette.setColor(group, QPalette::Base, QColor::fromRgba(surface));
        palette.setColor(group, QPalette::AlternateBase, QColor::fromRgba(pageBackground));
        palette.setColor(group, QPalette::Text, textColor);
        palette.setColor(group, QPalette::Button, QColor::fromRgba(surface));
        palette.setColor(group, QPalette::ButtonText, textColor);
        palette.setColor(group, QPalette::Highlight, QColor::fromRgba(primary));
        palette.setColor(group, QPalette::HighlightedText, QColor::fromRgba(surface));
        palette.setColor(group, QPalette::PlaceholderText, QColor::fromRgba(mutedText));
        palette.setColor(group, QPalette::Link, QColor::fromRgba(primary));
        palette.setColor(group, QPalette::ToolTipBase, QColor::fromRgba(surface));
        palette.setColor(group, QPalette::ToolTipText, textColor);
    }
    // Disabled controls use muted text on the page background in place of the surface colour, the
    // same fill PemuStyle gives a disabled drop-down.
    const QColor disabledText = QColor::fromRgba(mutedText);
    palette.setColor(QPalette::Disabled, QPalette::Window, QColor::fromRgba(pageBackground));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor::fromRgba(pageBackground));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    return palette;
}

QString PemuTheme::styleSheet() const
{
    // Drop-downs share the look of the text fields, drawn by PemuStyle (a style sheet box on a
    // combo box loses its arrow and misplaces its text in right to left).
    const QString inputs = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit");
    // A suffix must be attached to each type by itself, because one added to the joined list would
    // apply to its last selector alone. ":focus" gives "QLineEdit:focus, QTextEdit:focus,
    // QPlainTextEdit:focus".
    auto each = [&](const QString& suffix) {
        QStringList selectors;
        for (const QString& type : inputs.split(QStringLiteral(", ")))
            selectors.append(type + suffix);
        return selectors.join(QStringLiteral(", "));
    };
    // The padding becomes 11 and 12 under the 2 px border. Vertically 2 + 11 equals the unfocused
    // 1 + 12, so the text does not move when focus arrives.
    const QString focusPadding = QStringLiteral("padding: %1 %2;")
                                     .arg(px(inputPaddingY + 1 - inputFocusBorder), px(inputPaddingX + 1 - inputFocusBorder));
    QStringList rules;

    rules << QStringLiteral("%1 { background-color: %2; color: %3; border: 1px solid %4; border-radius: %5; "
                            "padding: %6 %7; selection-background-color: %8; selection-color: %2; }")
                 .arg(inputs, css(surface), css(text), css(outline), px(controlRadius), px(inputPaddingY),
                      px(inputPaddingX), css(primary));
    rules << QStringLiteral("%1 { border: %2 solid %3; %4 }")
                 .arg(each(QStringLiteral(":focus")), px(inputFocusBorder), css(primary), focusPadding);
    rules << QStringLiteral("%1 { border-color: %2; }").arg(each(QStringLiteral("[error=\"true\"]")), css(error));
    // Matching both the property and the focus makes this rule more specific than either rule
    // above, so a focused field in error keeps the error colour along with the thicker border.
    rules << QStringLiteral("%1 { border: %2 solid %3; %4 }")
                 .arg(each(QStringLiteral("[error=\"true\"]:focus")), px(inputFocusBorder), css(error), focusPadding);
    rules << QStringLiteral("%1 { color: %2; }").arg(each(QStringLiteral(":disabled")), css(mutedText));
    // The drop-down's list, below the box, in the theme's colours and row height.
    rules << QStringLiteral("QComboBox QAbstractItemView { background-color: %1; color: %2; border: 1px solid %3; "
                            "padding: 4px; outline: 0; selection-background-color: %4; selection-color: %2; }")
                 .arg(css(surface), css(text), css(outline), tint(primary, 0x1F));
    // The side padding is 9, which with the list's own 4 makes 13, the text inset of the closed
    // box.
    rules << QStringLiteral("QComboBox QAbstractItemView::item { min-height: %1; padding: 0 %2; border-radius: 9px; }")
                 .arg(px(kMenuRowHeight - 8), px(inputPaddingX - 4));
    rules << QStringLiteral("QComboBox QAbstractItemView::item:hover { background-color: %1; }").arg(tint(primary, 0x14));
    rules << QStringLiteral("QComboBox QAbstractItemView::item:selected { background-color: %1; color: %2; }")
                 .arg(tint(primary, 0x1F), css(text));

    // Menus: a rounded white card with rows of the theme's height.
    rules << QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3; border-radius: %4; "
                            "padding: 6px; }")
                 .arg(css(surface), css(text), css(outline), px(controlRadius));
    rules << QStringLiteral("QMenu::item { min-height: %1; padding: 0 16px; border-radius: 9px; "
                            "background-color: transparent; }")
                 .arg(px(kMenuRowHeight - 12));
    rules << QStringLiteral("QMenu::item:selected { background-color: %1; color: %2; }")
                 .arg(tint(primary, 0x14), css(text));
    // A disabled row under the pointer can match this rule and the selected one, which are equally
    // specific. The later rule wins, so the text stays muted.
    rules << QStringLiteral("QMenu::item:disabled { color: %1; }").arg(css(mutedText));
    rules << QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 5px 8px; }").arg(css(outline));
    rules << QStringLiteral("QMenu::indicator { width: 16px; height: 16px; padding-left: 8px; }");

    // The first arg() call fills %1 to %4 together; each later call fills the lowest place marker
    // left, so the weight must come before the minimum size.
    auto button = [](const ButtonLook& look) {
        return QStringLiteral("border-radius: %1; padding: %2 %3; font-size: %4; font-weight: %5; %6")
            .arg(px(controlRadius), px(look.paddingY), px(look.paddingX), px(labelSize))
            .arg(look.weight)
            .arg(minimumSize(look.minWidth, look.minHeight, look.paddingX, look.paddingY, look.border));
    };
    rules << QStringLiteral("QPushButton { background-color: transparent; color: %1; border: 1px solid %2; %3 }")
                 .arg(css(primary), css(outline), button(outlinedLook));
    rules << QStringLiteral("QPushButton:hover { background-color: %1; }").arg(tint(primary, 0x14));
    // A pressed button is usually hovered as well and both rules are equally specific, so this one
    // must follow the hover rule to show.
    rules << QStringLiteral("QPushButton:pressed { background-color: %1; }").arg(tint(primary, 0x29));
    rules << QStringLiteral("QPushButton:disabled { color: %1; }").arg(tint(text, 0x61));
    // The property selector weighs the same as a single state such as :hover, so these rules must
    // stay after the outlined ones. Moved above them, a filled button would take the outlined
    // button's pale hover fill.
    rules << QStringLiteral("QPushButton[buttonStyle=\"filled\"] { background-color: %1; color: %2; border: none; %3 }")
                 .arg(css(primary), css(surface), button(filledLook));
    // Hover and pressed are solid colours here because a background rule replaces the fill instead
    // of lying over it; a translucent tint would let the page show through the button.
    rules << QStringLiteral("QPushButton[buttonStyle=\"filled\"]:hover { background-color: #1A5CB5; }");
    rules << QStringLiteral("QPushButton[buttonStyle=\"filled\"]:pressed { background-color: #003F93; }");
    rules << QStringLiteral("QPushButton[buttonStyle=\"filled\"]:disabled { background-color: %1; color: %2; }")
                 .arg(tint(text, 0x1F), tint(text, 0x61));

    // Matches a widget of any type whose "card" property is true, which markCard sets.
    rules << QStringLiteral("*[card=\"true\"] { background-color: %1; border: 1px solid %2; border-radius: %3; }")
                 .arg(css(cardColor), css(outline), px(cardRadius));

    // Slim scroll bars without arrows, so a long page does not show a grey platform strip.
    rules << QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 0; border: none; }");
    rules << QStringLiteral("QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; border: none; }");
    // The bar is 10 px across with a margin of 2 on each side, leaving a handle of 6; a radius of
    // 3 makes its ends fully round.
    rules << QStringLiteral("QScrollBar::handle { background: #C3CFDA; border-radius: 3px; margin: 2px; }");
    rules << QStringLiteral("QScrollBar::handle:vertical { min-height: 32px; }");
    rules << QStringLiteral("QScrollBar::handle:horizontal { min-width: 32px; }");
    rules << QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }");
    rules << QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
    return rules.join(QLatin1Char('\n'));
}

void PemuTheme::applyToApplication() const
{
    // Comes before the sheet is set, so that the sheet wraps PemuStyle and the parts it does not
    // describe reach that style.
    installBehaviour();
    const QFont newFont = font();
    // Compared before setFont, because afterwards the two fonts would no longer differ.
    const bool fontChanges = QApplication::font() != newFont;
    QApplication::setPalette(palette());
    QApplication::setFont(newFont);
    // Qt 6.4 does not pass a new application font and palette on to windows that exist
    // already; each window re-resolves its own and its children's when told.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QEvent fontChange(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(window, &fontChange);
        QEvent paletteChange(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(window, &paletteChange);
    }
    const QString sheet = styleSheet();
    // Setting a sheet is costly, so one with the same text is not set again.
    if (qApp->styleSheet() != sheet) {
        qApp->setStyleSheet(sheet);  // polishes every widget again
    } else if (fontChanges) {
        // Under a style sheet a widget keeps the font it resolved when it was polished, so only
        // polishing again makes it take the new family.
        for (QWidget* widget : QApplication::allWidgets()) {
            widget->style()->unpolish(widget);
            widget->style()->polish(widget);
        }
    }
}

void PemuTheme::installBehaviour()
{
    // Set once: a new style polishes every widget again. The style sheet wraps it when set after.
    static QPointer<QStyle> installed;
    // The application owns the style and deletes it when another replaces it. QPointer then turns
    // null, and the next call makes a new style instead of using a dangling pointer.
    if (!installed) {
        installed = new pemu::PemuStyle;
        QApplication::setStyle(installed);
    }
    pemu::ThemeWidgetPolish::install();
    pemu::DoublePressGuard::install();
    pemu::ScanWatch::install();
}

PemuTextStyle PemuTheme::textStyle(PemuTextRole role)
{
    struct Row {
        int size;
        int weight;
        QRgb color;  // 0: from the component
        qreal lineHeight;
    };
    // A value outside the listed roles falls past the switch to the last row, which equals
    // bodyMedium.
    auto row = [&]() -> Row {
        switch (role) {
        case PemuTextRole::headlineMedium: return {27, 800, text, 1.25};
        case PemuTextRole::titleLarge: return {19, 800, text, 1.3};
        case PemuTextRole::titleMedium: return {15, 700, text, 1.35};
        case PemuTextRole::bodyLarge: return {14, 400, text, 1.45};
        case PemuTextRole::bodyMedium: return {13, 400, text, 1.45};
        case PemuTextRole::bodySmall: return {11, 400, mutedText, 1.45};
        case PemuTextRole::labelLarge: return {12, 700, 0, 0};
        case PemuTextRole::inputLabel: return {12, 400, mutedText, 0};
        }
        return {13, 400, text, 1.45};
    }();
    PemuTextStyle style;
    // Only size and weight are set, so the family keeps coming from the application font.
    style.font.setPixelSize(row.size);
    style.font.setWeight(QFont::Weight(row.weight));
    // Zero can stand for no colour because any opaque colour has a nonzero alpha byte. The style's
    // colour then stays invalid, and applyTextStyle leaves the widget's palette alone.
    if (row.color != 0)
        style.color = QColor::fromRgba(row.color);
    style.lineHeight = row.lineHeight;
    return style;
}

// Applies the font and colour only; the role's line height is left to the caller.
void PemuTheme::applyTextStyle(QWidget* widget, PemuTextRole role)
{
    const PemuTextStyle style = textStyle(role);
    widget->setFont(style.font);
    if (style.color.isValid()) {
        // Starts from the widget's current palette so its other roles survive. Labels draw with
        // WindowText and input fields with Text, so both are set.
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, style.color);
        palette.setColor(QPalette::Text, style.color);
        widget->setPalette(palette);
    }
}

namespace {
// Qt does not check property selectors again when a dynamic property changes, so the widget is
// polished anew to pick up the matching rules, then scheduled for repainting. Children are not
// polished here.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}
}  // namespace

void PemuTheme::markCard(QWidget* widget)
{
    // A plain QWidget subclass does not paint a style sheet background by itself; this attribute
    // makes it do so.
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setProperty("card", true);
    repolish(widget);
}

void PemuTheme::setInputError(QWidget* input, bool hasError)
{
    // An input that never had the property reads as false, so clearing its error does nothing.
    // Callers can repeat the same state, for example at each keystroke, without the cost of a new
    // polish.
    if (input->property("error").toBool() == hasError)
        return;
    input->setProperty("error", hasError);
    // Text fields take the error border from the sheet. A drop-down has no such rule there;
    // PemuStyle reads the property while painting, so for it the repaint is what counts.
    repolish(input);
}
