// Starts of the workspace on a device whose large catalog file ends in zeros (a write the disk
// never finished): the dashboard reads what can be read of it, the products screen takes it
// over, says what was lost and downloads the catalog anew. Every start the same.
#include "core/platform/PlatformServices.h"
#include "core/theme/AppAssets.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/SnackBar.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/catalog/ProductCatalogController.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/catalog/widgets/ProductCatalogScreen.h"
#include "features/workspace/Dashboard.h"
#include "features/workspace/WorkspaceScreen.h"
#include "features/workspace/WorkspaceSection.h"

#include "support/AwaitTask.h"
#include "support/WorkspaceWindow.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

class TestDamagedCatalogStart : public QObject {
    Q_OBJECT

    // The bytes of a large branch catalog with changes waiting, its last bytes zeros.
    static QByteArray catalogEndingInZeros(const QString& file)
    {
        constexpr int products = 8000;  // enough that the product list is read on several threads
        Json list = Json::array();
        for (int i = 1; i <= products; ++i) {
            list.push_back(Json{{"id", i}, {"name", "Product " + std::to_string(i)}, {"barcode", std::to_string(6260000000000 + i)},
                                {"sale_price", 1000.0}, {"stock_quantity", 5.0},
                                {"units", Json::array({Json{{"id", i}, {"name", "box"}, {"factor", 1}, {"sale_price", 1000.0}}})}});
        }
        RetailCatalogStore store;
        pemu::test::awaitTask(store.saveSync(1, 1, 1, true, list, Json("2026-03-01T12:00:00Z"),
                                             Json::array({Json{{"id", 1}, {"name", "Tablets"}}}), Json::array()));
        QFile read(file);
        if (!read.open(QIODevice::ReadOnly))
            qFatal("no catalog file");
        QByteArray bytes = read.readAll();
        constexpr qsizetype kZeros = 3000;
        bytes.replace(bytes.size() - kZeros, kZeros, QByteArray(kZeros, '\0'));
        return bytes;
    }

private Q_SLOTS:
    void initTestCase()
    {
        pemu::AppAssets::setDataFolder(qEnvironmentVariable("PEMU_TEST_DATA"));
        PemuTheme::light().applyToApplication();
    }

    void everyStartReadsWhatItCanAndGoesOn()
    {
        constexpr int starts = 2;
        QByteArray bytes;
        for (int start = 0; start < starts; ++start) {
            auto shown = std::make_unique<pemu::test::WorkspaceWindow>();
            const QString file = QDir(pemu::PlatformServices::applicationSupportFolder())
                                     .filePath(QStringLiteral("pemu_retail/catalog/u1_c1_b1.json"));
            if (bytes.isEmpty())
                bytes = catalogEndingInZeros(file);
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile write(file);
            QVERIFY(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
            write.write(bytes);
            write.close();
            pemu::CatalogFileCache::clear();

            QVERIFY(shown->open());
            auto* dashboard = shown->workspace->findChild<pemu::workspace::Dashboard*>();
            QVERIFY(dashboard);
            QTRY_VERIFY_WITH_TIMEOUT(!dashboard->isLoading(), 120000);
            // What could be read counts: the products before the zeros.
            QVERIFY(dashboard->figures().savedCount > 0);

            shown->workspace->selectSection(WorkspaceSection::products);
            ProductCatalogScreen* products = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((products = shown->workspace->findChild<ProductCatalogScreen*>()) != nullptr, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(!products->controller()->loading() && !products->controller()->syncing()
                                         && !products->controller()->products().empty(),
                                     120000);
            QTRY_VERIFY_WITH_TIMEOUT(pemu::SnackBar::current() != nullptr, 30000);
            QVERIFY(pemu::SnackBar::current()->text().startsWith(QStringLiteral("The catalog saved on this device was damaged.")));
            shown.reset();
        }
    }
};

QTEST_MAIN(TestDamagedCatalogStart)
#include "tst_damagedcatalogstart.moc"
