// A new user with a keyboard and a screen reader, against the stand-in server: Tab walks every
// page once, in the reading order of the interface language, never into what is hidden or
// covered, a table is one stop, the focus shows wherever it is; and what a screen reader offers
// (toggle a chip, set a field's text) does what a click or typing does.
#include "core/api/RetailApi.h"
#include "core/auth/BranchChooser.h"
#include "core/auth/RetailAuthGate.h"
#include "core/localization/PemuStrings.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/DatePickerDialog.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/TabOrder.h"
#include "features/auth/RetailLoginScreen.h"
#include "features/catalog/widgets/ProductCatalogScreen.h"
#include "features/inventory/InventoryController.h"
#include "features/inventory/widgets/RetailInventoryScreen.h"
#include "features/purchases/widgets/PurchaseComposer.h"
#include "features/purchases/widgets/ComposerParts.h"
#include "features/purchases/widgets/PurchaseItemsSection.h"
#include "features/purchases/widgets/PurchaseListParts.h"
#include "features/reports/ReportsController.h"
#include "features/reports/widgets/ReportFilterBar.h"
#include "features/reports/widgets/RetailReportsScreen.h"
#include "features/sales/RetailSalesCart.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/widgets/SalesCartView.h"
#include "features/sales/widgets/SalesHistoryPane.h"
#include "features/sales/widgets/SalesProductsPane.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/settings/widgets/RetailSettingsScreen.h"
#include "features/settings/widgets/SettingsPanels.h"
#include "features/workspace/SectionHost.h"
#include "features/workspace/WorkspaceScreen.h"

#include "devserver/SalesRoutes.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"
#include "support/KeyboardWalk.h"
#include "support/SaleFixtures.h"
#include "support/WindowSystemInput.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

Q_DECLARE_METATYPE(PemuLanguage)
Q_DECLARE_METATYPE(WorkspaceSection)

using namespace std::chrono_literals;
using namespace pemu;
using pemu::test::pressOnWindow;
using pemu::test::seenByUser;
using pemu::test::spoken;
using pemu::test::spokenWalk;
using pemu::test::tabWalk;
using pemu::test::walkFaults;
namespace testinput = pemu::testinput;

namespace {

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Where `widget` stands in the window now.
QRect placeOf(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Where the layout puts `widget`, every page that scrolls at its top: Tab scrolls pages as it
// goes, so where a control stands once the walk has ended says nothing of the reading order.
QRect laidOut(const QWidget* widget)
{
    QRect place = placeOf(widget);
    for (const QWidget* up = widget->parentWidget(); up != nullptr && !up->isWindow(); up = up->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(up); area != nullptr && area->viewport()->isAncestorOf(widget))
            place.translate(0, area->verticalScrollBar()->value());
    }
    return place;
}

// A step of the walk that goes against the reading order: back up the page within one column,
// or back along a line (to the left in English, to the right in Arabic). One step up is the
// wrap from the end of the page to its start, when the walk began in the middle.
QStringList againstReading(const QList<QPointer<QWidget>>& walk, bool rightToLeft)
{
    QStringList faults;
    bool wrapped = false;
    for (int i = 1; i + 1 < walk.size(); ++i) {  // the last step wraps to the start
        QWidget* from = walk.at(i - 1);
        QWidget* to = walk.at(i);
        if (from == nullptr || to == nullptr || from->isAncestorOf(to) || to->isAncestorOf(from))
            continue;
        const QRect a = laidOut(from);
        const QRect b = laidOut(to);
        const bool sameColumn = b.left() < a.right() && a.left() < b.right();
        const bool sameLine = b.top() < a.bottom() && a.top() < b.bottom();
        const bool up = b.bottom() <= a.top();
        // Along a line only within one row of controls: a line of the page may hold several.
        const bool back = from->parentWidget() == to->parentWidget()
                          && (rightToLeft ? b.left() >= a.right() : b.right() <= a.left());
        if (up && !wrapped && walk.first() != nullptr && laidOut(walk.first()).top() > laidOut(to).top()) {
            wrapped = true;  // back to the top, before where the walk began
            continue;
        }
        if ((up && sameColumn) || (sameLine && back))
            faults.append(QStringLiteral("%1 -> %2").arg(spoken(from), spoken(to)));
    }
    return faults;
}

// Stops whose look does not change with the focus: the window around each, focused and not.
QStringList focusNotShown(const QList<QPointer<QWidget>>& walk)
{
    QStringList faults;
    QList<QWidget*> seen;
    for (const QPointer<QWidget>& stop : walk) {
        if (stop == nullptr || seen.contains(stop))
            continue;
        seen.append(stop);
        // Unfocused means the focus on the next stop (near it, so the page does not scroll): a
        // screen may take a focus lost to nothing straight back to its main field, as the point
        // of sale does.
        QWidget* elsewhere = nullptr;
        const qsizetype at = walk.indexOf(stop);
        for (qsizetype step = 1; step < walk.size() && elsewhere == nullptr; ++step) {
            QWidget* other = walk.at((at + step) % walk.size());
            if (other != nullptr && other != stop && !other->isAncestorOf(stop) && !stop->isAncestorOf(other))
                elsewhere = other;
        }
        QWidget* window = stop->window();
        const auto focusOn = [](QWidget* widget) {
            widget->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY_WITH_TIMEOUT(widget->hasFocus(), 5000);  // a busy machine may be slow to settle
            QCoreApplication::processEvents();
        };
        focusOn(stop);
        const QRect around = placeOf(stop).adjusted(-3, -3, 3, 3);  // once its page has scrolled to it
        const QImage focused = window->grab(around).toImage();
        if (elsewhere != nullptr)
            focusOn(elsewhere);
        else
            stop->clearFocus();
        QCoreApplication::processEvents();
        const QImage unfocused = window->grab(around).toImage();
        if (focused == unfocused)
            faults.append(spoken(stop));
        stop->setFocus(Qt::TabFocusReason);
    }
    return faults;
}

// How many pixels around `stop` change markedly when it takes the focus: a ring the user can
// see, not a shade of the same colour.
int focusRingPixels(QWidget* stop)
{
    QWidget* window = stop->window();
    const QRect around = placeOf(stop).adjusted(-3, -3, 3, 3);
    stop->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage focused = window->grab(around).toImage().convertToFormat(QImage::Format_RGB32);
    stop->clearFocus();
    QCoreApplication::processEvents();
    const QImage unfocused = window->grab(around).toImage().convertToFormat(QImage::Format_RGB32);
    stop->setFocus(Qt::TabFocusReason);
    int marked = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            const QColor a = focused.pixelColor(x, y);
            const QColor b = unfocused.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 120)
                ++marked;
        }
    }
    return marked;
}

