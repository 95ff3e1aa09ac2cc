#pragma once

#include <QObject>

class QListView;

namespace pemu {

// Makes a list one part of a longer scrolling page: the list is as tall as its rows and does not
// scroll by itself, so the page scrolls and whatever stands above the list scrolls away with it
// instead of squeezing it. A row reached with the keyboard is brought into the page's view.
// The list's rows must be of one height (uniform item sizes).
class RowsHighList : public QObject {
    Q_OBJECT
public:
    static RowsHighList* install(QListView* list);

    // The list's height for its present rows.
    int fittingHeight() const;

private:
    explicit RowsHighList(QListView* list);
    void fit();
    void follow();
    QListView* m_list;
};

}  // namespace pemu
