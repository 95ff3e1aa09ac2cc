#pragma once

#include <QDialog>
#include <QPointer>

class QPainter;
class QRectF;
class QScrollArea;

namespace pemu {

// The one look of the app's dialogs: drawn inside the window it belongs to, which it dims,
// with its content on a white rounded card with a soft shadow in the middle. The card takes the
// width and height its content asks for within the window (less a margin) and scrolls when the
// content is taller. It stays a QDialog: open(), done(), finished() and Escape behave as usual;
// a click on the dimmed window rejects it. Without a parent it is a window of its own.
// Return presses the focused button, as everywhere in the app; from a field it presses the
// default button, as in any dialog.
//
//     auto* dialog = new MyDialog(screen);          // derives from DialogFrame
//     auto* layout = new QVBoxLayout(dialog->body());
class DialogFrame : public QDialog {
    Q_OBJECT
public:
    explicit DialogFrame(QWidget* parent);
    ~DialogFrame() override;

    // Lay the dialog's content out in this widget.
    QWidget* body() const { return m_body; }
    QWidget* card() const { return m_card; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The card's width when the window has room for it; 0 takes the content's own width.
    void setCardWidth(int width);
    // The widget that takes the keyboard focus when the dialog opens (else the first one that takes Tab).
    void setInitialFocus(QWidget* widget) { m_initialFocus = widget; }

    // Where the card stands in the dialog, for a window of the dialog's present size.
    QRect cardGeometry() const;

    static constexpr int kWindowMargin = 16;  // kept free around the card
    static constexpr int kShadow = 8;         // room for the shadow around the card

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool inWindow() const { return !isWindow(); }
    void fitToWindow();
    void placeCard();

    QWidget* m_card = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    int m_cardWidth = 0;
    QPointer<QWidget> m_initialFocus;
    QPointer<QWidget> m_focusBefore;
};

// The card of a dialog with its shadow, painted into `card` (the card's own rectangle, the
// shadow falls around it). Shared by every dialog card of the app.
void paintDialogCard(QPainter& painter, const QRectF& card);

}  // namespace pemu
