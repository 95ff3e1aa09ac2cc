// Checkout on the sales controller: the sheet's inputs, the queued sale saved before anything is
// sent, the cart emptied, the receipt hook, and a save that fails after the sale was queued.
#include "SalesTestScene.h"
#include "core/util/UnsavedWork.h"

#include "devserver/Faults.h"
#include "features/sales/DetachedTask.h"
#include "features/workspace/WorkspaceTopBar.h"

#include "core/widgets/BottomSheet.h"
#include "support/WindowSystemInput.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>

#include <atomic>

using pemu::CheckoutSheetInputs;
using pemu::PaymentResult;
using pemu::RetailSalesController;
using pemu::devserver::Fault;
using pemu::test::SalesScene;
using pemu::test::settled;

namespace {

const Json kOpenRegister = Json::parse(R"({"id":41,"branch_id":1,"status":"open","opening_cash":100.0})");

const Json kCart = Json::parse(R"([
    {"product_id":1,"product_unit_id":null,"stock_batch_id":null,"product_name":"Panadol 500","unit_name":"Strip",
     "quantity":1,"price":1500.0,"factor":1.0,"stock_quantity":40.0,"barcode":"6281000"},
    {"product_id":2,"product_unit_id":7,"stock_batch_id":null,"product_name":"Amoxil","unit_name":"Box",
     "quantity":2.0,"price":9000.0,"factor":10.0,"stock_quantity":120.0,"barcode":""}])");

const Json kOptions = Json::parse(R"({"base_currency":"IQD","base_decimals":0,
    "tender_currencies":[{"code":"IQD","name":"Iraqi dinar","rate_to_base":1},{"code":"USD","name":"US dollar","rate_to_base":1500}]})");

Json documentWith(const Json& session, const Json& cart)
{
    Json doc = SalesScene::document(session);
    doc["options"] = kOptions;
    doc["cart"] = cart;
    return doc;
}

PaymentResult cash(double amount)
{
    PaymentResult paid;
    paid.paymentType = QStringLiteral("cash");
    paid.paidCurrency = QStringLiteral("IQD");
    paid.amount = amount;
    return paid;
}

struct Shown {
    Json receipt;
    bool queued = false;
    bool needsReview = false;
    bool unsaved = false;  // the controller's file state when the dialog opened
};

}  // namespace

class TestCheckout : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SalesScene> m_scene;
    std::vector<CheckoutSheetInputs> m_asked;
    std::optional<PaymentResult> m_answer;
    std::vector<Shown> m_shown;

    // A loaded controller whose sheet answers m_answer and whose sale-complete dialogs are kept.
    std::unique_ptr<RetailSalesController> loaded(RetailSalesInputs inputs)
    {
        auto controller = m_scene->controller(std::move(inputs));
        controller->setCheckoutAsker([this](CheckoutSheetInputs in) -> QCoro::Task<std::optional<PaymentResult>> {
            m_asked.push_back(std::move(in));
            co_return m_answer;
        });
        controller->setSaleCompleteShower([this, c = controller.get()](Json receipt, bool queued, bool needsReview) -> QCoro::Task<> {
            m_shown.push_back({std::move(receipt), queued, needsReview, c->hasUnsavedChanges()});
            co_return;
        });
        controller->show();
        const bool online = !controller->inputs().offline;
        const bool ready = QTest::qWaitFor(
            [&] { return settled(*controller) && (!online || m_scene->count("GET", "/sales/options") >= 1); }, 20000);
        return ready ? std::move(controller) : nullptr;
    }

    RetailSalesInputs offlineInputs() const
    {
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.offline = true;
        return inputs;
    }

