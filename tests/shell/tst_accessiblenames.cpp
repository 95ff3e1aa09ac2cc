// What a screen reader finds: every control a user can press, tick or type into has a name,
// in every interface language, and the names follow a change of language. Also: signing in and
// opening the products section work from the keyboard alone.
#include "core/localization/LanguageAware.h"
#include "core/localization/PemuStrings.h"
#include "core/theme/PemuTheme.h"
#include "features/auth/RetailLoginScreen.h"
#include "features/catalog/widgets/ProductCatalogScreen.h"
#include "features/workspace/WorkspaceScreen.h"

#include "support/AccessibilityWalk.h"
#include "support/FakePlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QLineEdit>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(PemuLanguage)

using pemu::test::unnamedControls;

namespace {

WorkspaceInputs workspaceInputs(PemuLanguage language)
{
    WorkspaceInputs in;
    in.language = language;
    in.userName = QStringLiteral("Sara");
    in.companyName = QStringLiteral("Nour Pharmacy");
    in.branchName = QStringLiteral("Erbil");
    in.branches = Json::parse(R"([{"id":7,"name":"Erbil"},{"id":8,"name":"Duhok"}])");
    in.activeBranchId = 7;
    in.companyId = 3;
    in.userId = 12;
    in.accessToken = QStringLiteral("token-1");
    in.permissions = {QStringLiteral("pos.use")};
    in.offline = true;  // no server calls
    return in;
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void addLanguages()
{
    QTest::addColumn<PemuLanguage>("language");
    QTest::newRow("arabic") << PemuLanguage::arabic;
    QTest::newRow("english") << PemuLanguage::english;
    QTest::newRow("kurdish") << PemuLanguage::kurdish;
}

}  // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PemuTheme::light().applyToApplication(); }
    void init() { m_platform = std::make_unique<pemu::test::FakePlatform>(); }
    void cleanup()
    {
        settle();
        m_platform.reset();
    }

    void theLoginScreenNamesEveryControl_data() { addLanguages(); }
    void theLoginScreenNamesEveryControl()
    {
        QFETCH(PemuLanguage, language);
        LoginScreenInputs inputs;
        inputs.language = language;
        inputs.canQuickUnlock = true;
        RetailLoginScreen screen(inputs);
        screen.resize(1100, 800);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const QStringList unnamed = unnamedControls(&screen);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    }

