#pragma once

#include "core/util/ScannerInput.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace pemu {

// A barcode scanner does not know what is open over the screen it serves: its digits would land
// in "Amount received", a drop-down list or a menu would eat them, and its Enter would press a
// card's default button. This watch sees every key of every window of the app where the window
// system delivers it, before any widget.
//
// A screen that takes scans names its target (addTarget). While a sheet, a dialog card, a
// drop-down list or a menu covers a target that takes scans (or the focus stands elsewhere on
// the page it names), keys that come at a scanner's pace never reach what is open:
// - A key that follows the one before within ScannerInput::kScannerGapMs (by the stamps the
//   window system put on them) continues a run, and is held. The key that starts a run goes
//   where it was aimed when a line edit has the focus (the field is remembered as it was, and
//   given back if the next key comes at scanner pace); elsewhere (a list, a menu, a drop-down)
//   it waits for the next key or kShortQuiet, so that one letter never picks or triggers.
// - Held keys of at least ScannerInput::kShortestScan characters are a scan: they are never
//   handed to the field. After a pause of any length, keys that again come at scanner pace, or
//   an Enter, continue the same scan; a lone key after the pause waits, and goes on as typed
//   once the next key comes slowly or after kShortQuiet. The scan's Enter is taken, open drop-
//   down lists and menus close unchanged, and the codes go to the target.
// - One to three keys that went on as typed just before a scan's pause (its first key alone,
//   say) join the scan when together they name a product and the scan alone names none: they
//   are taken back out of the field they went into.
// Keys are read where the window receives them (WindowInput), so the rules hold the same while a
// screen reader's bridge hands every key back late and unstamped.
// - A scan that never gets its Enter goes to the target as it is after kLongQuiet (read from the
//   stamps when a key comes, else the wall clock), so that nothing is lost without a word.
// - Fewer held keys than a scan (a fast typist's quick pair) are handed on, in order, before
//   whatever comes next slowly, and after kShortQuiet: keys slower than a scanner reach the
//   field as typed.
// Where no target is named (a dialog card of a screen that takes no scans), keys go as typed,
// but an Enter that ends keys at scanner pace presses no button.
class ScanWatch : public QObject {
public:
    // How soon a lone or short held key goes on when nothing follows (wall clock): only how soon
    // a fast typist sees it depends on it, never where it goes.
    static constexpr std::chrono::milliseconds kShortQuiet{ScannerInput::kPauseMs + 100};
    // How long a scan without its Enter is held before it goes to the target as it is.
    static constexpr std::chrono::milliseconds kLongQuiet{3000};

    // Starts watching the keys of the application; done by the theme at start and by the cards
    // on first use, so that a scanner's Enter presses no card's button anywhere.
    static void install();

    // Where a screen's scans go.
    struct TargetSpec {
        // The screen's part that stands for it (its search field); forgotten when it goes.
        QWidget* field = nullptr;
        // Scans made while the focus stands anywhere here but in `field` are the target's too.
        QWidget* page = nullptr;
        // Whether it takes scans now.
        std::function<bool()> taking;
        // Takes a scan made while something covers it (or while the focus stands on its page).
        std::function<void(ScannedCodes)> take;
        // Whether `code` names one of its products: a scanner's first keys that went on as typed
        // before a pause join the scan when together they name one.
        std::function<bool(const QString&)> names;
    };
    static void addTarget(TargetSpec target);

    // The focus sits in a bottom sheet or a dialog card of its window.
    static bool isOverlayFocus(const QWidget* focus);
    // A bottom sheet, a dialog card or a dialog window of its own is open over `target`.
    static bool isCovered(const QWidget* target);
    // A key that only changes the others (Shift of an upper-case letter) is no key of its own.
    static bool isModifierOnly(const QKeyEvent& key);
    // A key that types text into a field: printable, not a blank, no shortcut.
    static bool typesText(const QKeyEvent& key);
    // Return or the keypad's Enter: what a scanner ends its code with.
    static bool isEnter(const QKeyEvent& key);

    // For tests: the long quiet's wall-clock fallback, until set back.
    static void setLongQuietForTests(std::chrono::milliseconds quiet);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Target {
        QPointer<QWidget> widget;
        QPointer<QWidget> page;
        std::function<bool()> taking;
        std::function<void(ScannedCodes)> take;
        std::function<bool(const QString&)> names;
    };
    struct FieldBefore {
        QPointer<QLineEdit> field;
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };

    // Keys that went on as typed, at scanner pace one after the other: a scanner's first keys
    // when a pause follows them and the rest of the code comes after it.
    struct TypedRun {
        QString text;
        quint64 lastAt = 0;
        FieldBefore before;  // the field they went into, before them
    };

    ScanWatch();
    static ScanWatch& instance();

    bool shortcutAsked(const QKeyEvent& key);
    bool keyPressed(QKeyEvent* key);
    void noteTyped(const QKeyEvent& key);
    // The keys typed just before a held scan, when with it they name a product: taken back out
    // of the field, and the code they begin.
    QString reclaimTypedRun();
    // An Enter stamped `at` would end a held scan.
    bool takesEnter(quint64 at) const;
    bool uncovered(const QKeyEvent& key);
    std::shared_ptr<Target> coveredTarget();
    bool hasTargetIn(const QWidget* window) const;
    static bool aimsAtPage(const Target& target, const QWidget* focus);
    bool holding() const { return !m_held.empty() || m_pending != nullptr; }
    bool heldIsScan() const { return m_heldText.size() >= ScannerInput::kShortestScan; }
    void hold(std::unique_ptr<QKeyEvent> key, bool afterPause);
    // The keys handed to the field since it was remembered come back: they were a scanner's.
    void takeBackHanded();
    // The waiting lone key and a held run shorter than a scan were typed: they go on, in order.
    void settleTyped();
    void shortQuiet();
    void longQuiet();
    void giveScan();
    void deliver(const QKeyEvent& key);
    void forget();
    void forgetTyped();

    std::vector<std::shared_ptr<Target>> m_targets;
    std::shared_ptr<Target> m_aim;  // where the keys being watched go
    quint64 m_lastAt = 0;           // the stamp of the last key that typed text
    std::vector<std::unique_ptr<QKeyEvent>> m_held;
    QString m_heldText;
    std::vector<qsizetype> m_pauses;     // where in m_heldText a pause came before a key
    std::unique_ptr<QKeyEvent> m_pending;  // a lone key after a pause, or a run's first off a field
    std::vector<std::unique_ptr<QKeyEvent>> m_handed;  // handed to a field, which can be given back
    FieldBefore m_before;                               // that field before them
    TypedRun m_typedRun;
    TypedRun m_typedBefore;  // the run before it, while its keys may still be a scan's

    QObject* m_windowKeys = nullptr;  // sees the keys at the windows (WindowInput)
    QTimer m_short;
    QTimer m_long;
    ScannerInput m_typed;  // keys typed where no target is covered
};

}  // namespace pemu
