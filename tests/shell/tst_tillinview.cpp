// The narrow till in the smallest window a user has (800 × 600), offline with sales waiting to
// sync, as it is used every day: the notice of the waiting sales, the products, and under them
// the cart bar with the total and the way to pay, inside the window and above the bottom
// navigation without scrolling, in Arabic, Kurdish and English.
#include "core/theme/AppFonts.h"
#include "core/theme/PemuTheme.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/sales/RetailSalesStore.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SalesCartView.h"
#include "features/sales/widgets/SalesNotice.h"
#include "features/sales/widgets/SalesProductsPane.h"
#include "features/workspace/SectionHost.h"
#include "features/workspace/WorkspaceNavigation.h"
#include "features/workspace/WorkspaceScreen.h"

#include "support/AwaitTask.h"
#include "support/FakePlatform.h"
#include "support/WorkspaceWindow.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(PemuLanguage)

namespace {

const Json kProducts = Json::parse(R"([
    {"id":1,"name":"Panadol Extra","code":"1001","barcode":"6260000000011","stock_quantity":40,"sale_price":250},
    {"id":2,"name":"Gauze","barcode":"6001234500013","stock_quantity":30,"sale_price":300}
])");

QRect inWindow(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// The part of a widget the user sees: clipped by every parent and by the window.
QRect shownRect(const QWidget* widget)
{
    QRect shown = inWindow(widget);
    for (const QWidget* up = widget->parentWidget(); up != nullptr && !up->isWindow(); up = up->parentWidget())
        shown &= inWindow(up);
    return shown & widget->window()->rect();
}

QString describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Two sales made offline and not yet sent, and a sale under way in the cart.
Json salesFile()
{
    Json queue = Json::array();
    for (const char* uuid : {"7b0c3f5e-1d2a-4c1b-9f00-000000000001", "7b0c3f5e-1d2a-4c1b-9f00-000000000002"}) {
        Json payload{{"branch_id", 1}, {"register_session_id", 41}, {"client_sale_uuid", uuid}, {"payment_type", "cash"},
                     {"items", Json::array({Json{{"product_id", 1}, {"quantity", 1}, {"price", 250}, {"factor", 1}}})}};
        queue.push_back(Json{{"uuid", uuid}, {"state", "queued"}, {"created_at", "2026-12-16T08:00:00.000Z"}, {"payload", payload}});
    }
    Json line{{"product_id", 1},  {"product_unit_id", nullptr}, {"stock_batch_id", nullptr}, {"product_name", "Panadol Extra"},
              {"unit_name", "Piece"}, {"quantity", 2.0}, {"price", 250}, {"factor", 1}, {"stock_quantity", 40}, {"barcode", ""}};
    return Json{{"schema_version", 1}, {"user_id", 1}, {"company_id", 1}, {"branch_id", 1},
                {"options", Json{{"base_currency", "IQD"}}}, {"session", Json{{"id", 41}}}, {"cart", Json::array({line})},
                {"queue", queue}, {"sales", Json::array()}};
}

// The owner of branch 1, signed in without a connection, the till's permissions only.
WorkspaceInputs offlineOwner(PemuLanguage language)
{
    WorkspaceInputs in = pemu::test::ownerInputs(QStringLiteral("offline"));
    in.language = language;
    in.offline = true;
    in.permissions = {QStringLiteral("pos.use"), QStringLiteral("sales.manage")};
    return in;
}

}  // namespace

class TestTillInView : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    std::unique_ptr<QWidget> m_window;

private Q_SLOTS:
    void initTestCase() { pemu::AppFonts::registerFrom(qEnvironmentVariable("PEMU_TEST_DATA")); }
    void init() { m_platform = std::make_unique<pemu::test::FakePlatform>(); }
    void cleanup()
    {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_platform.reset();
    }

    void payStandsInViewAboveTheNavigation_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("arabic") << PemuLanguage::arabic;
        QTest::newRow("kurdish") << PemuLanguage::kurdish;
        QTest::newRow("english") << PemuLanguage::english;
    }
    void payStandsInViewAboveTheNavigation()
    {
        QFETCH(PemuLanguage, language);
        (language == PemuLanguage::english ? PemuTheme::build() : PemuTheme::light()).applyToApplication();
        RetailCatalogStore catalog;
        pemu::test::awaitTask(catalog.saveSync(1, 1, 1, true, kProducts, Json()));
        const Json file = salesFile();
        pemu::SalesDocumentParts parts{file["options"], file["session"], file["cart"], file["queue"], file["sales"]};
        pemu::test::awaitTask(pemu::RetailSalesStore().write(1, 1, 1, std::move(parts)));

        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* workspace = new WorkspaceScreen(offlineOwner(language));
        layout->addWidget(workspace);
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        workspace->selectSection(WorkspaceSection::sales);
        auto* till = qobject_cast<pemu::RetailSalesScreen*>(workspace->sectionScreen());
        QVERIFY(till);
        QTRY_VERIFY_WITH_TIMEOUT(!till->controller()->state().loading && till->cartBarButton() != nullptr, 20000);
        QTRY_VERIFY(till->queueNotice()->isVisible());
        QWidget* pay = till->cartBarButton();
        QTRY_VERIFY(pay->isVisible() && pay->isEnabled());
        QCoreApplication::processEvents();
        m_window->layout()->activate();

        QCOMPARE(m_window->size(), QSize(800, 600));
        const QRect payArea = inWindow(pay);
        const QRect navigation = inWindow(workspace->bottomNavigation());
        // Without scrolling: the section's page stands at its top and shows Pay whole.
        auto* page = workspace->sectionHost()->findChild<QScrollArea*>(QStringLiteral("sectionScroll"));
        QVERIFY(page);
        QCOMPARE(page->verticalScrollBar()->value(), 0);
        QVERIFY2(shownRect(pay) == payArea,
                 qPrintable(QStringLiteral("Pay %1, shown %2").arg(describe(payArea), describe(shownRect(pay)))));
        QVERIFY2(m_window->rect().contains(payArea), qPrintable(describe(payArea)));
        QVERIFY2(payArea.bottom() < navigation.top(),
                 qPrintable(QStringLiteral("Pay %1 under the navigation %2").arg(describe(payArea), describe(navigation))));
        // The products keep some room above it.
        QVERIFY(inWindow(till->productsView()).height() >= 120);

        const QString folder = qEnvironmentVariable("PEMU_SCREENSHOTS");
        if (!folder.isEmpty())
            m_window->grab().save(folder + QStringLiteral("/till-800x600-%1.png").arg(int(language)));
    }
};

QTEST_MAIN(TestTillInView)
#include "tst_tillinview.moc"
