/*
 * Checks how the app's root widget starts, switches language and goes away. Test functions build a
 * PemuApp on the stack or heap, some passing a builder that makes the home widget from a language
 * and a callback, then switch language through onLanguageChanged or that callback. The application
 * font and the default QLocale are shared by the whole process, so a root can leave its font
 * behind for the next one. initTestCase has to register the fonts first, since later checks
 * compare font families by name.
 */
#include "app/PemuApp.h"
#include "core/localization/LanguageAware.h"
#include "core/theme/AppAssets.h"
#include "core/theme/AppFonts.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Makes the enum known to Qt's meta-type system, through which the language column of
// qtTextsStayEnglish passes.
Q_DECLARE_METATYPE(PemuLanguage)

namespace {

// A screen with typed text that follows the language in place.
class SampleScreen : public QWidget, public pemu::LanguageAware {
public:
    explicit SampleScreen(PemuLanguage language)
    {
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        button = new QPushButton(this);
        // The root's styling is expected to act on this property: the language test reads an
        // ExtraBold weight back from the button.
        button->setProperty("buttonStyle", "filled");
        layout->addWidget(field);
        layout->addWidget(button);
        applyLanguage(language);
    }

    void applyLanguage(PemuLanguage language) override
    {
        // The constructor also comes through here, so the list starts with the language the screen
        // was built in.
        seen.append(language);
        button->setText(pemu::t(language, "حفظ", "Save", "پاشەکەوت"));
    }

    QLineEdit* field;
    QPushButton* button;
    QList<PemuLanguage> seen;
};

const QString kufi = QStringLiteral("Noto Kufi Arabic");

}  // namespace

class TestPemuApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The environment variable can point the test at another data folder; unset or empty falls
        // back to the app's own.
        const QString data = qEnvironmentVariable("PEMU_TEST_DATA");
        QCOMPARE(pemu::AppFonts::registerFrom(data.isEmpty() ? pemu::AppAssets::dataFolder() : data), QStringList());
    }

    void startsInArabicRightToLeftWithKufi()
    {
        PemuApp app;
        QCOMPARE(app.language(), PemuLanguage::arabic);
        QCOMPARE(app.localeCode(), QStringLiteral("ar"));
        QCOMPARE(app.homeScope()->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(QApplication::font().family(), kufi);
        QCOMPARE(app.windowTitle(), QStringLiteral("PEMU Retail"));
        auto* title = app.home()->findChild<QLabel*>();
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("PEMU Retail"));
    }

    void languageChangeKeepsTheScreensAndFlipsDirection()
    {
        SampleScreen* screen = nullptr;
        // The builder stores the screen it makes, so the test can later tell whether the same
        // object is still the home.
        PemuApp app([&](PemuLanguage language, PemuApp::LanguageCallback) {
            screen = new SampleScreen(language);
            return screen;
        });
        app.resize(400, 300);
        app.show();
        screen->field->setText(QStringLiteral("typed 123"));
        // Connected after construction, so the start in Arabic is not counted and two switches
        // give a count of 2.
        QSignalSpy changed(&app, &PemuApp::languageChanged);

        app.onLanguageChanged(PemuLanguage::english);
        // The same pointer and the typed text show that the screen was updated in place, not built
        // again.
        QCOMPARE(app.home(), screen);
        QCOMPARE(screen->field->text(), QStringLiteral("typed 123"));
        QCOMPARE(screen->field->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(screen->button->text(), QStringLiteral("Save"));
        QCOMPARE(app.localeCode(), QStringLiteral("en"));
        QVERIFY(QApplication::font().family() != kufi);
        // The children must follow the application font too; a font left on a widget from the
        // Arabic start would differ here.
        QCOMPARE(screen->field->font().family(), QApplication::font().family());
        QCOMPARE(screen->button->font().family(), QApplication::font().family());
        QCOMPARE(screen->button->font().weight(), QFont::ExtraBold);

        app.onLanguageChanged(PemuLanguage::kurdish);
        QCOMPARE(screen->field->text(), QStringLiteral("typed 123"));
        QCOMPARE(screen->field->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(screen->button->font().family(), kufi);
        QCOMPARE(app.localeCode(), QStringLiteral("ku"));

        // One entry for construction and one for each switch; a repeated applyLanguage call would
        // make the list longer.
        QCOMPARE(screen->seen, QList<PemuLanguage>({PemuLanguage::arabic, PemuLanguage::english, PemuLanguage::kurdish}));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(app.window()->windowTitle(), QStringLiteral("PEMU Retail"));
    }

    void callbackFromTheHomeChangesTheLanguage()
    {
        // Declared before the root and copied out of the builder, so it outlives the root and can
        // be called after app.reset().
        PemuApp::LanguageCallback callback;
        auto app = std::make_unique<PemuApp>([&](PemuLanguage, PemuApp::LanguageCallback onLanguageChanged) {
            callback = onLanguageChanged;
            return new QWidget;
        });
        callback(PemuLanguage::english);
        QCOMPARE(app->language(), PemuLanguage::english);
        app.reset();
        callback(PemuLanguage::kurdish);  // the root is gone: nothing happens
    }

    void everyStartIsArabic()
    {
        {
            // The inner scope destroys this root while English is active, so the second one starts
            // with a non-Kufi application font in place and must set Kufi itself.
            PemuApp first;
            first.onLanguageChanged(PemuLanguage::english);
        }
        PemuApp second;
        QCOMPARE(second.language(), PemuLanguage::arabic);
        QCOMPARE(QApplication::font().family(), kufi);
    }

    void qtTextsStayEnglish_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("arabic") << PemuLanguage::arabic;
        QTest::newRow("english") << PemuLanguage::english;
        QTest::newRow("kurdish") << PemuLanguage::kurdish;
    }

    void qtTextsStayEnglish()
    {
        QFETCH(PemuLanguage, language);
        PemuApp app;
        app.onLanguageChanged(language);
        QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
        // No thousands separator: plain en_US would give 1,234.5, so the default locale must also
        // leave out grouping.
        QCOMPARE(QLocale().toString(1234.5), QStringLiteral("1234.5"));
        QCalendarWidget picker(app.home());
        QCOMPARE(picker.locale().monthName(1), QStringLiteral("January"));
        // Dialogs opened above the home take left to right unless their screen says otherwise.
        QDialog dialog(app.home());
        QCOMPARE(dialog.layoutDirection(), Qt::LeftToRight);
    }

    void themeChangeFadesOnlyWhenTheFontChanges()
    {
        PemuApp app;
        app.resize(300, 200);
        app.show();
        // The window has to be on screen before the switches, so that a missing fade cannot be put
        // down to a hidden window.
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        app.onLanguageChanged(PemuLanguage::kurdish);
        // Arabic and Kurdish both use Kufi, so this switch keeps the font. Looking straight after
        // the call, before events run, would still catch a fade that had just begun.
        QVERIFY(!app.findChild<QWidget*>(QStringLiteral("themeCrossFade")));
        app.onLanguageChanged(PemuLanguage::english);
        QVERIFY(app.findChild<QWidget*>(QStringLiteral("themeCrossFade")));
        // The overlay has to remove itself; the macro keeps events running for up to two seconds
        // while it waits.
        QTRY_VERIFY_WITH_TIMEOUT(!app.findChild<QWidget*>(QStringLiteral("themeCrossFade")), 2000);
    }
};

QTEST_MAIN(TestPemuApp)
#include "tst_pemuapp.moc"
