#pragma once

#include "features/sales/ScannerInput.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace pemu {

// A scanner does not know that the checkout sheet or the batch chooser is open over the till:
// its digits would land in "Amount received" and its Enter would press whatever the sheet has
// in focus. This watch sees the keys of the till's window where the window system delivers
// them, before any widget, while the focus is in a sheet or dialog card of that window.
//
// The first key of a burst goes where it was aimed (it cannot be told from typing yet), with the
// field it changes remembered as it was; from the second key at a scanner's pace the keys are
// held. An Enter that ends a scan is taken: the field gets back what the cashier had in it, and
// the codes go to `onScan`. Anything else (a slower key, a key that types nothing, an Enter that
// ends no scan, or a moment without keys) hands the held keys on, in order, to where they were
// aimed, so a quick typist loses nothing.
class SheetScanWatch : public QObject {
public:
    // Held keys are handed on after this much quiet (wall clock): only how soon a fast typist
    // sees them depends on it, never what they do.
    static constexpr int kReleaseMs = int(sales::ScannerInput::kPauseMs) + 100;

    // Watches while `till` is visible and `watching()` says so.
    SheetScanWatch(QWidget* till, std::function<bool()> watching, std::function<void(sales::ScannedCodes)> onScan);
    ~SheetScanWatch() override;

    // The focus sits in a bottom sheet or a dialog card of its window.
    static bool isOverlayFocus(const QWidget* focus);
    // A key that only changes the others (Shift of an upper-case letter) is no key of its own.
    static bool isModifierOnly(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FieldBefore {
        quint64 at = 0;  // the stamp of the key about to change it
        QPointer<QLineEdit> field;
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };

    bool keyPressed(QKeyEvent* key);
    void remember(QWidget* focus, quint64 at);
    static void restore(const FieldBefore& before);
    void handOn();
    void forget();

    QPointer<QWidget> m_till;
    std::function<bool()> m_watching;
    std::function<void(sales::ScannedCodes)> m_onScan;
    sales::ScannerInput m_keys;
    // Each field a key delivered in the present stretch of keys was about to change, oldest first.
    std::vector<FieldBefore> m_before;
    std::unique_ptr<QKeyEvent> m_first;  // the burst's first key, delivered, kept for holding
    std::vector<std::unique_ptr<QKeyEvent>> m_held;
    bool m_paused = false;  // the held keys have had their one pause
    QTimer m_release;
};

}  // namespace pemu
