/*
 * Checks how FlowLayout breaks items into rows, by the height it asks for at a given width and by
 * the positions it hands out. The host widgets are never shown, so the tests call heightForWidth()
 * and setGeometry() themselves and read the result at once. The constructor's two numbers act as
 * the gap between neighbours, then the gap between rows.
 */
#include "core/widgets/FlowLayout.h"

#include <QtTest>

using pemu::FlowLayout;

namespace {

// A fixed-size item, like a chip.
QWidget* box(QWidget* parent, int width, int height)
{
    auto* widget = new QWidget(parent);
    // A plain QWidget has no valid size hint; the fixed size gives the layout a definite one.
    widget->setFixedSize(width, height);
    return widget;
}

}  // namespace

class FlowLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wrapsLikeTextFromTheStartEdge_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void wrapsLikeTextFromTheStartEdge()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget host;
        host.setLayoutDirection(direction);
        auto* flow = new FlowLayout(&host, 7, 6);
        QList<QWidget*> items;
        for (int width : {40, 50, 30, 60})
            items.append(box(&host, width, 20));
        for (QWidget* item : items)
            flow->addWidget(item);

        // 40 + 7 + 50 + 7 + 30 = 134 fits in 140; the 60 wraps.
        QCOMPARE(flow->heightForWidth(140), 20 + 6 + 20);
        flow->setGeometry(QRect(0, 0, 140, 46));
        // Distance from the edge where the row starts, so one set of numbers serves both
        // directions: right to left, the first item stands at x 100, and 140 - (100 + 40) = 0.
        const auto start = [&](QWidget* w) { return direction == Qt::LeftToRight ? w->x() : 140 - (w->x() + w->width()); };
        QCOMPARE(start(items[0]), 0);
        QCOMPARE(start(items[1]), 47);
        QCOMPARE(start(items[2]), 104);
        QCOMPARE(items[2]->y(), 0);
        QCOMPARE(start(items[3]), 0);
        QCOMPARE(items[3]->y(), 26);
    }

    void oneItemPerRowWhenNothingElseFitsAndHiddenItemsTakeNoPlace()
    {
        QWidget host;
        auto* flow = new FlowLayout(&host, 8, 4);
        QWidget* wide = box(&host, 200, 10);
        QWidget* hidden = box(&host, 10, 10);
        QWidget* small = box(&host, 10, 10);
        flow->addWidget(wide);
        flow->addWidget(hidden);
        flow->addWidget(small);
        hidden->hide();
        // At 100 the 200 wide item still gets a row, and the small one goes below it; at 300, 200
        // + 8 + 10 = 218 fits in one row.
        QCOMPARE(flow->heightForWidth(100), 10 + 4 + 10);
        QCOMPARE(flow->heightForWidth(300), 10);
        QCOMPARE(FlowLayout(nullptr).heightForWidth(300), 0);
    }
};

QTEST_MAIN(FlowLayoutTest)
#include "tst_widgets_flowlayout.moc"
