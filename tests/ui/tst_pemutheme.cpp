/*
 * Checks the theme at three levels: the values PemuTheme hands out (font, palette, style sheet,
 * text styles), the fonts that really draw a text, and the look of widgets under it. initTestCase
 * registers the fonts and applies the light theme to the application, and the widget tests rely on
 * that application-wide state. styledLabelFollowsTheApplicationFamily leaves the build variant in
 * place; the button, input and card tests after it can still expect the same values because both
 * variants share one style sheet and one palette.
 */
#include "core/theme/AppAssets.h"
#include "core/theme/AppFonts.h"
#include "core/theme/PemuTheme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>

Q_DECLARE_METATYPE(PemuTextRole)

namespace {

QString testDataFolder()
{
    const QString folder = qEnvironmentVariable("PEMU_TEST_DATA");
    return folder.isEmpty() ? pemu::AppAssets::dataFolder() : folder;
}

// The family of the font that draws the first glyph of `text` with `font`.
QString drawingFamily(const QString& text, const QFont& font)
{
    // Asking the layout, not the QFont, shows the family left after Qt's fallback for missing
    // glyphs. The text must be laid out in at least one line before there are glyph runs; with
    // none, the result is an empty string.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

QColor pixel(QWidget& widget, QPoint at)
{
    // grab() paints the widget without needing it on screen, so callers can read colours from
    // hidden widgets.
    return QColor(widget.grab().toImage().pixel(at));
}

}  // namespace

class TestPemuTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Fonts come first, since the theme's font names them; a failure here makes QTest skip the
        // test functions.
        QCOMPARE(pemu::AppFonts::registerFrom(testDataFolder()), QStringList());
        PemuTheme::light().applyToApplication();
    }

    void variantsDifferOnlyInTheFontFamily()
    {
        // The theme stores the family name without spaces, while the font itself registers as
        // "Noto Kufi Arabic"; build has no family of its own.
        QCOMPARE(PemuTheme::light().fontFamily(), std::optional<QString>(QStringLiteral("NotoKufiArabic")));
        QCOMPARE(PemuTheme::build().fontFamily(), std::nullopt);
        QCOMPARE(PemuTheme::light().styleSheet(), PemuTheme::build().styleSheet());
        QCOMPARE(PemuTheme::light().palette(), PemuTheme::build().palette());
    }

    void kufiFontDrawsArabicAndNotoSansLatin()
    {
        QCOMPARE(pemu::AppFonts::kufiFamily(), QStringLiteral("Noto Kufi Arabic"));
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Kufi Arabic")));
        const QFont font = PemuTheme::light().font();
        // The order matters: Noto Kufi Arabic is tried first and Noto Sans supplies the Latin
        // letters, which the two drawing checks below confirm.
        QCOMPARE(font.families(), QStringList({"Noto Kufi Arabic", "Noto Sans"}));
        QCOMPARE(font.pixelSize(), 13);
        QCOMPARE(drawingFamily(QString::fromUtf8("الرئيسية"), font), QStringLiteral("Noto Kufi Arabic"));
        QCOMPARE(drawingFamily(QStringLiteral("Retail"), font), QStringLiteral("Noto Sans"));
        // The theme's own family name resolves to the same fonts.
        QCOMPARE(drawingFamily(QString::fromUtf8("کوردی"), QFont(QStringLiteral("NotoKufiArabic"))).toLower(),
                 QStringLiteral("noto kufi arabic"));
    }

    void englishUsesThePlatformFont()
    {
        const QFont font = PemuTheme::build().font();
        QCOMPARE(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        QVERIFY(!font.families().contains(QStringLiteral("Noto Kufi Arabic")));
    }

    void paletteFollowsTheThemeTable()
    {
        const QPalette palette = PemuTheme::light().palette();
        QCOMPARE(palette.color(QPalette::Window).rgba(), 0xFFF3F7FAu);
        QCOMPARE(palette.color(QPalette::WindowText).rgba(), 0xFF14283Fu);
        QCOMPARE(palette.color(QPalette::Base).rgba(), 0xFFFFFFFFu);
        QCOMPARE(palette.color(QPalette::Highlight).rgba(), 0xFF004AADu);
        QCOMPARE(palette.color(QPalette::PlaceholderText).rgba(), 0xFF718096u);
    }

    void styleSheetCarriesTheThemeValues_data()
    {
        QTest::addColumn<QString>("fragment");
        // Fragments are matched anywhere in the sheet, so a row shows that a value is present but
        // not which rule uses it.
        QTest::newRow("primary") << "#004AAD";
        QTest::newRow("error") << "#B34851";
        QTest::newRow("outline") << "1px solid #E2EAF0";
        QTest::newRow("card colour") << "rgba(255, 255, 255, 239)";
        QTest::newRow("card radius") << "border-radius: 18px";
        QTest::newRow("control radius") << "border-radius: 13px";
        QTest::newRow("input padding") << "padding: 12px 13px";
        QTest::newRow("filled padding") << "padding: 11px 16px";
        QTest::newRow("outlined padding") << "padding: 10px 14px";
        QTest::newRow("filled label") << "font-size: 12px; font-weight: 800";
        QTest::newRow("outlined label") << "font-size: 12px; font-weight: 700";
    }

    void styleSheetCarriesTheThemeValues()
    {
        QFETCH(QString, fragment);
        QVERIFY2(PemuTheme::light().styleSheet().contains(fragment), qPrintable(fragment));
    }

    void textStyles_data()
    {
        QTest::addColumn<PemuTextRole>("role");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<qreal>("lineHeight");
        const QColor ink = QColor::fromRgba(0xFF14283F);
        QTest::newRow("headline medium") << PemuTextRole::headlineMedium << 27 << 800 << ink << 1.25;
        QTest::newRow("title large") << PemuTextRole::titleLarge << 19 << 800 << ink << 1.3;
        QTest::newRow("title medium") << PemuTextRole::titleMedium << 15 << 700 << ink << 1.35;
        QTest::newRow("body large") << PemuTextRole::bodyLarge << 14 << 400 << ink << 1.45;
        QTest::newRow("body medium") << PemuTextRole::bodyMedium << 13 << 400 << ink << 1.45;
        QTest::newRow("body small") << PemuTextRole::bodySmall << 11 << 400 << QColor::fromRgba(0xFF718096) << 1.45;
        // labelLarge is expected to carry no colour (an invalid QColor) and a line height of 0;
        // inputLabel has a colour but the same 0.
        QTest::newRow("label large") << PemuTextRole::labelLarge << 12 << 700 << QColor() << 0.0;
        QTest::newRow("input label") << PemuTextRole::inputLabel << 12 << 400 << QColor::fromRgba(0xFF718096) << 0.0;
    }

    void textStyles()
    {
        QFETCH(PemuTextRole, role);
        QFETCH(int, size);
        QFETCH(int, weight);
        QFETCH(QColor, color);
        QFETCH(qreal, lineHeight);
        const PemuTextStyle style = PemuTheme::textStyle(role);
        QCOMPARE(style.font.pixelSize(), size);
        QCOMPARE(int(style.font.weight()), weight);
        QCOMPARE(style.color, color);
        QCOMPARE(style.lineHeight, lineHeight);
    }

    void styledLabelFollowsTheApplicationFamily()
    {
        QWidget page;
        auto* label = new QLabel(QStringLiteral("x"), &page);
        PemuTheme::applyTextStyle(label, PemuTextRole::titleLarge);
        page.show();  // polished under the style sheet
        PemuTheme::light().applyToApplication();
        QCOMPARE(label->font().family(), QStringLiteral("Noto Kufi Arabic"));
        // Switching the variant must change only the family: the 19 px size, weight 800 and ink
        // colour of titleLarge have to survive.
        PemuTheme::build().applyToApplication();
        QCOMPARE(label->font().family(), PemuTheme::build().font().family());
        QCOMPARE(label->font().pixelSize(), 19);
        QCOMPARE(label->font().weight(), QFont::ExtraBold);
        QCOMPARE(label->palette().color(QPalette::WindowText).rgba(), 0xFF14283Fu);
    }

    void buttonsKeepTheirMinimumSize_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("weight");
        QTest::newRow("filled") << true << 44 << 800;
        QTest::newRow("outlined") << false << 42 << 700;
    }

    void buttonsKeepTheirMinimumSize()
    {
        QFETCH(bool, filled);
        QFETCH(int, minimum);
        QFETCH(int, weight);
        QPushButton button(QStringLiteral("x"));
        // Set before polishing, so the style sheet can match on it; a button without the property
        // is expected to look outlined.
        if (filled)
            button.setProperty("buttonStyle", "filled");
        button.ensurePolished();
        const QSize size = button.sizeHint();
        QVERIFY2(size.width() >= minimum && size.height() >= minimum,
                 qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        QCOMPARE(button.font().pixelSize(), 12);
        QCOMPARE(int(button.font().weight()), weight);
    }

    void inputBorderShowsTheErrorState()
    {
        QLineEdit input;
        input.resize(200, 48);
        // Halfway down the 48 px height, on the straight part of the border between the 13 px
        // rounded corners.
        const QPoint leftEdge(0, 24);
        QCOMPARE(pixel(input, leftEdge).rgb(), QColor::fromRgb(0xE2EAF0).rgb());
        PemuTheme::setInputError(&input, true);
        QCOMPARE(pixel(input, leftEdge).rgb(), QColor::fromRgb(0xB34851).rgb());
        PemuTheme::setInputError(&input, false);
        QCOMPARE(pixel(input, leftEdge).rgb(), QColor::fromRgb(0xE2EAF0).rgb());
    }

    void focusedInputDrawsTheWiderPrimaryBorder()
    {
        QWidget window;
        auto* input = new QLineEdit(&window);
        input->setGeometry(0, 0, 200, 48);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, so the test waits for activation and then polls
        // for the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        input->setFocus();
        QTRY_VERIFY(input->hasFocus());
        // Column 1 lies just inside a 1 px outline, so the primary colour there shows that the
        // focus border is at least 2 px wide.
        QCOMPARE(pixel(*input, QPoint(1, 24)).rgb(), QColor::fromRgb(0x004AAD).rgb());
        PemuTheme::setInputError(input, true);
        // With both states on, the error colour must win over the focus colour.
        QCOMPARE(pixel(*input, QPoint(1, 24)).rgb(), QColor::fromRgb(0xB34851).rgb());
    }

    void cardHasItsBorderAndRoundCorners()
    {
        QWidget page;
        page.setAutoFillBackground(true);
        page.resize(120, 120);
        auto* card = new QFrame(&page);
        card->setGeometry(10, 10, 100, 100);
        PemuTheme::markCard(card);
        const QImage image = page.grab().toImage();
        QCOMPARE(QColor(image.pixel(10, 60)).rgb(), QColor::fromRgb(0xE2EAF0).rgb());
        // With radius 18 the corner's arc is centred at (28, 28); the middle of pixel (11, 11) is
        // about 23 px away and so lies outside it.
        QCOMPARE(QColor(image.pixel(11, 11)).rgb(), QColor::fromRgb(0xF3F7FA).rgb());  // outside the 18 px corner
        // White at alpha 239 over the page colour F3F7FA comes out near 254 in lightness, while
        // the bare page reaches only 246 and would fail.
        QVERIFY(QColor(image.pixel(60, 60)).lightness() > 250);
    }
};

QTEST_MAIN(TestPemuTheme)
#include "tst_pemutheme.moc"
