// What a screen reader finds: every control a user can press, tick or type into has a name,
// in every interface language, and the names follow a change of language. Also: signing in and
// opening the products section work from the keyboard alone.
#include "core/localization/LanguageAware.h"
#include "core/localization/PemuStrings.h"
#include "core/theme/PemuTheme.h"
#include "features/auth/RetailLoginScreen.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/PemuFilterPanel.h"
#include "features/catalog/widgets/CatalogListView.h"
#include "features/catalog/widgets/ProductCatalogScreen.h"
#include "features/catalog/widgets/ProductDetailsSheet.h"
#include "features/purchases/PurchaseComposerState.h"
#include "features/purchases/widgets/PurchaseItemsSection.h"
#include "features/workspace/SectionHost.h"
#include "features/workspace/WorkspaceScreen.h"

#include "support/AccessibilityWalk.h"
#include "support/FakePlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

// The data columns of the tests carry this enum inside a QVariant, so Qt's meta-type system has to
// know it. The macro specialises a Qt template and therefore has to stay outside the namespaces.
Q_DECLARE_METATYPE(PemuLanguage)

using namespace pemu;
using pemu::test::unnamedControls;

namespace {

// The signed-in state the workspace tests start from. The active branch id has to be one of the
// ids in the branch list: 7 is Erbil, which is also the branch name given. Tests that need other
// rights replace the permission list on their own copy.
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
    // openProductsByKeyboardAlone runs with this single right, so it also relies on the products
    // entry being offered to a user who has nothing more.
    in.permissions = {QStringLiteral("pos.use")};
    in.offline = true;  // no server calls
    return in;
}

