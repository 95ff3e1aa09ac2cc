#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace pemu {

class SnackBar;

// A notice that is the only report of something lost (changes of a damaged file set aside): a
// lasting snack bar over the opener's window that stays until the user closes it with a click.
// Its display time only lets the messages waiting behind it be seen in turn; it comes back at
// once, and again whenever the opener is shown, until it is closed.
class KeptNotice : public QObject {
    Q_OBJECT
public:
    // Belongs to `opener`, and goes with it.
    explicit KeptNotice(QWidget* opener);

    // Shows `text` in place of the notice kept so far.
    void show(const QString& text);
    // The notice not closed yet; empty when none.
    QString text() const { return m_text; }
    // The snack bar showing it now, if any.
    SnackBar* bar() const { return m_bar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAgain();

    QWidget* m_opener;
    QString m_text;
    QPointer<SnackBar> m_bar;
};

}  // namespace pemu