    // Every section a user with every right can open, dashboard first.
    void everySectionNamesEveryControl_data() { addLanguages(); }
    void everySectionNamesEveryControl()
    {
        QFETCH(PemuLanguage, language);
        WorkspaceInputs inputs = workspaceInputs(language);
        inputs.permissions = {QStringLiteral("pos.use"), QStringLiteral("sales.manage"), QStringLiteral("purchases.manage"),
                              QStringLiteral("products.manage"), QStringLiteral("inventory.manage"),
                              QStringLiteral("settings.manage"), QStringLiteral("reports.view")};
        WorkspaceScreen workspace(inputs);
        workspace.resize(1280, 760);
        workspace.show();
        QVERIFY(QTest::qWaitForWindowExposed(&workspace));
        settle();
        QStringList unnamed = unnamedControls(&workspace);
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("dashboard: ") + unnamed.join(QStringLiteral("; "))));

        for (const WorkspaceSection section : {WorkspaceSection::products, WorkspaceSection::sales,
                                               WorkspaceSection::purchases, WorkspaceSection::inventory,
                                               WorkspaceSection::reports, WorkspaceSection::settings}) {
            workspace.selectSection(section);
            settle();
            unnamed = unnamedControls(&workspace);
            QVERIFY2(unnamed.isEmpty(),
                     qPrintable(QStringLiteral("section %1: ").arg(int(section)) + unnamed.join(QStringLiteral("; "))));
        }
    }

    // Names are in the interface language and change with it: a field by its label, an
    // icon-only button by its tooltip; the icon inside a field is a picture of the field's, no
    // button of its own.
    void namesFollowTheLanguage()
    {
        LoginScreenInputs inputs;
        inputs.language = PemuLanguage::english;
        RetailLoginScreen screen(inputs);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto* login = screen.findChild<QLineEdit*>(QStringLiteral("loginField"));
        auto* languageButton = screen.findChild<QAbstractButton*>(QStringLiteral("languageButton"));
        QVERIFY(login != nullptr && languageButton != nullptr);
        const auto name = [](QObject* object) { return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name); };
        const auto loginIcon = [&] { return login->findChild<QAbstractButton*>(); };
        QCOMPARE(name(login), QStringLiteral("Phone number or email"));
        QCOMPARE(name(languageButton), QStringLiteral("English"));
        QVERIFY(loginIcon() != nullptr);
        QCOMPARE(QAccessible::queryAccessibleInterface(loginIcon())->role(), QAccessible::Graphic);

        inputs.language = PemuLanguage::arabic;
        screen.setInputs(inputs);
        pemu::applyLanguageToTree(&screen, PemuLanguage::arabic);
        QCOMPARE(name(login), QStringLiteral("رقم الهاتف أو البريد الإلكتروني"));
        QCOMPARE(name(languageButton), QStringLiteral("العربية"));
    }

    // Signing in from the keyboard alone: type, Tab to the password, Enter.
    void signInByKeyboardAlone()
    {
        QStringList attempts;
        LoginScreenInputs inputs;
        inputs.language = PemuLanguage::english;
        inputs.onLogin = [&attempts](QString login, QString password, bool) -> QCoro::Task<void> {
            attempts.append(login + QLatin1Char('/') + password);
            co_return;
        };
        RetailLoginScreen screen(inputs);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.activateWindow();
        auto* login = screen.findChild<QLineEdit*>(QStringLiteral("loginField"));
        QTRY_COMPARE(QApplication::focusWidget(), login);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cashier@alshifa.test"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen.findChild<QLineEdit*>(QStringLiteral("passwordField")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cashier123"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(attempts, QStringList{QStringLiteral("cashier@alshifa.test/cashier123")});
    }

    // Opening the products section from the keyboard alone: Tab reaches its sidebar entry,
    // which shows that it has the focus, and Space opens it.
    void openProductsByKeyboardAlone_data() { addLanguages(); }
    void openProductsByKeyboardAlone()
    {
        QFETCH(PemuLanguage, language);
        WorkspaceScreen workspace(workspaceInputs(language));
        workspace.resize(1280, 760);
        workspace.show();
        QVERIFY(QTest::qWaitForWindowExposed(&workspace));
        workspace.activateWindow();
        settle();
        const QString products = PemuStrings(language).products();
        QWidget* reached = nullptr;
        for (int step = 0; step < 80 && reached == nullptr; ++step) {
            QWidget* focused = QApplication::focusWidget();
            if (focused != nullptr && QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name) == products)
                reached = focused;
            else
                QTest::keyClick(focused != nullptr ? focused : &workspace, Qt::Key_Tab);
        }
        QVERIFY2(reached != nullptr, "Tab never reached the products entry");
        const QImage focusedLook = reached->grab().toImage();
        reached->clearFocus();
        QVERIFY2(reached->grab().toImage() != focusedLook, "the focus is not visible");
        reached->setFocus(Qt::TabFocusReason);
        QTest::keyClick(reached, Qt::Key_Space);
        settle();
        QCOMPARE(workspace.section(), WorkspaceSection::products);
    }

    // A name the code gave a control itself is left alone.
    void aNameGivenByTheCodeStays()
    {
        QWidget window;
        auto* button = new QPushButton(&window);
        button->setToolTip(QStringLiteral("Refresh"));
        button->setAccessibleName(QStringLiteral("Reload the list"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        button->setToolTip(QStringLiteral("Something else"));
        QCOMPARE(button->accessibleName(), QStringLiteral("Reload the list"));

        auto* icon = new QPushButton(&window);
        icon->setToolTip(QStringLiteral("Refresh"));
        icon->show();
        QCOMPARE(icon->accessibleName(), QStringLiteral("Refresh"));
        icon->setToolTip(QStringLiteral("Reload"));
        QCOMPARE(icon->accessibleName(), QStringLiteral("Reload"));
    }

private:
    std::unique_ptr<pemu::test::FakePlatform> m_platform;
};

QTEST_MAIN(AccessibleNamesTest)
#include "tst_accessiblenames.moc"