// Brings the widget tree to rest after a step that may have replaced widgets. It makes one pass
// only: a deletion requested while the events below are processed waits for the next call.
void settle()
{
    // Outside a running event loop processEvents() does not deliver deferred deletions, so they
    // are sent by hand. Without this, widgets given to deleteLater() would still turn up in
    // findChildren() and be checked as if they were on the screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Each row makes Qt Test run the matching test once more with that language, and the row name
// shows in the report which language failed. The column name has to match the variable in QFETCH.
void addLanguages()
{
    QTest::addColumn<PemuLanguage>("language");
    QTest::newRow("arabic") << PemuLanguage::arabic;
    QTest::newRow("english") << PemuLanguage::english;
    QTest::newRow("kurdish") << PemuLanguage::kurdish;
}

// Qt keeps the returned interface in its own cache, so callers must not delete it. The result is
// null for a null object, which is why whatEachControlIsCalled can put lookups straight into its
// table and check them afterwards.
QAccessibleInterface* node(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Names that mislead: a drop-down read by its value instead of its label, or whose value a screen
// reader on Linux cannot hear (Qt passes on its name and description, not its value text); an
// icon inside a field offered as a button that does nothing or has no name; a button or
// drop-down whose first action, what a screen reader does by default, only moves the focus.
QStringList misleadingNames(QWidget* root)
{
    // One text for each fault, so an empty list means a pass and a failing test can report
    // everything wrong at once. Callers append this list to the one from unnamedControls.
    QStringList faults;
    for (QComboBox* box : root->findChildren<QComboBox*>()) {
        if (!box->isVisible())
            continue;
        const QString name = node(box)->text(QAccessible::Name);
        // For a drop-down labelled Category that shows All, the name has to be Category, the value
        // All, and the description has to begin with All. A name of All fails, since the listener
        // would hear the value and never learn what it belongs to. The description may go on after
        // the value, so only its start is compared.
        if (name.isEmpty() || name == box->currentText() || node(box)->text(QAccessible::Value) != box->currentText()
            || !node(box)->text(QAccessible::Description).startsWith(box->currentText()))
            faults.append(QStringLiteral("drop-down '%1' with '%2' in '%3'").arg(name, box->currentText(), box->parent()->objectName()));
    }
    for (QWidget* control : root->findChildren<QWidget*>()) {
        // Only buttons and drop-downs are held to the first-action rule. Fields are left out,
        // because moving the focus into them is a sensible default action.
        if (!control->isVisible() || (qobject_cast<QAbstractButton*>(control) == nullptr && qobject_cast<QComboBox*>(control) == nullptr))
            continue;
        QAccessibleActionInterface* actions = node(control)->actionInterface();
        // A control with no action interface or an empty action list is passed over here; the
        // check concerns only the order of the actions that are offered.
        if (actions != nullptr && !actions->actionNames().isEmpty()
            && actions->actionNames().first() == QAccessibleActionInterface::setFocusAction())
            faults.append(QStringLiteral("first action SetFocus: '%1'").arg(node(control)->text(QAccessible::Name)));
    }
    for (QLineEdit* field : root->findChildren<QLineEdit*>()) {
        // Icons placed in a QLineEdit are tool buttons directly under it, so deeper descendants
        // are not looked at.
        for (QToolButton* icon : field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (!field->isVisible() || !icon->isVisibleTo(field))
                continue;
            QAccessibleInterface* iconNode = node(icon);
            const QString name = iconNode->text(QAccessible::Name);
            // An icon has two acceptable forms: a picture, with the Graphic role and no name, or a
            // real button, with a name and a press action. Anything in between is a fault, for
            // example a Graphic that has a name, or a Button without one.
            const bool picture = iconNode->role() == QAccessible::Graphic && name.isEmpty();
            // A name that begins with the bullet character U+2022 does not count as a name for a
            // button.
            const bool button = iconNode->role() == QAccessible::Button && !name.isEmpty() && !name.startsWith(QChar(0x2022))
                                && iconNode->actionInterface() != nullptr
                                && iconNode->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
            if (!picture && !button)
                faults.append(QStringLiteral("icon '%1' in field '%2'").arg(name, node(field)->text(QAccessible::Name)));
        }
    }
    return faults;
}

}  // namespace

// Qt Test finds the tests through the private slots: a slot ending in _data supplies the rows for
// the slot of the same name without the ending. Windows are locals of the test functions, so they
// are destroyed before cleanup() runs, also when a check fails and returns early.
class AccessibleNamesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The theme is set once for the whole application, before the first widget is made, and stays
    // in force for all the tests.
    void initTestCase() { PemuTheme::light().applyToApplication(); }
    // Runs before each test and each data row, so nothing kept in the fake platform passes from
    // one language to the next.
    void init() { m_platform = std::make_unique<pemu::test::FakePlatform>(); }
    void cleanup()
    {
        // Pending deletions have to run while the fake platform still exists, since a destructor
        // may still use it. Resetting the platform first would turn that order round.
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
        // Replaces the single right from workspaceInputs, so that no section is held back for want
        // of a permission.
        inputs.permissions = {QStringLiteral("pos.use"), QStringLiteral("sales.manage"), QStringLiteral("purchases.manage"),
                              QStringLiteral("products.manage"), QStringLiteral("inventory.manage"),
                              QStringLiteral("settings.manage"), QStringLiteral("reports.view")};
        WorkspaceScreen workspace(inputs);
        workspace.resize(1280, 760);
        workspace.show();
        QVERIFY(QTest::qWaitForWindowExposed(&workspace));
        settle();
        // The dashboard is checked before any section is selected, because it is what a new
        // workspace shows first.
        QStringList unnamed = unnamedControls(&workspace) + misleadingNames(&workspace);
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("dashboard: ") + unnamed.join(QStringLiteral("; "))));

        for (const WorkspaceSection section : {WorkspaceSection::products, WorkspaceSection::sales,
                                               WorkspaceSection::purchases, WorkspaceSection::inventory,
                                               WorkspaceSection::reports, WorkspaceSection::settings}) {
            // The same workspace goes through all six sections, so each check also covers what is
            // left after leaving the previous one. settle() has to come before the walk, or the
            // controls of the section just left could be reported under the new one.
            workspace.selectSection(section);
            settle();
            unnamed = unnamedControls(&workspace) + misleadingNames(&workspace);
            // The section appears in the message as the number of its enum value.
            QVERIFY2(unnamed.isEmpty(),
                     qPrintable(QStringLiteral("section %1: ").arg(int(section)) + unnamed.join(QStringLiteral("; "))));
        }
    }

    // The products section, filters open: the list has a name, each filter drop-down says its
    // caption as its name and its value as its description, and a chip's first action toggles it.
    void theProductsListAndFiltersSayWhatTheyAre_data() { addLanguages(); }
    void theProductsListAndFiltersSayWhatTheyAre()
    {
        QFETCH(PemuLanguage, language);
        const PemuStrings strings(language);
        WorkspaceInputs inputs = workspaceInputs(language);
        inputs.permissions = {QStringLiteral("products.manage")};
        WorkspaceScreen workspace(inputs);
        workspace.resize(1280, 760);
        workspace.show();
        QVERIFY(QTest::qWaitForWindowExposed(&workspace));
        workspace.selectSection(WorkspaceSection::products);
        settle();
        auto* screen = qobject_cast<ProductCatalogScreen*>(workspace.sectionHost()->screen());
        QVERIFY(screen != nullptr);
        QAbstractButton* filters = nullptr;
        // The filters button is looked up by its accessible name, as a screen reader user would
        // find it, so a wrong name already fails at the null check below. If several visible
        // buttons had the name, the last would be used.
        for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && node(button)->text(QAccessible::Name) == strings.filters())
                filters = button;
        }
        QVERIFY(filters != nullptr);
        filters->click();
        settle();

        QCOMPARE(node(screen->findChild<CatalogListView*>())->text(QAccessible::Name), strings.productsList());
        QStringList names;
        for (QComboBox* box : screen->findChildren<QComboBox*>()) {
            if (!box->isVisible())
                continue;
            names.append(node(box)->text(QAccessible::Name));
            // Nothing has been filtered yet, so every drop-down stands at All and its description
            // has to be exactly that. This is stricter than misleadingNames, which accepts longer
            // descriptions.
            QCOMPARE(box->currentText(), strings.all());
            QCOMPARE(node(box)->text(QAccessible::Description), strings.all());
            QCOMPARE(node(box)->actionInterface()->actionNames().first(), QAccessibleActionInterface::showMenuAction());
        }
        // Compares the order as well as the names. It also proves that the loop saw exactly three
        // visible drop-downs, as its checks would pass unnoticed if it had found none.
        QCOMPARE(names, (QStringList{strings.category(), strings.supplier(), strings.status()}));
        const QList<FilterChip*> chips = screen->findChildren<FilterChip*>();
        // Keeps the loop below from passing on an empty list. Unlike the drop-downs, hidden chips
        // are checked too.
        QVERIFY(!chips.isEmpty());
        for (FilterChip* chip : chips)
            QCOMPARE(node(chip)->actionInterface()->actionNames().first(), QAccessibleActionInterface::toggleAction());
        const QStringList faults = unnamedControls(&workspace) + misleadingNames(&workspace);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The controls that had no name, or one that did not say what they do, in each language:
    // the product details' close button, the filter badge's count, a purchase line's options
    // and delete buttons (what each does, then the line), the language menu while it is open.
    void whatEachControlIsCalled_data() { addLanguages(); }
    void whatEachControlIsCalled()
    {
        QFETCH(PemuLanguage, language);
        const PemuStrings strings(language);
        QWidget window;
        window.resize(900, 900);
        auto* column = new QVBoxLayout(&window);

        ProductDetailsView::Inputs details;
        details.product = Json::parse(R"({"id":5,"name":"Aspirin 100 mg","price":1500})");
        details.language = language;
        auto* view = new ProductDetailsView(details, &window);
        column->addWidget(view);

        PemuFilterPanel::Inputs filters;
        filters.title = strings.filters();
        filters.activeCount = 3;
        auto* panel = new PemuFilterPanel(filters, &window);
        column->addWidget(panel);

        PurchaseComposerState state{PurchaseComposerInputs{}};
        // The line has to be in the state before reloadRows(), which is expected to make one row
        // from it. Its name, Aspirin, is what the button names below have to end with.
        state.items.push_back(Json::parse(R"({"name":"Aspirin","quantity":"2","cost":"1.5"})"));
        auto* items = new PurchaseItemsSection(state, language, &window);
        column->addWidget(items);
        items->reloadRows();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        QCOMPARE(items->rows().size(), 1);
        const PurchaseLineRow* line = items->rows().first();

        // The badge is no control: it is found in the tree by the count it shows.
        QAccessibleInterface* badge = nullptr;
        // A depth-first search that stops at the first match. It is a std::function because a
        // lambda cannot call itself by its own name. The panel itself is ruled out, so only
        // something inside it can count as the badge. If nothing matches, badge stays null and the
        // table check below fails with the text "filter badge".
        std::function<void(QAccessibleInterface*)> find = [&](QAccessibleInterface* at) {
            if (at->text(QAccessible::Name) == QLatin1String("3") && at->object() != nullptr && at->object() != panel)
                badge = at;
            for (int i = 0; badge == nullptr && i < at->childCount(); ++i)
                find(at->child(i));
        };
        find(node(panel));

        // Each case pairs a node with the exact name it should have; in English, a line button
        // reads as its action, a colon and then Aspirin. The close button is taken as the first
        // tool button found in the details view, so another one placed before it would be tested
        // in its stead.
        const struct {
            const char* what;
            QAccessibleInterface* node;
            QString name;
        } cases[] = {
            {"details close", node(view->findChild<QToolButton*>()), strings.close()},
            {"filter badge", badge, QStringLiteral("3")},
            {"line options", node(line->editButton()), strings.purchaseLineDiscount() + QStringLiteral(": Aspirin")},
            {"line delete", node(line->deleteButton()), strings.purchaseDeleteLine() + QStringLiteral(": Aspirin")},
        };
        for (const auto& test : cases) {
            QVERIFY2(test.node != nullptr, test.what);
            QCOMPARE(test.node->text(QAccessible::Name), test.name);
        }
        // Both names are compared with the translations themselves, so two equal translations
        // would pass above and leave the buttons indistinguishable. This line catches that.
        QVERIFY(strings.purchaseLineDiscount() != strings.purchaseDeleteLine());

        // The language menu's popup, once open, is in the tree under its button with its choices.
        LoginScreenInputs login;
        login.language = language;
        RetailLoginScreen screen(login);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QAccessibleInterface* languageButton = node(screen.findChild<QToolButton*>(QStringLiteral("languageButton")));
        QVERIFY(languageButton != nullptr && languageButton->actionInterface() != nullptr);
        // A closed menu must not be in the tree. The count of 0 here is also what gives the later
        // count of 1 its meaning: the new child is the popup.
        QCOMPARE(languageButton->childCount(), 0);
        languageButton->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        // The popup may join the tree only after further events, so the comparison is retried
        // until it holds or times out.
        QTRY_COMPARE(languageButton->childCount(), 1);
        QAccessibleInterface* menu = languageButton->child(0);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QStringList choices;
        for (int i = 0; i < menu->childCount(); ++i)
            choices.append(menu->child(i)->text(QAccessible::Name));
        QCOMPARE(choices, (QStringList{pemu::ownName(PemuLanguage::arabic), pemu::ownName(PemuLanguage::english),
                                       pemu::ownName(PemuLanguage::kurdish)}));
        // Closes the popup before the screen goes out of scope. The key goes to the widget with
        // the focus, or to the screen when there is none, because keyClick needs a widget.
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &screen, Qt::Key_Escape);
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
        // Asks for the interface afresh at each call, so the checks after the change of language
        // read the present name.
        const auto name = [](QObject* object) { return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name); };
        const auto loginIcon = [&] { return login->findChild<QAbstractButton*>(); };
        QCOMPARE(name(login), QStringLiteral("Phone number or email"));
        QCOMPARE(name(languageButton), QStringLiteral("English"));
        QVERIFY(loginIcon() != nullptr);
        QCOMPARE(QAccessible::queryAccessibleInterface(loginIcon())->role(), QAccessible::Graphic);

        inputs.language = PemuLanguage::arabic;
        // The change takes two steps: the screen gets its new inputs, then the language is applied
        // to the whole widget tree. The pointers taken earlier are used again afterwards, so the
        // screen has to update these widgets in place and not build new ones.
        screen.setInputs(inputs);
        pemu::applyLanguageToTree(&screen, PemuLanguage::arabic);
        QCOMPARE(name(login), QStringLiteral("رقم الهاتف أو البريد الإلكتروني"));
        QCOMPARE(name(languageButton), QStringLiteral("العربية"));
    }

    // Signing in from the keyboard alone: type, Tab to the password, Enter.
    void signInByKeyboardAlone()
    {
        // Declared before the screen because the login callback keeps a reference to it, and so
        // has to outlive the screen that holds the callback.
        QStringList attempts;
        LoginScreenInputs inputs;
        inputs.language = PemuLanguage::english;
        // The coroutine awaits nothing, so it finishes within the call and the captured reference
        // is not needed later. Each attempt adds one entry, so the comparison at the end also
        // fails if Enter signs in twice.
        inputs.onLogin = [&attempts](QString login, QString password, bool) -> QCoro::Task<void> {
            attempts.append(login + QLatin1Char('/') + password);
            co_return;
        };
        RetailLoginScreen screen(inputs);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Qt reports a focus widget only for the active window. The test then waits for the screen
        // to put the focus in the login field by itself; it never sets it.
        screen.activateWindow();
        auto* login = screen.findChild<QLineEdit*>(QStringLiteral("loginField"));
        QTRY_COMPARE(QApplication::focusWidget(), login);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cashier@alshifa.test"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // One Tab has to be enough: a focus stop between the two fields would fail here.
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
        // Each step looks at the focused widget first and presses Tab only if it is not the entry.
        // The limit keeps a focus cycle without the entry from running for ever: the last look
        // comes after 79 Tabs, so the entry has to be reached by then. With no focus at the start,
        // the first Tab goes to the workspace.
        for (int step = 0; step < 80 && reached == nullptr; ++step) {
            QWidget* focused = QApplication::focusWidget();
            if (focused != nullptr && QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name) == products)
                reached = focused;
            else
                QTest::keyClick(focused != nullptr ? focused : &workspace, Qt::Key_Tab);
        }
        QVERIFY2(reached != nullptr, "Tab never reached the products entry");
        // The entry is drawn with and without the focus, and the two pictures have to differ. This
        // proves that the focus can be seen without fixing how it looks.
        const QImage focusedLook = reached->grab().toImage();
        reached->clearFocus();
        QVERIFY2(reached->grab().toImage() != focusedLook, "the focus is not visible");
        // clearFocus() above took the focus away, so it is given back with the reason a real Tab
        // would have, before Space is pressed.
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
        // The name is set before the window is shown and before the tooltip changes, so it has to
        // survive both.
        button->setAccessibleName(QStringLiteral("Reload the list"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        button->setToolTip(QStringLiteral("Something else"));
        QCOMPARE(button->accessibleName(), QStringLiteral("Reload the list"));

        // The counterpart: no name is set by the code, so the tooltip becomes the name and a later
        // tooltip replaces it, from Refresh to Reload. Together the two halves require that a
        // derived name can be told from a given one.
        auto* icon = new QPushButton(&window);
        icon->setToolTip(QStringLiteral("Refresh"));
        // A child added to a window that is already visible stays hidden until it is shown itself.
        icon->show();
        QCOMPARE(icon->accessibleName(), QStringLiteral("Refresh"));
        icon->setToolTip(QStringLiteral("Reload"));
        QCOMPARE(icon->accessibleName(), QStringLiteral("Reload"));
    }

private:
    // Made by init() and released by cleanup(), so it is there for the whole of each test body.
    std::unique_ptr<pemu::test::FakePlatform> m_platform;
};

QTEST_MAIN(AccessibleNamesTest)
#include "tst_accessiblenames.moc"
