// Work held back until a widget's first frame: it runs after that frame is painted, once; or
// after the fallback when no frame comes; and never once the widget is gone.
#include "core/widgets/FirstFrame.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Notes, in order, each of its paints.
class PaintedChild : public QWidget {
public:
    PaintedChild(QStringList* log, QWidget* parent) : QWidget(parent), m_log(log) {}

protected:
    void paintEvent(QPaintEvent*) override { *m_log << QStringLiteral("paint"); }

private:
    QStringList* m_log;
};

}  // namespace

class FirstFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsOnceAfterTheFirstPaint()
    {
        QStringList log;
        QWidget window;
        window.resize(300, 200);
        auto* screen = new QWidget(&window);
        auto* layout = new QVBoxLayout(screen);
        layout->addWidget(new PaintedChild(&log, screen));
        screen->resize(300, 200);
        pemu::runAfterFirstFrame(screen, [&log] { log << QStringLiteral("action"); }, 60'000);
        QVERIFY(log.isEmpty());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(log.contains(QStringLiteral("action")));
        QCOMPARE(log.first(), QStringLiteral("paint"));
        screen->update();
        QTest::qWait(50);
        QCOMPARE(log.count(QStringLiteral("action")), 1);
    }

    void runsAfterTheFallbackWhenNothingIsPainted()
    {
        QWidget hidden;
        bool ran = false;
        pemu::runAfterFirstFrame(&hidden, [&ran] { ran = true; }, 30);
        QVERIFY(!ran);
        QTRY_VERIFY(ran);
    }

    void nothingRunsOnceTheWidgetIsGone()
    {
        auto widget = std::make_unique<QWidget>();
        bool ran = false;
        pemu::runAfterFirstFrame(widget.get(), [&ran] { ran = true; }, 20);
        widget.reset();
        QTest::qWait(80);
        QVERIFY(!ran);
    }
};

QTEST_MAIN(FirstFrameTest)
#include "tst_widgets_firstframe.moc"
