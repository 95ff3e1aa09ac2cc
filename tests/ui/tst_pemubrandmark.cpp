/*
 * Checks the brand mark widget through the size it reports and the pixels it paints. The render
 * helper turns a mark into an image, and the drawing tests read single pixels from it. The mark
 * takes its picture from one data folder set statically on AppAssets: init points it at
 * PEMU_TEST_DATA, when that is set, before each test, and the last test points it at a temporary
 * folder holding its own image.
 */
#include "core/theme/AppAssets.h"
#include "core/widgets/PemuBrandMark.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The mark alone, on a transparent background.
QImage render(PemuBrandMark& mark)
{
    QImage image(mark.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Leaving out DrawWindowBackground keeps unpainted pixels at alpha 0, which the transparency
    // checks read.
    mark.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

}  // namespace

class TestPemuBrandMark : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        const QString data = qEnvironmentVariable("PEMU_TEST_DATA");
        if (!data.isEmpty())
            pemu::AppAssets::setDataFolder(data);
    }

    void isASquareOfTheGivenSize_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::newRow("top bar") << 28.0;
        QTest::newRow("sidebar") << 32.0;
        QTest::newRow("welcome card") << 56.0;
    }

    void isASquareOfTheGivenSize()
    {
        QFETCH(qreal, size);
        PemuBrandMark mark(size);
        QCOMPARE(mark.size(), QSize(int(size), int(size)));
        QCOMPARE(mark.sizeHint(), mark.size());
        QVERIFY(!mark.accessibleName().isEmpty());
    }

    void drawsTheWhiteSymbol()
    {
        PemuBrandMark mark(56);
        const QImage image = render(mark);
        QCOMPARE(image.pixelColor(16, 40), QColor(Qt::white));  // the letter's stem
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
    }

    void fitsAWideImageWholeAndCentred()
    {
        QTemporaryDir data;
        QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("assets/brand"))));
        QImage wide(200, 100, QImage::Format_ARGB32);
        wide.fill(Qt::red);
        QVERIFY(wide.save(data.filePath(PemuBrandMark::imageAsset)));
        pemu::AppAssets::setDataFolder(data.path());

        PemuBrandMark mark(40);
        // The 200x100 image scales to 40x20 inside the 40 px mark and fills rows 10 to 29, so rows
        // 5 and 35 stay empty.
        const QImage image = render(mark);
        QCOMPARE(image.pixelColor(20, 5).alpha(), 0);     // above the image
        QCOMPARE(image.pixelColor(0, 20), QColor(Qt::red));  // full width
        QCOMPARE(image.pixelColor(39, 20), QColor(Qt::red));
        QCOMPARE(image.pixelColor(20, 35).alpha(), 0);    // below the image
    }
};

QTEST_MAIN(TestPemuBrandMark)
#include "tst_pemubrandmark.moc"
