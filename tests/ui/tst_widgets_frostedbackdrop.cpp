#include "core/widgets/FrostedBackdrop.h"

#include <QPainter>
#include <QRadialGradient>
#include <QtTest>

using pemu::FrostedBackdrop;

namespace {

// A background of two halves, black at the start and white at the end.
class HalvesBackground : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::black);
        painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::white);
    }
};

// A coloured spot over the background, like the login screen's glows.
class Spot : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRadialGradient gradient(rect().center(), width() / 2.0);
        gradient.setColorAt(0, QColor(0x3E, 0xAE, 0xCC, 200));
        gradient.setColorAt(1, QColor(0x3E, 0xAE, 0xCC, 0));
        painter.fillRect(rect(), gradient);
    }
};

struct Scene {
    explicit Scene(QSize window = QSize(600, 300), QRect surfaceAt = QRect(200, 50, 200, 200))
    {
        background.resize(window);
        surface = new QWidget(&background);
        surface->setGeometry(surfaceAt);
        backdrop = new FrostedBackdrop(surface, {&background}, 20);
        background.show();
    }
    HalvesBackground background;
    QWidget* surface = nullptr;
    FrostedBackdrop* backdrop = nullptr;
};

}  // namespace

class FrostedBackdropTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The copy under the surface is the background, blurred: the hard edge between the halves
    // becomes a soft ramp, far from it the halves keep their colours.
    void paintsTheBackgroundBlurredUnderTheSurface()
    {
        Scene scene;
        QCOMPARE(scene.backdrop->geometry(), scene.surface->geometry());
        const QImage image = scene.backdrop->grab().toImage();
        const int middle = image.height() / 2;
        QVERIFY(qGray(image.pixel(20, middle)) < 30);                   // well inside the black half
        QVERIFY(qGray(image.pixel(image.width() - 20, middle)) > 225);   // well inside the white half
        const int atEdge = qGray(image.pixel(image.width() / 2, middle));
        QVERIFY2(atEdge > 60 && atEdge < 195, qPrintable(QString::number(atEdge)));
        const int nearEdge = qGray(image.pixel(image.width() / 2 - 8, middle));
        QVERIFY(nearEdge > 10 && nearEdge < atEdge);   // a ramp, not a step
        // The corners are rounded: outside them nothing is painted.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    // The copy is made once and kept; it is made again when the background or the surface's
    // place over it changes.
    void copyIsRefreshedOnlyWhenTheBackgroundChanges()
    {
        Scene scene;
        QTRY_VERIFY(scene.backdrop->refreshCount() >= 1);
        const int first = scene.backdrop->refreshCount();
        scene.backdrop->repaint();
        scene.backdrop->repaint();
        QCOMPARE(scene.backdrop->refreshCount(), first);

        scene.background.resize(700, 300);   // the halves move
        scene.backdrop->repaint();
        QCOMPARE(scene.backdrop->refreshCount(), first + 1);

        scene.surface->move(100, 50);   // the backdrop follows the surface
        QCOMPARE(scene.backdrop->geometry(), scene.surface->geometry());
        scene.backdrop->repaint();
        QCOMPARE(scene.backdrop->refreshCount(), first + 2);

        scene.surface->hide();
        QVERIFY(!scene.backdrop->isVisible());
        scene.surface->show();
        QVERIFY(scene.backdrop->isVisible());
    }

    // What one frame costs with the login card's size over a full-HD window with two spots: the
    // copy made afresh, and a paint from the kept copy. Printed, not checked: the figures belong
    // to a Release build on a quiet machine.
    void reportsTheCostOfAFrame()
    {
        QWidget background;
        background.resize(1440, 900);
        background.setAutoFillBackground(false);
        auto* gradient = new HalvesBackground(&background);
        gradient->resize(1440, 900);
        auto* top = new Spot(&background);
        top->setGeometry(1440 - 500, -200, 720, 720);
        auto* bottom = new Spot(&background);
        bottom->setGeometry(-200, 900 - 500, 780, 780);
        auto* card = new QWidget(&background);
        card->setGeometry(800, 150, 438, 600);
        auto* frosted = new FrostedBackdrop(card, {&background, gradient, top, bottom}, 26);
        background.show();
        QTRY_VERIFY(frosted->refreshCount() >= 1);

        constexpr int rounds = 40;
        qint64 copy = 0, withCopy = 0, kept = 0;
        for (int i = 0; i < rounds; ++i) {
            card->move(800, 150 + (i % 2));   // a new place over the background: a new copy
            frosted->repaint();
            copy += frosted->lastRefreshTime().count();
            withCopy += frosted->lastPaintTime().count();
            frosted->repaint();   // same place: the kept copy
            kept += frosted->lastPaintTime().count();
        }
        qInfo("frosted 438x600 card over 1440x900: copy and blur %.3f ms, frame with a new copy %.3f ms, "
              "frame from the kept copy %.3f ms",
              copy / 1e6 / rounds, withCopy / 1e6 / rounds, kept / 1e6 / rounds);
        QVERIFY(copy > 0 && kept > 0);
    }
};

QTEST_MAIN(FrostedBackdropTest)
#include "tst_widgets_frostedbackdrop.moc"