QAccessibleInterface* node(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Puts `text` in place of a field's text as a screen reader does.
void replaceThroughTheTree(QLineEdit* field, const QString& text)
{
    QAccessibleEditableTextInterface* editable = node(field)->editableTextInterface();
    QVERIFY(editable != nullptr);
    editable->replaceText(0, int(field->text().size()), text);
    QCOMPARE(field->text(), text);
    QCoreApplication::processEvents();
}

void doAction(QObject* object, const QString& action)
{
    QAccessibleInterface* accessible = node(object);
    QVERIFY(accessible != nullptr && accessible->actionInterface() != nullptr);
    QVERIFY2(accessible->actionInterface()->actionNames().contains(action), qPrintable(spoken(qobject_cast<QWidget*>(object))));
    accessible->actionInterface()->doAction(action);
    QCoreApplication::processEvents();
}

}  // namespace

class KeyboardWalkTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    QString m_token;

    WorkspaceInputs inputs(PemuLanguage language) const
    {
        WorkspaceInputs in;
        in.language = language;
        in.userName = QStringLiteral("Sara");
        in.companyName = QStringLiteral("Nour Pharmacy");
        in.branchName = QStringLiteral("Main");
        in.branches = Json::parse(R"([{"id":1,"name":"Main"},{"id":2,"name":"Karrada"}])");
        in.activeBranchId = 1;
        in.companyId = 1;
        in.userId = 1;
        in.accessToken = m_token;
        in.permissions = {QStringLiteral("pos.use"), QStringLiteral("sales.manage"), QStringLiteral("purchases.manage"),
                          QStringLiteral("products.manage"), QStringLiteral("inventory.manage"),
                          QStringLiteral("settings.manage"), QStringLiteral("reports.view")};
        return in;
    }

    // The workspace on a section, once the section has its data.
    std::unique_ptr<WorkspaceScreen> open(PemuLanguage language, WorkspaceSection section)
    {
        auto workspace = std::make_unique<WorkspaceScreen>(inputs(language));
        workspace->resize(1280, 800);
        workspace->show();
        if (!QTest::qWaitForWindowExposed(workspace.get()))
            return nullptr;
        workspace->activateWindow();
        workspace->selectSection(section);
        QWidget* screen = workspace->sectionHost()->screen();
        // Loaded: no spinner turns any more, and the point of sale waits for no answer (it shows
        // that only by disabling its refresh and register buttons).
        const auto busy = [&] {
            if (const auto* sales = qobject_cast<RetailSalesScreen*>(screen); sales != nullptr && sales->controller()->state().busy)
                return true;
            for (QWidget* widget : workspace->findChildren<QWidget*>()) {
                if (QByteArray(widget->metaObject()->className()).endsWith("CircularSpinner") && widget->isVisible())
                    return true;
            }
            return false;
        };
        QTest::qWait(300);
        if (!QTest::qWaitFor([&] { return !busy(); }, 60000))
            qWarning("the section never finished loading");
        settle();
        return workspace;
    }

    void startServer(int products)
    {
        m_server.reset();
        devserver::DevServerOptions options;
        options.products = products;
        m_server = std::make_unique<pemu::test::DevServerFixture>(options);
        RetailApiOptions api;
        api.apiBase = m_server->apiBase();
        api.retrySecond = 1ms;
        RetailApi::setDefaultOptionsForTesting(api);
        m_token = m_server->tokenFor(1);
    }

