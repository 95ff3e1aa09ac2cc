// A list that is part of a scrolling page: what stands above it scrolls away with it, so it is
// never squeezed and the window need not grow.
#include "core/widgets/RowsHighList.h"

#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using pemu::RowsHighList;

namespace {

constexpr int kRow = 20;

QStringList rows(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QStringLiteral("Row %1").arg(i);
    return texts;
}

class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A fixed hint keeps row heights independent of font and style, so the expected list heights
    // can be exact multiples of kRow.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {100, kRow}; }
};

// Every row kRow high.
QListView* makeList(QStringListModel* model, QWidget* parent)
{
    auto* list = new QListView(parent);
    list->setModel(model);
    // A view does not take ownership of its delegate, so the list is made its parent.
    list->setItemDelegate(new RowDelegate(list));
    list->setUniformItemSizes(true);
    // A frame would add its width to the list's height, which would then no longer equal rows
    // times kRow.
    list->setFrameShape(QFrame::NoFrame);
    return list;
}

// Layout requests are posted events, and handling one can post another for the parent, so a single
// pass may leave the outer widgets with their old sizes.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Sends the key to the native window, so Qt passes it to the focused widget as it would a real
// one. The window must have been shown, since windowHandle() is null before that.
void press(QWidget* window, Qt::Key key)
{
    QTest::keyClick(window->windowHandle(), key);
    settle();
}

}  // namespace

class ScrollingPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aListInAPageIsAsTallAsItsRowsAndFollowsTheKeyboard()
    {
        QStringListModel model(rows(30));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new QScrollArea(&window);
        page->setWidgetResizable(true);
        layout->addWidget(page);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* above = new QWidget(content);
        above->setFixedHeight(150);
        column->addWidget(above);
        QListView* list = makeList(&model, content);
        RowsHighList* fitting = RowsHighList::install(list);
        column->addWidget(list);
        // The scroll area takes ownership of the content, which was created without a parent.
        page->setWidget(content);
        window.resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();

        QCOMPARE(list->height(), 30 * kRow);
        QCOMPARE(fitting->fittingHeight(), 30 * kRow);
        QCOMPARE(list->verticalScrollBar()->maximum(), 0);  // the page scrolls, not the list
        QVERIFY(window.minimumSizeHint().height() < 300);   // and the window need not grow

        // Covers two kinds of model change: setStringList() resets the model, while removeRows()
        // announces a removal and leaves 45 - 40 = 5 rows, 100 pixels.
        model.setStringList(rows(45));
        settle();
        QCOMPARE(list->height(), 45 * kRow);
        model.removeRows(0, 40);
        settle();
        QCOMPARE(list->height(), 5 * kRow);
        model.setStringList(rows(30));
        settle();

        // Moving down the rows with the keyboard scrolls the page along.
        list->setFocus();
        // Set after the last model reset, which clears the current index; 20 presses from row 0
        // then end at row 20.
        list->setCurrentIndex(model.index(0));
        for (int i = 0; i < 20; ++i)
            press(&window, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 20);
        const QRect item = list->visualRect(list->currentIndex());
        // visualRect() is in the list viewport's coordinates, so it is mapped to the page's. Row
        // 20 starts 20 * 20 = 400 into the list, below the 150 high widget, so at least 550 down
        // the content: out of sight in a 300 high window unless the page scrolled.
        const QRect inPage(list->viewport()->mapTo(page->viewport(), item.topLeft()), item.size());
        QVERIFY(page->viewport()->rect().contains(inPage));
        QVERIFY(page->verticalScrollBar()->value() > 0);
    }
};

QTEST_MAIN(ScrollingPagesTest)
#include "tst_widgets_scrollingpages.moc"
