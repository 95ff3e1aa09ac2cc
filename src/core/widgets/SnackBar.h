#pragma once

#include "core/widgets/PendingOutcome.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

class QLabel;

namespace pemu {

// A floating message at the bottom of a window. It belongs to the control that asked for it
// (the opener): it is shown only while the opener is shown, and goes when the opener is hidden
// or deleted. One at a time: a new snack bar replaces the one on screen. It stays on top of its
// window: a sheet or dialog card opened after it does not hide it.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    using QWidget::show;

    // Shows text (plain, never rich text) over the opener's window for the display duration.
    // Returns nothing, and shows nothing, when the opener is null or not shown. Callers that
    // waited for something hand in a QPointer's data() so a deleted opener arrives as null.
    static SnackBar* show(QWidget* opener, const QString& text);
    // The same for a notice that must be seen (damaged data set aside): it is not replaced; a
    // snack bar asked for meanwhile waits, and is shown once this one has gone (the latest one
    // only, and only while its opener is still shown).
    static SnackBar* showLasting(QWidget* opener, const QString& text);
    // The snack bar on screen, if any.
    static SnackBar* current();

    // Snack bars in the widget's window never cover it while it is shown: a bar that would
    // overlap it floats above it (a bottom navigation, a till's checkout button), at every
    // width and as the layout moves it. Screens name what must stay clear.
    static void keepClearOf(QWidget* widget);

    static void setDisplayDuration(std::chrono::milliseconds duration);   // 4 s unless set
    static std::chrono::milliseconds displayDuration();

    QString text() const;
    QWidget* opener() const { return m_opener; }
    // Hides the bar at once; it deletes itself later.
    void dismiss();
    // Resumes once the bar has been hidden, also when it is deleted before that.
    QCoro::Task<> waitHidden();

Q_SIGNALS:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

public:
    ~SnackBar() override;

private:
    SnackBar(QWidget* opener, const QString& text);
    void place();
    QList<QRect> keptClearAreas() const;
    void follow(QWidget* keptClear);

    QPointer<QWidget> m_opener;
    QList<QPointer<QObject>> m_followed;  // what is kept clear and the panes that carry it
    QLabel* m_label = nullptr;
    QTimer m_timer;
    PendingOutcome<bool> m_hidden;
    bool m_lasting = false;
};

}  // namespace pemu
