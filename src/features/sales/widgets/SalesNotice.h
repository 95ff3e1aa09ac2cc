#pragma once

#include <QFrame>

#include <functional>

class QLabel;

namespace pemu {

// A full-width banner with 12-point text: an error in red on a pale red ground, otherwise dark
// text on pale teal. With a tap action it is a button: it takes the keyboard focus, shows it with
// the app's focus ring, and runs the action on a click, Enter or Space.
class SalesNotice : public QFrame {
    Q_OBJECT
public:
    explicit SalesNotice(bool isError, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void setTapAction(std::function<void()> action);
    bool isTappable() const { return static_cast<bool>(m_action); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label = nullptr;
    std::function<void()> m_action;
};

}  // namespace pemu