private Q_SLOTS:
    void initTestCase() { PemuTheme::light().applyToApplication(); }
    void init()
    {
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        startServer(12);
        SnackBar::setDisplayDuration(60s);
    }
    void cleanup()
    {
        settle();
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
        m_server.reset();
        m_platform.reset();
    }

    // Each section, in Arabic and English: Tab goes round the page once, every control once, in
    // reading order, nothing hidden; Shift+Tab goes the same way back; each stop shows the focus.
    void everyPageIsOneWalk_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::addColumn<WorkspaceSection>("section");
        for (const auto& [name, language] : {std::pair{"arabic", PemuLanguage::arabic}, std::pair{"english", PemuLanguage::english}}) {
            for (const auto& [sectionName, section] :
                 {std::pair{"dashboard", WorkspaceSection::dashboard}, std::pair{"products", WorkspaceSection::products},
                  std::pair{"sales", WorkspaceSection::sales}, std::pair{"purchases", WorkspaceSection::purchases},
                  std::pair{"inventory", WorkspaceSection::inventory}, std::pair{"reports", WorkspaceSection::reports},
                  std::pair{"settings", WorkspaceSection::settings}})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(sectionName), QLatin1String(name))))
                    << language << section;
        }
    }
    void everyPageIsOneWalk()
    {
        QFETCH(PemuLanguage, language);
        QFETCH(WorkspaceSection, section);
        const auto workspace = open(language, section);
        QVERIFY(workspace != nullptr);

        const auto forward = tabWalk(workspace.get());
        QStringList faults = walkFaults(forward, workspace.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        faults = againstReading(forward, language != PemuLanguage::english);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("against the reading order: ") + faults.join(QStringLiteral("; "))
                                              + QStringLiteral("\nwalk: ") + spokenWalk(forward).join(QStringLiteral(" > "))));

        auto backward = tabWalk(workspace.get(), true);
        std::reverse(backward.begin(), backward.end());
        QCOMPARE(spokenWalk(backward), spokenWalk(forward));

        faults = focusNotShown(forward);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("the focus does not show on: ") + faults.join(QStringLiteral("; "))));
    }

    // The sign-in page: typing starts in the login field; the eye is reached after the password
    // and Space on it shows the password.
    void theLoginPageIsOneWalk_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("arabic") << PemuLanguage::arabic;
        QTest::newRow("english") << PemuLanguage::english;
    }
    void theLoginPageIsOneWalk()
    {
        QFETCH(PemuLanguage, language);
        QList<PemuLanguage> chosen;
        LoginScreenInputs in;
        in.language = language;
        in.onLanguageChanged = [&chosen](PemuLanguage language) { chosen.append(language); };
        RetailLoginScreen screen(in);
        screen.resize(1100, 800);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.activateWindow();
        auto* login = screen.findChild<QLineEdit*>(QStringLiteral("loginField"));
        auto* password = screen.findChild<QLineEdit*>(QStringLiteral("passwordField"));
        QTRY_COMPARE(QApplication::focusWidget(), login);

        const auto forward = tabWalk(&screen);
        QStringList faults = walkFaults(forward, &screen);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        faults = againstReading(forward, language != PemuLanguage::english);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        const int at = int(forward.indexOf(password));
        QVERIFY(at >= 0 && at + 1 < forward.size());
        QWidget* eye = forward.at(at + 1);
        QVERIFY(eye != nullptr && eye->parentWidget() == password);
        QCOMPARE(node(eye)->role(), QAccessible::Button);
        QCOMPARE(node(eye)->text(QAccessible::Name), pemu::t(language, "إظهار كلمة المرور", "Show password", "پیشاندانی وشەی نهێنی"));
        faults = focusNotShown(forward);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("the focus does not show on: ") + faults.join(QStringLiteral("; "))));

        // Sign in, a blue button, shows a ring the user sees, not a shade of its own blue.
        auto* signIn = screen.findChild<QPushButton*>(QStringLiteral("signInButton"));
        QVERIFY(forward.contains(signIn));
        const int ring = focusRingPixels(signIn);
        QVERIFY2(ring >= signIn->width(), qPrintable(QStringLiteral("%1 marked pixels").arg(ring)));

        eye->setFocus(Qt::TabFocusReason);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        pressOnWindow(&screen, Qt::Key_Space);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);

        // The person and lock in the fields are pictures, not buttons without an action.
        for (QToolButton* icon : login->findChildren<QToolButton*>())
            QCOMPARE(node(icon)->role(), QAccessible::Graphic);

        // The language menu, once open, is in the tree under its button, and its choices work.
        auto* languageButton = screen.findChild<QToolButton*>(QStringLiteral("languageButton"));
        doAction(languageButton, QAccessibleActionInterface::showMenuAction());
        QAccessibleInterface* kurdish = nullptr;
        QTRY_VERIFY((kurdish = pemu::test::accessibleWith(&screen, pemu::ownName(PemuLanguage::kurdish),
                                                         QAccessibleActionInterface::pressAction())) != nullptr);
        kurdish->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(chosen, QList<PemuLanguage>{PemuLanguage::kurdish});
    }

    // Signing in by the keyboard alone, as on any desktop: Return on Sign in signs in, Return
    // on a branch of the chooser opens it, and the keyboard then starts at the workspace's first
    // control instead of nowhere.
    void signInAndChooseABranchByReturn_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("arabic") << PemuLanguage::arabic;
        QTest::newRow("english") << PemuLanguage::english;
    }
    void signInAndChooseABranchByReturn()
    {
        QFETCH(PemuLanguage, language);
        RetailAuthGate gate(language, [](PemuLanguage) {}, makeWorkspace);
        gate.resize(1280, 800);
        gate.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gate));
        gate.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(gate.page() == RetailAuthGate::Page::login, 30000);
        QWindow* window = gate.windowHandle();
        QTRY_COMPARE(QApplication::focusWidget(), gate.loginScreen()->findChild<QLineEdit*>(QStringLiteral("loginField")));
        testinput::type(window, QStringLiteral("07700000001"), 30);  // the owner: three branches
        pressOnWindow(&gate, Qt::Key_Tab);
        testinput::type(window, QStringLiteral("owner123"), 30);
        auto* signIn = gate.loginScreen()->findChild<QPushButton*>(QStringLiteral("signInButton"));
        for (int press = 0; press < 20 && QApplication::focusWidget() != signIn; ++press)
            pressOnWindow(&gate, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(signIn));

        testinput::key(window, Qt::Key_Return, QStringLiteral("\r"));
        pemu::BranchChooserCard* chooser = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(gate.branchChooser() != nullptr
                                     && (chooser = qobject_cast<pemu::BranchChooserCard*>(gate.branchChooser()->content())) != nullptr,
                                 30000);
        QTRY_VERIFY(chooser->tiles().first()->hasFocus());
        pressOnWindow(&gate, Qt::Key_Tab);
        pressOnWindow(&gate, Qt::Key_Tab);
        QVERIFY(chooser->tiles().at(2)->hasFocus());
        testinput::key(window, Qt::Key_Return, QStringLiteral("\r"));

        QTRY_VERIFY_WITH_TIMEOUT(gate.page() == RetailAuthGate::Page::workspace, 30000);
        auto* workspace = dynamic_cast<WorkspaceScreen*>(gate.workspace());
        QVERIFY(workspace != nullptr);
        QCOMPARE(workspace->inputs().activeBranchId, 3);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus != nullptr && workspace->isAncestorOf(focus), qPrintable(spoken(focus)));
        QCOMPARE(focus, pemu::firstTabStop(workspace));
        QTRY_VERIFY(seenByUser(focus));  // once the chooser has slid away
        // Tab goes on from there through the workspace.
        pressOnWindow(&gate, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != nullptr && QApplication::focusWidget() != focus
                && workspace->isAncestorOf(QApplication::focusWidget()));
    }

    // The report kind shown is a Tab stop that says it is selected; choosing another by Space or
    // Return keeps the focus on the tab chosen while its kind loads, and the selected one, pressed
    // again, loads nothing.
    void theReportKindShownIsATabStop()
    {
        const auto workspace = open(PemuLanguage::english, WorkspaceSection::reports);
        QVERIFY(workspace != nullptr);
        auto* screen = static_cast<reports::RetailReportsScreen*>(workspace->sectionHost()->screen());
        QHash<QString, QPushButton*> tabs;
        for (QPushButton* button : screen->findChildren<QPushButton*>()) {
            if (!button->property("reportKind").toString().isEmpty())
                tabs.insert(button->property("reportKind").toString(), button);
        }
        QVERIFY(tabs.contains(QStringLiteral("sales")) && tabs.contains(QStringLiteral("purchases")));
        QPushButton* sales = tabs.value(QStringLiteral("sales"));
        QPushButton* purchases = tabs.value(QStringLiteral("purchases"));
        QCOMPARE(screen->controller()->query().kind, QStringLiteral("sales"));
        QVERIFY(tabWalk(workspace.get()).contains(sales));
        QCOMPARE(node(sales)->role(), QAccessible::PageTab);
        QVERIFY(node(sales)->state().selectable && node(sales)->state().selected);
        QVERIFY(!node(purchases)->state().selected);
        QCOMPARE(node(sales)->actionInterface()->actionNames().first(), QAccessibleActionInterface::pressAction());

        const struct {
            const char* name;
            Qt::Key key;
            QPushButton* from;
            QPushButton* to;
        } choices[] = {{"Space", Qt::Key_Space, sales, purchases}, {"Return", Qt::Key_Return, purchases, sales}};
        for (const auto& choice : choices) {
            choice.to->setFocus(Qt::TabFocusReason);
            pressOnWindow(workspace.get(), choice.key);
            QCOMPARE(screen->controller()->query().kind, choice.to->property("reportKind").toString());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(choice.to));
            QTRY_VERIFY_WITH_TIMEOUT(!screen->controller()->loading(), 20000);
            QVERIFY2(QApplication::focusWidget() == choice.to, choice.name);
            QVERIFY(node(choice.to)->state().selected);
            QVERIFY(!node(choice.from)->state().selected);
        }
        const std::size_t loads = m_server->requests("GET", "/sales").size();
        pressOnWindow(workspace.get(), Qt::Key_Return);
        settle();
        QCOMPARE(m_server->requests("GET", "/sales").size(), loads);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sales));
    }

    // A cart line is one Tab stop: from the search, Tab passes each line once on its way to
    // Checkout, never the − and + buttons; on a line the + and − keys step its quantity.
    void aCartLineIsOneTabStop()
    {
        startServer(60);  // room for three lines that need no unit or batch choice
        m_server->server().module<devserver::SalesRoutes>()->withSales(
            [](auto& sales) { sales.setOpenRegister(1, Json::parse(R"({"id":41,"branch_id":1,"status":"open"})")); });
        const auto workspace = open(PemuLanguage::english, WorkspaceSection::sales);
        QVERIFY(workspace != nullptr);
        auto* screen = static_cast<RetailSalesScreen*>(workspace->sectionHost()->screen());
        QTRY_VERIFY_WITH_TIMEOUT(screen->controller()->_sessionId() == 41 && screen->cart()->indexReady(), 20000);
        // Three products of the catalog that sell without a unit or batch choice.
        const std::vector<Json> products = m_server->server().module<devserver::CatalogRoutes>()->withCatalog(
            [](devserver::CatalogData& catalog) {
                std::vector<Json> found;
                for (const Json& product : catalog.page(1, 0, 500, std::nullopt).products) {
                    if (found.size() < 3 && product["is_active"] == true && product["batches"].empty()
                        && product["stock_quantity"].get<double>() >= 2)
                        found.push_back(product);
                }
                return found;
            });
        QCOMPARE(products.size(), std::size_t(3));
        QStringList names;
        for (const Json& product : products) {
            names.append(QString::fromStdString(product["name"].get<std::string>()));
            pemu::test::awaitTask(screen->cart()->_add(product));
        }
        settle();
        auto* panel = screen->findChild<SalesCartView*>();
        QVERIFY(panel != nullptr && panel->isVisible());
        QCOMPARE(panel->rows().size(), std::size_t(3));
        QVERIFY(panel->checkoutButton()->isEnabled());

        screen->productsView()->searchField()->setFocus(Qt::TabFocusReason);
        QList<QWidget*> inCart;
        int presses = 0;
        while (QApplication::focusWidget() != panel->checkoutButton() && presses < 40) {
            pressOnWindow(workspace.get(), Qt::Key_Tab);
            ++presses;
            if (QWidget* at = QApplication::focusWidget(); at != nullptr && panel->isAncestorOf(at))
                inCart.append(at);
        }
        const QList<QWidget*> expected{panel->clearButton(), panel->rows().at(0), panel->rows().at(1), panel->rows().at(2),
                                       panel->checkoutButton()};
        QCOMPARE(inCart, expected);
        QStringList spokenLines;
        for (SalesCartRow* row : panel->rows())
            spokenLines.append(spoken(row));
        QCOMPARE(spokenLines, names);
        QStringList faults = focusNotShown({QPointer<QWidget>(panel->rows().at(0)), QPointer<QWidget>(panel->rows().at(1))});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));

        const int line = 1;
        const auto quantity = [&] { return screen->controller()->state().cart[std::size_t(line)]["quantity"].get<double>(); };
        panel->rows().at(std::size_t(line))->setFocus(Qt::TabFocusReason);
        QWindow* window = workspace->windowHandle();
        testinput::key(window, Qt::Key_Plus, QStringLiteral("+"));
        QCOMPARE(quantity(), 2.0);
        testinput::key(window, Qt::Key_Minus, QStringLiteral("-"));
        QCOMPARE(quantity(), 1.0);
        testinput::key(window, Qt::Key_Minus, QStringLiteral("-"));  // at 1: the line goes
        QCOMPARE(screen->controller()->state().cart.size(), std::size_t(2));
        QVERIFY(panel->rows().at(std::size_t(line))->hasFocus());  // the line now in its place
        QCOMPARE(spoken(panel->rows().at(std::size_t(line))), names.at(line + 1));
    }

    // A purchase being written covers the list of purchases: Tab and Shift+Tab stay on the
    // page, in reading order, and reach its every field; the list's buttons under it offer a
    // screen reader nothing to press.
    void aPageOverTheListKeepsTheListOutOfReach_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("arabic") << PemuLanguage::arabic;
        QTest::newRow("english") << PemuLanguage::english;
    }
    void aPageOverTheListKeepsTheListOutOfReach()
    {
        QFETCH(PemuLanguage, language);
        const auto workspace = open(language, WorkspaceSection::purchases);
        QVERIFY(workspace != nullptr);
        const QString newPurchase = PemuStrings(language).purchasesNewPurchase();
        QAccessibleInterface* opener = pemu::test::accessibleWith(workspace.get(), newPurchase, QAccessibleActionInterface::pressAction());
        QVERIFY2(opener != nullptr, qPrintable(newPurchase));
        QObject* openerObject = opener->object();
        // Opened by Return on its button; typing starts at the first field of the form.
        static_cast<QWidget*>(openerObject)->setFocus(Qt::TabFocusReason);
        testinput::key(workspace->windowHandle(), Qt::Key_Return, QStringLiteral("\r"));
        pemu::PurchaseComposer* page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = workspace->findChild<pemu::PurchaseComposer*>()) != nullptr && page->isVisible(), 20000);
        settle();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->supplierChoice()->box()));

        // The workspace around the page stays in reach; the list under the page is out of it.
        const auto forward = tabWalk(workspace.get());
        QStringList faults = walkFaults(forward, workspace.get());
        QWidget* list = page->parentWidget();
        for (const QPointer<QWidget>& stop : forward) {
            if (stop != nullptr && list->isAncestorOf(stop) && !page->isAncestorOf(stop))
                faults.append(QStringLiteral("under the page: ") + spoken(stop));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        faults = againstReading(forward, language != PemuLanguage::english);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("against the reading order: ") + faults.join(QStringLiteral("; "))
                                              + QStringLiteral("\nwalk: ") + spokenWalk(forward).join(QStringLiteral(" > "))));
        auto backward = tabWalk(workspace.get(), true);
        std::reverse(backward.begin(), backward.end());
        QCOMPARE(spokenWalk(backward), spokenWalk(forward));

        QVERIFY(!node(openerObject)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QVERIFY(pemu::test::accessibleWith(workspace.get(), newPurchase, QAccessibleActionInterface::pressAction()) == nullptr);
    }

    // In the tables of the inventory and reports, Tab enters once and leaves with the next press;
    // the arrows move inside.
    void aTableIsOneStop()
    {
        const auto workspace = open(PemuLanguage::english, WorkspaceSection::inventory);
        QVERIFY(workspace != nullptr);
        auto* table = workspace->findChild<QTableView*>();
        QVERIFY(table != nullptr && table->isVisible() && table->model()->rowCount() > 1);
        QWidget* reached = nullptr;
        for (int press = 0; press < 120 && reached != table; ++press) {
            pressOnWindow(workspace.get(), Qt::Key_Tab);
            reached = QApplication::focusWidget();
        }
        QCOMPARE(reached, static_cast<QWidget*>(table));
        const int row = table->currentIndex().row();
        pressOnWindow(workspace.get(), Qt::Key_Down);
        QCOMPARE(table->currentIndex().row(), row + 1);
        pressOnWindow(workspace.get(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != table);
    }

    // What a screen reader's Toggle does on a chip is what a click does: the filter or the panel
    // follows, not only the chip's look.
    void toggleThroughTheAccessibilityInterface()
    {
        struct Case {
            WorkspaceSection section;
            std::function<QString(QWidget*)> effect;  // what the screen shows now
        };
        const Case cases[] = {
            {WorkspaceSection::inventory,
             [](QWidget* screen) { return static_cast<RetailInventoryScreen*>(screen)->controller().filters().stock; }},
            {WorkspaceSection::products,
             [](QWidget* screen) { return QString::fromStdString(static_cast<ProductCatalogScreen*>(screen)->filters().quick); }},
        };
        for (const Case& test : cases) {
            const auto workspace = open(PemuLanguage::english, test.section);
            QVERIFY(workspace != nullptr);
            QWidget* screen = workspace->sectionHost()->screen();
            const QString before = test.effect(screen);
            const QList<pemu::FilterChip*> chips = screen->findChildren<pemu::FilterChip*>();
            QVERIFY(chips.size() > 2);
            pemu::FilterChip* chip = chips.at(2);
            QVERIFY(!chip->isChecked());
            doAction(chip, QAccessibleActionInterface::toggleAction());
            QVERIFY(chip->isChecked());
            QVERIFY2(test.effect(screen) != before, qPrintable(chip->text()));
        }

        // The settings group chips show their group's panel.
        const auto workspace = open(PemuLanguage::english, WorkspaceSection::settings);
        QVERIFY(workspace != nullptr);
        auto* settings = static_cast<RetailSettingsScreen*>(workspace->sectionHost()->screen());
        QList<QToolButton*> groups;
        for (QToolButton* button : settings->findChildren<QToolButton*>(QStringLiteral("settingsChip")))
            groups.append(button);
        QVERIFY(groups.size() == 4);
        QVERIFY(!settings->printPanel()->isVisible() || !settings->currencyPanel()->isVisible());
        doAction(groups.at(2), QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(settings->printPanel()->isVisible());
        QVERIFY(!settings->currencyPanel()->isVisible());
    }

    // Text a screen reader puts into a field counts as typed: the settings tagline is saved.
    void textSetThroughTheAccessibilityInterfaceIsSaved()
    {
        const auto workspace = open(PemuLanguage::english, WorkspaceSection::settings);
        QVERIFY(workspace != nullptr);
        auto* settings = static_cast<RetailSettingsScreen*>(workspace->sectionHost()->screen());
        // Save keeps the group shown: the invoices and printing one.
        doAction(settings->findChildren<QToolButton*>(QStringLiteral("settingsChip")).at(2), QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(settings->printPanel()->isVisible());
        QLineEdit* tagline = settings->printPanel()->identityField(QStringLiteral("tagline"));
        QVERIFY(tagline != nullptr);
        QAccessibleInterface* field = node(tagline);
        QVERIFY(field->editableTextInterface() != nullptr);
        field->editableTextInterface()->replaceText(0, tagline->text().size(), QStringLiteral("Open all night"));
        QCOMPARE(tagline->text(), QStringLiteral("Open all night"));
        doAction(settings->saveButton(), QAccessibleActionInterface::pressAction());
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->requests("PUT", "/settings/print").empty(), 20000);
        const std::string body = m_server->requests("PUT", "/settings/print").back().body;
        QVERIFY2(body.find("\"tagline\":\"Open all night\"") != std::string::npos, body.c_str());
    }

    // Text a screen reader puts into a field acts as typed text on every screen: the filters
    // follow, the search searches, a purchase line takes its quantity and cost.
    void textSetThroughTheAccessibilityInterfaceActsAsTyped()
    {
        struct Case {
            const char* name;
            WorkspaceSection section;
            std::function<QLineEdit*(QWidget*)> field;
            QString text;
            std::function<QString(QWidget*)> effect;  // what the screen holds now
        };
        const auto reports = [](QWidget* screen) { return static_cast<reports::RetailReportsScreen*>(screen)->controller(); };
        const auto sales = [](QWidget* screen) { return static_cast<RetailSalesScreen*>(screen); };
        const Case cases[] = {
            {"reports search", WorkspaceSection::reports,
             [](QWidget* screen) { return screen->findChild<reports::ReportFilterBar*>()->searchField(); }, QStringLiteral("INV-7"),
             [&](QWidget* screen) { return reports(screen)->query().search; }},
            {"reports total from", WorkspaceSection::reports,
             [](QWidget* screen) { return screen->findChild<reports::ReportFilterBar*>()->totalFromField(); }, QStringLiteral("250"),
             [&](QWidget* screen) { return reports(screen)->query().totalFrom; }},
            {"reports total to", WorkspaceSection::reports,
             [](QWidget* screen) { return screen->findChild<reports::ReportFilterBar*>()->totalToField(); }, QStringLiteral("900"),
             [&](QWidget* screen) { return reports(screen)->query().totalTo; }},
            {"point of sale search", WorkspaceSection::sales,
             [](QWidget* screen) { return screen->findChild<SalesProductsPane*>()->searchField(); }, QStringLiteral("Aspirin"),
             [&](QWidget* screen) { return sales(screen)->cart()->searchText(); }},
            {"sales history search", WorkspaceSection::sales,
             [](QWidget* screen) {
                 // The history's views are made when it is first opened.
                 auto* sales = static_cast<RetailSalesScreen*>(screen);
                 sales->historyButton()->click();
                 return sales->historyView()->searchField();
             },
             QStringLiteral("Karim"),
             [&](QWidget* screen) { return sales(screen)->controller()->state().historySearchText; }},
            {"purchases product filter", WorkspaceSection::purchases,
             [](QWidget* screen) { return screen->findChild<PurchaseProductFilterField*>()->edit(); }, QStringLiteral("Aspirin"),
             [](QWidget* screen) {
                 return QStringLiteral("%1 suggested").arg(screen->findChild<PurchaseProductFilterField*>()->suggestionCount());
             }},
        };
        for (const Case& test : cases) {
            const auto workspace = open(PemuLanguage::english, test.section);
            QVERIFY(workspace != nullptr);
            QWidget* screen = workspace->sectionHost()->screen();
            QLineEdit* field = test.field(screen);
            QVERIFY2(field != nullptr, test.name);
            const QString before = test.effect(screen);
            replaceThroughTheTree(field, test.text);
            const QString after = test.effect(screen);
            QVERIFY2(after != before, test.name);
            if (!after.endsWith(QLatin1String(" suggested")))
                QCOMPARE(after, test.text);
        }

        // A purchase line's quantity and cost, in a purchase being written.
        const auto workspace = open(PemuLanguage::english, WorkspaceSection::purchases);
        QVERIFY(workspace != nullptr);
        QAccessibleInterface* opener = pemu::test::accessibleWith(
            workspace.get(), PemuStrings(PemuLanguage::english).purchasesNewPurchase(), QAccessibleActionInterface::pressAction());
        QVERIFY(opener != nullptr);
        opener->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        pemu::PurchaseComposer* page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = workspace->findChild<pemu::PurchaseComposer*>()) != nullptr && page->isVisible(), 20000);
        auto* items = page->findChild<PurchaseItemsSection*>();
        QVERIFY(items != nullptr);
        replaceThroughTheTree(items->searchEdit(), QStringLiteral("Aspirin"));
        QTRY_VERIFY(!items->matchButtons().isEmpty());
        doAction(items->matchButtons().first(), QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(items->rows().size(), 1);
        PurchaseLineRow* row = items->rows().first();
        replaceThroughTheTree(row->quantityField()->edit(), QStringLiteral("7"));
        replaceThroughTheTree(row->costField()->edit(), QStringLiteral("2.5"));
        const Json& line = page->state().items.at(0);
        QCOMPARE(QString::fromStdString(line.value("quantity", std::string())), QStringLiteral("7"));
        QCOMPARE(QString::fromStdString(line.value("cost", std::string())), QStringLiteral("2.5"));
    }

    // The month arrows of the date picker say what they do.
    void theDatePickerNamesItsArrows()
    {
        auto* dialog = new pemu::DatePickerDialog(nullptr, PemuLanguage::english, QDate(2026, 12, 17), QDate(2020, 1, 1), QDate(2030, 1, 1));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QStringList names;
        for (const char* arrow : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"})
            names.append(node(dialog->findChild<QToolButton*>(QLatin1String(arrow)))->text(QAccessible::Name));
        QCOMPARE(names, (QStringList{QStringLiteral("Previous month"), QStringLiteral("Next month")}));
        dialog->deleteLater();
    }
};

QTEST_MAIN(KeyboardWalkTest)
#include "tst_keyboardwalk.moc"
