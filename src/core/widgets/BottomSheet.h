#pragma once

#include "core/widgets/PendingOutcome.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace pemu {

// A modal sheet over a window: a scrim covers the window and a panel slides up from the bottom.
// Escape, a click on the scrim or closing the widget dismisses it with nothing; the content
// closes it with a value through done(). It deletes itself once it has slid away; the result
// stays awaitable from a coroutine whatever happens to the widget.
//
//     auto* sheet = new pemu::BottomSheet(this);
//     sheet->setContent(list);
//     sheet->open();
//     const std::optional<QVariant> chosen = co_await sheet->result();
//
// Sheets are laid out left to right unless the caller sets another direction. A sheet that
// shows its drag handle can be dragged down to close, which dismisses it like a click outside.
// Placed in the centre, the same modal surface serves as a dialog card over a dimmed window.
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    enum class Placement { bottom, centre };

    explicit BottomSheet(QWidget* anchor);
    ~BottomSheet() override;

    // The sheet takes ownership. Content taller than the height limit scrolls.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    void setDragHandleVisible(bool visible);
    // No white panel behind the content, for content that draws its own card.
    void setTransparentPanel(bool transparent);
    // Height limit as a share of the window height: 9/16 unless set; 1 lets the sheet take the
    // height its content needs.
    void setMaximumHeightFraction(qreal fraction);
    void setMaximumPanelWidth(int width);   // 640 unless set
    void setPlacement(Placement placement); // bottom unless set
    QWidget* dragHandle() const { return m_handle; }

    void open();
    void done(const QVariant& value);
    void dismiss();
    bool isClosing() const { return m_outcome.isSettled(); }
    QWidget* panel() const { return m_panel; }

    QCoro::Task<std::optional<QVariant>> result() const { return m_outcome.wait(); }

    // The sheet that a widget sits in, if any.
    static BottomSheet* of(const QWidget* widget);

Q_SIGNALS:
    void finished(const std::optional<QVariant>& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(std::optional<QVariant> value);
    // How far up the panel stands: 0 hidden below the window, 1 fully up.
    qreal progress() const;
    bool canDrag() const;
    void relayout();
    int contentHeight(int width) const;
    QList<QWidget*> focusablesInPanel() const;

    QWidget* m_panel = nullptr;
    QWidget* m_handle = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_focusBefore;
    QVariantAnimation m_slide;   // 0 = hidden below the window, 1 = fully up
    PendingOutcome<QVariant> m_outcome;
    qreal m_heightFraction = 9.0 / 16.0;
    int m_maxWidth = 640;
    Placement m_placement = Placement::bottom;
    struct Drag {
        qreal pressY = 0;
        qreal lastY = 0;
        qint64 lastMs = 0;
        qreal velocity = 0;   // logical pixels per millisecond, downwards
        qreal progress = 1;
        qreal startProgress = 1;
    };
    std::optional<Drag> m_drag;
    QElapsedTimer m_dragClock;
};

}  // namespace pemu