private Q_SLOTS:
    void init()
    {
        m_scene = std::make_unique<SalesScene>();
        m_asked.clear();
        m_shown.clear();
        m_answer.reset();
    }
    void cleanup() { m_scene.reset(); }

    void theSaleIsQueuedAndSavedBeforeAnythingIsSent()
    {
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
        m_scene->putSalesFile(documentWith(kOpenRegister, kCart));
        auto controller = loaded(m_scene->inputs());
        QVERIFY(controller);
        QVERIFY(controller->state().online);
        QCOMPARE(controller->state().cart, kCart);

        Json fileAtFirstSend;
        connect(controller.get(), &RetailSalesController::queuePassStarted, this,
                [&] { fileAtFirstSend = m_scene->salesFileJson(); });
        m_answer = cash(20000);
        pemu::test::awaitTask(controller->checkout());

        // The sheet was opened with the cart total, the base currency and the branch's tenders.
        QCOMPARE(int(m_asked.size()), 1);
        const CheckoutSheetInputs& asked = m_asked.front();
        QCOMPARE(asked.total, 19500.0);
        QCOMPARE(asked.baseCurrency, QStringLiteral("IQD"));
        QCOMPARE(asked.currencies.size(), std::size_t(2));
        QCOMPARE(asked.currencies[1]["code"], Json("USD"));
        QCOMPARE(asked.token, m_scene->token);
        QCOMPARE(asked.branchId, 1LL);
        QVERIFY(asked.api);

        // Queued, with the cart emptied, and on the device when the queue pass began.
        QVERIFY(!fileAtFirstSend.is_null());
        QCOMPARE(fileAtFirstSend["cart"], Json::array());
        QCOMPARE(fileAtFirstSend["queue"].size(), std::size_t(1));
        const Json& entry = fileAtFirstSend["queue"][0];
        QCOMPARE(entry["state"], Json("queued"));
        const Json& payload = entry["payload"];
        QCOMPARE(payload["client_sale_uuid"], entry["uuid"]);
        QCOMPARE(payload["branch_id"], Json(1));
        QCOMPARE(payload["register_session_id"], Json(41));
        QCOMPARE(payload["offline_device_id"], Json("pemu-retail-mobile-1"));
        QCOMPARE(payload["paid_amount"].dump(), std::string("20000.0"));
        QCOMPARE(payload["items"].size(), std::size_t(2));
        QVERIFY(controller->state().cart.empty());
        QVERIFY(!controller->hasUnsavedChanges());
        QCOMPARE(int(m_shown.size()), 1);
    }

    // From "Complete sale" until the sale-complete dialog the screen is busy with this sale: a
    // slow server keeps it so, and another Checkout meanwhile (a new customer's cart) does
    // nothing; the sale reaches the server once.
    void aSecondCheckoutWaitsForTheFirstToEnd()
    {
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
        m_scene->putSalesFile(documentWith(kOpenRegister, kCart));
        auto controller = loaded(m_scene->inputs());
        QVERIFY(controller);
        m_scene->server->faults().addNext("POST", "/sales", {Fault::delayed(std::chrono::milliseconds(1500))});
        m_answer = cash(20000);
        QSignalSpy passes(controller.get(), &RetailSalesController::queuePassStarted);
        pemu::sales::startDetached(controller->checkout(), "checkout");
        QTRY_VERIFY_WITH_TIMEOUT(!passes.isEmpty(), 20000);
        QVERIFY(controller->state().checkingOut);
        QVERIFY(m_shown.empty());

        controller->setCart(kCart);
        pemu::test::awaitTask(controller->checkout());
        QCOMPARE(int(m_asked.size()), 1);
        QCOMPARE(controller->state().cart, kCart);

        QTRY_COMPARE_WITH_TIMEOUT(int(m_shown.size()), 1, 20000);
        QVERIFY(!controller->state().checkingOut);
        QCOMPARE(m_scene->count("POST", "/sales"), std::size_t(1));
    }

    void anOfflineSaleTendersOnlyTheBaseAndStaysQueued()
    {
        m_scene->putSalesFile(documentWith(kOpenRegister, kCart));
        auto controller = loaded(offlineInputs());
        QVERIFY(controller);
        m_answer = cash(19500);
        pemu::test::awaitTask(controller->checkout());

        QCOMPARE(int(m_asked.size()), 1);
        QCOMPARE(m_asked.front().currencies, Json::parse(R"([{"code":"IQD","name":"Iraqi dinar","rate_to_base":1}])"));
        QCOMPARE(m_scene->salesRequests(), std::size_t(0));
        QCOMPARE(m_scene->salesFileJson()["queue"].size(), std::size_t(1));
        QCOMPARE(int(m_shown.size()), 1);
        QVERIFY(m_shown.front().queued);
        // Saved on the device before the dialog: nothing for a closing window to ask about.
        QVERIFY(!m_shown.front().unsaved);
        QVERIFY(!pemu::UnsavedWork::any());
        QVERIFY(!m_shown.front().needsReview);
        QCOMPARE(m_shown.front().receipt["receipt_status"], Json("queued"));
    }

    void aDismissedSheetLeavesTheCart()
    {
        m_scene->putSalesFile(documentWith(kOpenRegister, kCart));
        auto controller = loaded(offlineInputs());
        QVERIFY(controller);
        pemu::test::awaitTask(controller->checkout());
        QCOMPARE(int(m_asked.size()), 1);
        QCOMPARE(controller->state().cart, kCart);
        QVERIFY(controller->state().queue.empty());
        QVERIFY(m_shown.empty());
        QCOMPARE(m_scene->salesFileJson()["cart"], kCart);
    }

    void checkoutIsNotOfferedWithoutCartOrRegister_data()
    {
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<bool>("withCart");
        QTest::newRow("empty cart") << QByteArray(R"({"id":41})") << false;
        QTest::newRow("no register") << QByteArray("{}") << true;
        QTest::newRow("register id -1") << QByteArray(R"({"id":-1})") << true;
    }

    void checkoutIsNotOfferedWithoutCartOrRegister()
    {
        QFETCH(QByteArray, session);
        QFETCH(bool, withCart);
        m_scene->putSalesFile(documentWith(Json::parse(session.constData()), withCart ? kCart : Json::array()));
        auto controller = loaded(offlineInputs());
        QVERIFY(controller);
        m_answer = cash(19500);
        pemu::test::awaitTask(controller->checkout());
        QVERIFY(m_asked.empty());
        QVERIFY(controller->state().queue.empty());
    }

    void checkoutWaitsWhileTheServerIsAsked()
    {
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
        m_scene->putSalesFile(documentWith(kOpenRegister, kCart));
        auto controller = loaded(m_scene->inputs());
        QVERIFY(controller);
        m_scene->server->faults().addNext("GET", "/sales/options", {Fault::delayed(std::chrono::milliseconds(1500))});
        pemu::sales::startDetached(controller->refreshRemote(), "refresh");
        QVERIFY(controller->state().busy);
        m_answer = cash(19500);
        pemu::test::awaitTask(controller->checkout());
        QVERIFY(m_asked.empty());
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller), 20000);
    }

    void aSaleWithANumberThatIsNotFiniteIsNotQueued()
    {
        Json cart = kCart;
        cart[0]["price"] = 1e308;
        cart[0]["quantity"] = 10;  // the total overflows
        m_scene->putSalesFile(documentWith(kOpenRegister, cart));
        auto controller = loaded(offlineInputs());
        QVERIFY(controller);
        m_answer = cash(0);
        m_answer->paymentType = QStringLiteral("card");
        pemu::test::awaitTask(controller->checkout());
        QCOMPARE(int(m_asked.size()), 1);
        QVERIFY(controller->state().queue.empty());
        QCOMPARE(controller->state().cart, cart);
        QVERIFY(m_shown.empty());
        // The cashier is told, not only the log.
        QCOMPARE(m_scene->toasts, QStringList{QStringLiteral("The sale could not be made: the cart holds an amount that "
                                                             "is not valid. Check its prices and quantities.")});
        QVERIFY(!controller->state().checkingOut);
    }

    void aSaleThatCannotBeSavedStaysQueuedAndIsSavedLater()
    {
        m_scene->putSalesFile(documentWith(kOpenRegister, kCart));
        auto controller = loaded(offlineInputs());
        QVERIFY(controller);

        // A file where the sales folder belongs: no write can succeed there, whoever runs this.
        const QString folder = QFileInfo(m_scene->salesFile()).absolutePath();
        QVERIFY(QDir(folder).removeRecursively());
        {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        m_answer = cash(20000);
        pemu::test::awaitTask(controller->checkout());

        QCOMPARE(m_scene->toasts,
                 QStringList{QStringLiteral("Could not save the sales data on this device. It will be tried again.")});
        QVERIFY(controller->hasUnsavedChanges());
        QCOMPARE(controller->state().queue.size(), std::size_t(1));
        QVERIFY(controller->state().cart.empty());
        const Json uuid = controller->state().queue[0]["uuid"];
        QCOMPARE(int(m_shown.size()), 1);
        QVERIFY(m_shown.front().queued);
        // The dialog says "not yet saved", and a closing window would ask first.
        QVERIFY(m_shown.front().unsaved);
        QVERIFY(pemu::UnsavedWork::any());

        // Still failing on the next tick: still kept.
        controller->tick();
        QTRY_COMPARE_WITH_TIMEOUT(m_scene->toasts.size(), 2, 20000);
        QVERIFY(controller->hasUnsavedChanges());

        QVERIFY(QFile::remove(folder));
        controller->tick();
        QTRY_VERIFY_WITH_TIMEOUT(!controller->hasUnsavedChanges(), 20000);
        QVERIFY(!pemu::UnsavedWork::any());
        const Json saved = m_scene->salesFileJson();
        QCOMPARE(saved["queue"].size(), std::size_t(1));
        QCOMPARE(saved["queue"][0]["uuid"], uuid);
        QCOMPARE(saved["queue"][0]["payload"]["client_sale_uuid"], uuid);
        QCOMPARE(saved["cart"], Json::array());
    }

    // A sale the full disk would not take, then the user signs out or switches branch: the top
    // bar asks first and names it. Going on, the sale stays bound to its own user and branch,
    // is still counted after a retry that fails too, and lands in that file once the disk takes
    // it, whatever is shown meanwhile. Cancel, pressed with the mouse, changes nothing: the same
    // screen and branch, the sale still counted, and saved by that screen once the disk takes it.
    void signingOutOrSwitchingBranchAsksAndKeepsTheUnsavedSale_data()
    {
        QTest::addColumn<bool>("switchBranch");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("sign out") << false << false;
        QTest::newRow("switch branch") << true << false;
        QTest::newRow("sign out, cancelled") << false << true;
        QTest::newRow("switch branch, cancelled") << true << true;
    }
    void signingOutOrSwitchingBranchAsksAndKeepsTheUnsavedSale()
    {
        QFETCH(bool, switchBranch);
        QFETCH(bool, cancel);
        m_scene->putSalesFile(documentWith(kOpenRegister, kCart));
        auto controller = loaded(offlineInputs());
        QVERIFY(controller);
        // Writes of this file are refused and counted (on the file's worker thread).
        const auto refusedWrites = std::make_shared<std::atomic<int>>(0);
        pemu::DeviceFiles::setFaultForTesting([refusedWrites](pemu::ReplaceStep step, const QString& path) {
            const bool refused = step == pemu::ReplaceStep::WriteTemp && path.endsWith(QStringLiteral("sales/u1_c1_b1.json"));
            if (refused)
                ++*refusedWrites;
            return refused;
        });
        m_answer = cash(20000);
        pemu::test::awaitTask(controller->checkout());
        QVERIFY(controller->hasUnsavedChanges());
        const Json uuid = controller->state().queue[0]["uuid"];

        // The bar of a workspace whose sign-out and branch switch replace the sales screen, as
        // the gate and the section host do.
        std::unique_ptr<RetailSalesController> next;
        int signOuts = 0;
        int switches = 0;
        pemu::workspace::TopBarInputs in;
        in.language = PemuLanguage::english;
        in.strings = PemuStrings(PemuLanguage::english);
        in.branches = Json::parse(R"([{"id":1,"name":"Mansour"},{"id":2,"name":"Karrada"}])");
        in.activeBranchId = 1;
        in.onLogout = [&]() -> QCoro::Task<void> {
            ++signOuts;
            controller.reset();
            co_return;
        };
        in.onSwitchBranch = [&](long long branchId) -> QCoro::Task<std::optional<QString>> {
            ++switches;
            controller.reset();
            RetailSalesInputs inputs = offlineInputs();
            inputs.branchId = branchId;
            next = loaded(inputs);
            co_return std::nullopt;
        };
        // The bar along the top of a window with room for the question's card in its middle.
        QWidget window;
        window.resize(1200, 600);
        auto* barAtTop = new pemu::workspace::TopBar(&window);
        pemu::workspace::TopBar& bar = *barAtTop;
        bar.setInputs(in);
        bar.setGeometry(0, 0, 1200, 68);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QPointer<pemu::BottomSheet> question;
        QString name;
        if (switchBranch) {
            pemu::testinput::clickCentre(bar.branchMenu());
            QTRY_VERIFY(bar.branchMenu()->menu() && bar.branchMenu()->menu()->isVisible());
            QMenu* menu = bar.branchMenu()->menu();
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            pemu::testinput::click(menu, QRectF(menu->actionGeometry(menu->actions().at(1))).center());
            QTRY_VERIFY(bar.branchMenu()->switchQuestion());
            question = bar.branchMenu()->switchQuestion();
            name = QStringLiteral("branchSwitch");
        } else {
            pemu::testinput::clickCentre(bar.logoutButton());
            QTRY_VERIFY(bar.logoutDialog());
            question = bar.logoutDialog();
            name = QStringLiteral("logout");
        }
        const auto* unsaved = question->findChild<QLabel*>(name + QStringLiteral("Unsaved"));
        QVERIFY(unsaved);
        QVERIFY2(unsaved->text().startsWith(QStringLiteral("Not saved on this device yet: 1 sale(s) and 0 purchase draft(s).")),
                 qPrintable(unsaved->text()));
        QVERIFY(controller);  // nothing happens before the answer
        // The card has come to rest in the middle of the window before it is pressed.
        QTRY_VERIFY(qAbs(question->panel()->geometry().center().y() - 300) <= 1);

        if (cancel) {
            pemu::testinput::clickCentre(question->findChild<QAbstractButton*>(name + QStringLiteral("Cancel")));
            QTRY_VERIFY(!question);
            QCoreApplication::processEvents();
            QVERIFY(controller);
            QVERIFY(!next);
            QCOMPARE(switches, 0);
            QCOMPARE(signOuts, 0);
            QCOMPARE(controller->inputs().branchId, qint64(1));
            QCOMPARE(pemu::UnsavedWork::count().sales, 1);

            pemu::DeviceFiles::setFaultForTesting({});
            controller->tick();
            QTRY_VERIFY_WITH_TIMEOUT(!pemu::UnsavedWork::any(), 20000);
            QCOMPARE(m_scene->salesFileJson()["queue"][0]["uuid"], uuid);
            return;
        }

        pemu::testinput::clickCentre(question->findChild<QAbstractButton*>(name + QStringLiteral("Confirm")));
        QTRY_VERIFY(!controller);
        if (switchBranch)
            QTRY_VERIFY(next);
        else
            QCOMPARE(signOuts, 1);

        // Kept, still counted, and not in any file yet.
        QCOMPARE(pemu::UnsavedWork::count().sales, 1);
        QCOMPARE(m_scene->salesFileJson()["queue"].size(), std::size_t(0));

        // A retry while the disk still refuses: once it has failed, the sale is still held,
        // counted, and tried again (a second try starts only after the first has ended).
        const int refusedBefore = refusedWrites->load();
        pemu::UnsavedWork::retryHeld();
        QTRY_VERIFY_WITH_TIMEOUT(refusedWrites->load() > refusedBefore, 20000);
        QTRY_VERIFY_WITH_TIMEOUT((pemu::UnsavedWork::retryHeld(), refusedWrites->load() > refusedBefore + 1), 20000);
        QCOMPARE(pemu::UnsavedWork::count().sales, 1);

        pemu::DeviceFiles::setFaultForTesting({});
        QTRY_VERIFY_WITH_TIMEOUT((pemu::UnsavedWork::retryHeld(), !pemu::UnsavedWork::any()), 20000);
        const Json saved = m_scene->salesFileJson();
        QCOMPARE(saved["branch_id"], Json(1));
        QCOMPARE(saved["queue"].size(), std::size_t(1));
        QCOMPARE(saved["queue"][0]["uuid"], uuid);
        QCOMPARE(saved["cart"], Json::array());
        const Json other = m_scene->salesFileJson(2);
        QVERIFY(!other.is_object() || other["queue"].empty());
    }

    // The next screen of the same branch takes a kept sale over instead of the older file: it
    // shows it, counts it once, and writes it once the disk takes it.
    void aNewScreenOfTheSameBranchTakesTheKeptSaleOver()
    {
        m_scene->putSalesFile(documentWith(kOpenRegister, kCart));
        auto controller = loaded(offlineInputs());
        QVERIFY(controller);
        pemu::DeviceFiles::setFaultForTesting([](pemu::ReplaceStep step, const QString&) {
            return step == pemu::ReplaceStep::WriteTemp;
        });
        m_answer = cash(20000);
        pemu::test::awaitTask(controller->checkout());
        const Json uuid = controller->state().queue[0]["uuid"];
        controller.reset();
        QCOMPARE(pemu::UnsavedWork::count().sales, 1);

        auto again = loaded(offlineInputs());
        QVERIFY(again);
        QCOMPARE(again->state().queue.size(), std::size_t(1));
        QCOMPARE(again->state().queue[0]["uuid"], uuid);
        QVERIFY(again->state().cart.empty());
        QVERIFY(again->hasUnsavedChanges());
        QCOMPARE(pemu::UnsavedWork::count().sales, 1);

        pemu::DeviceFiles::setFaultForTesting({});
        again->tick();
        QTRY_VERIFY_WITH_TIMEOUT(!pemu::UnsavedWork::any(), 20000);
        QCOMPARE(m_scene->salesFileJson()["queue"][0]["uuid"], uuid);
    }
};

QTEST_MAIN(TestCheckout)
#include "tst_checkout.moc"
