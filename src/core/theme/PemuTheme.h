#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <optional>

class QWidget;

// The text roles of the theme.
// inputLabel: the caption of a text field or drop-down, at the size and colour of its hint.
enum class PemuTextRole { headlineMedium, titleLarge, titleMedium, bodyLarge, bodyMedium, bodySmall, labelLarge, inputLabel };

// One text role: size and weight (the family is left open so it follows the theme's font) and
// colour. lineHeight is a multiple of the size for painted paragraphs (0: the font's own).
struct PemuTextStyle {
    QFont font;
    QColor color;  // invalid for labelLarge: the component gives the colour
    qreal lineHeight = 0;
};

// The one light theme of the application: a palette, a generated style sheet and a font. The
// variants differ only in the font family: light() uses the Kufi family (Arabic and Kurdish),
// build() without a family the platform's default font (English).
//
// Style sheet hooks for widgets:
//   - property card=true on a QFrame/QWidget: the card look (see markCard);
//   - property buttonStyle="filled" on a QPushButton: the filled primary button (the default
//     QPushButton is the outlined one);
//   - property error=true on an input: the error border (see setInputError).
class PemuTheme {
public:
    // Colours (ARGB).
    static constexpr QRgb seed = 0xFF004AAD;
    static constexpr QRgb primary = 0xFF004AAD;
    static constexpr QRgb secondary = 0xFF3EAECC;
    static constexpr QRgb surface = 0xFFFFFFFF;
    static constexpr QRgb error = 0xFFB34851;
    static constexpr QRgb pageBackground = 0xFFF3F7FA;
    static constexpr QRgb cardColor = 0xEFFFFFFF;
    static constexpr QRgb outline = 0xFFE2EAF0;
    static constexpr QRgb text = 0xFF14283F;
    static constexpr QRgb mutedText = 0xFF718096;

    // Shapes (logical pixels).
    static constexpr int cardRadius = 18;
    static constexpr int controlRadius = 13;  // inputs, buttons, snack bars
    static constexpr int baseFontSize = 13;   // body medium: the default text of every widget

    static PemuTheme light();
    static PemuTheme build(std::optional<QString> fontFamily = std::nullopt);

    const std::optional<QString>& fontFamily() const { return m_fontFamily; }

    // The application font: the theme family (with its Latin fallback) or the platform's
    // default family, at the body size.
    QFont font() const;
    QPalette palette() const;
    QString styleSheet() const;

    // Makes this the look of the whole application, also of windows already open.
    void applyToApplication() const;
    // The part of the look that is behaviour rather than colour (PemuStyle: wheel over
    // drop-downs, password bullets, round icon buttons; ThemeWidgetPolish: field alignment and
    // hints, drop-down lists, menus). Done by applyToApplication(); for tests of one widget.
    static void installBehaviour();

    static PemuTextStyle textStyle(PemuTextRole role);
    // Sets the role's size, weight and colour on a widget; its family keeps following the
    // application font, so a change of language needs no second call.
    static void applyTextStyle(QWidget* widget, PemuTextRole role);

    static void markCard(QWidget* widget);
    static void setInputError(QWidget* input, bool hasError);

    bool operator==(const PemuTheme& other) const = default;

private:
    explicit PemuTheme(std::optional<QString> fontFamily) : m_fontFamily(std::move(fontFamily)) {}

    std::optional<QString> m_fontFamily;
};
