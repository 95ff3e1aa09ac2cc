/*
 * Tells a scanner's keys from typed ones by the time between them, and hands a scan to a
 * registered target although the focus is on an overlay, a popup or another control of its page.
 * Presses reach keyPressed() from the windows, and the target is chosen when a stretch of keys
 * begins. Keys still in doubt wait in m_pending and m_held, or go into a line edit from which they
 * can be taken back. An Enter, a slower key or one of two timers decides: typed keys go on through
 * deliver(), a scan through giveScan(), and forget() clears the state.
 */
#include "core/widgets/ScanWatch.h"

#include "core/widgets/BottomSheet.h"
#include "core/widgets/DialogFrame.h"
#include "core/widgets/WindowInput.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace pemu {

namespace {

// An event lives only as long as its delivery, so a key that is kept for later must be a clone.
std::unique_ptr<QKeyEvent> copyOf(const QKeyEvent& key)
{
    return std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(key.clone()));
}

std::chrono::milliseconds& longQuietTime()
{
    static std::chrono::milliseconds quiet = ScanWatch::kLongQuiet;
    return quiet;
}

// The window a drop-down list or a menu was opened from.
QWidget* openerWindow(const QWidget* popup)
{
    const QWidget* parent = popup->parentWidget();
    return parent != nullptr ? parent->window() : QApplication::activeWindow();
}

// Hands the events it is given to a function.
class EventTap : public QObject {
public:
    EventTap(QObject* parent, std::function<bool(QObject*, QEvent*)> tap) : QObject(parent), m_tap(std::move(tap)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return m_tap(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_tap;
};

void restoreField(const QPointer<QLineEdit>& field, const QString& text, int cursor, int selectionStart,
                  int selectionLength)
{
    // If the text is unchanged there is nothing to undo, and the cursor stays where the user has
    // it.
    if (field == nullptr || field->text() == text)
        return;
    field->setText(text);
    // Without a selection its start is -1, and only the cursor needs to go back.
    if (selectionStart >= 0)
        field->setSelection(selectionStart, selectionLength);
    else
        field->setCursorPosition(cursor);
}

// Where a key goes: the open drop-down list or menu, else the focus.
QWidget* keyReceiver()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

}  // namespace

ScanWatch::ScanWatch() : QObject(qApp)
{
    m_short.setSingleShot(true);
    m_short.setInterval(kShortQuiet);
    connect(&m_short, &QTimer::timeout, this, &ScanWatch::shortQuiet);
    m_long.setSingleShot(true);
    connect(&m_long, &QTimer::timeout, this, &ScanWatch::longQuiet);
    // Qt asks the focus whether it wants a key before any shortcut: there, at the widget.
    qApp->installEventFilter(this);
    // Returning true here keeps the key from the widget it was meant for.
    m_windowKeys = new EventTap(this, [this](QObject* watched, QEvent* event) {
        return event->type() == QEvent::KeyPress && WindowInput::isUserInput(watched, event)
               && keyPressed(static_cast<QKeyEvent*>(event));
    });
    WindowInput::watch(m_windowKeys);
}

ScanWatch& ScanWatch::instance()
{
    // It goes with the application object.
    static QPointer<ScanWatch> watch;
    // The guarded pointer turns null when the application object takes the watch with it, so a
    // later call makes a new one.
    if (watch == nullptr)
        watch = new ScanWatch;
    return *watch;
}

void ScanWatch::install()
{
    instance();
}

void ScanWatch::addTarget(TargetSpec target)
{
    ScanWatch& watch = instance();
    // Targets need no signing off: those whose widget is gone are dropped here and in
    // coveredTarget().
    std::erase_if(watch.m_targets, [](const std::shared_ptr<Target>& t) { return t->widget == nullptr; });
    watch.m_targets.push_back(std::make_shared<Target>(Target{target.field, target.page, std::move(target.taking),
                                                              std::move(target.take), std::move(target.names)}));
}

void ScanWatch::setLongQuietForTests(std::chrono::milliseconds quiet)
{
    longQuietTime() = quiet;
}

bool ScanWatch::isOverlayFocus(const QWidget* focus)
{
    if (focus == nullptr)
        return false;
    if (const BottomSheet* sheet = BottomSheet::of(focus); sheet != nullptr && !sheet->isClosing())
        return true;
    for (const QWidget* widget = focus; widget != nullptr && !widget->isWindow(); widget = widget->parentWidget()) {
        if (qobject_cast<const DialogFrame*>(widget) != nullptr)
            return true;
    }
    return false;
}

// Three things cover a target: a modal window other than its own, an open sheet anywhere in its
// window, or a visible dialog frame directly in that window. A sheet that is closing no longer
// counts.
bool ScanWatch::isCovered(const QWidget* target)
{
    QWidget* window = target->window();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != window)
        return true;
    for (const BottomSheet* sheet : window->findChildren<BottomSheet*>()) {
        if (sheet->isVisible() && !sheet->isClosing())
            return true;
    }
    for (const DialogFrame* dialog : window->findChildren<DialogFrame*>(Qt::FindDirectChildrenOnly)) {
        if (dialog->isVisible())
            return true;
    }
    return false;
}

// A capital letter brings a Shift press of its own. As that has no text, it would break the run in
// keyPressed() if it were not skipped.
bool ScanWatch::isModifierOnly(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

bool ScanWatch::typesText(const QKeyEvent& key)
{
    // Shift is missing from this mask, since capitals need it.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    // A space is not counted as text, so it ends a run just as Tab does.
    return !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace();
}

bool ScanWatch::isEnter(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

bool ScanWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Asked at the focus: at the window too, where the watch on the windows notes the check.
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType()
        || !shortcutAsked(*static_cast<const QKeyEvent*>(event)))
        return false;
    // An accepted override means that the focus wants the key: no shortcut fires, and the Enter
    // arrives as an ordinary press for keyPressed() to judge.
    event->accept();
    return true;
}

bool ScanWatch::shortcutAsked(const QKeyEvent& key)
{
    // Asked before the key itself: a drop-down list picks its row on this Enter already.
    if (!isEnter(key))
        return false;
    // A bridge hands the keys back after the window system's own check, so the keys before this
    // Enter may not have come yet: it is judged when it comes back, and Qt asks again then.
    if (WindowInput::comesBeforeItsKey(key))
        return true;
    return takesEnter(key.timestamp());
}

// Foretells, without changing any state, whether an Enter at this time would end a scan. Held
// characters count in any case; pending and handed ones count only if the Enter follows quickly,
// as keyPressed() would then add them to the held ones.
bool ScanWatch::takesEnter(quint64 at) const
{
    if (!holding() && m_handed.empty())
        return false;
    // The times are unsigned, so an earlier one is ruled out first: the subtraction would wrap
    // round to a huge gap.
    if (heldIsScan() && (at < m_held.back()->timestamp() || at - m_held.back()->timestamp() > quint64(longQuietTime().count())))
        return false;
    const bool quick = m_lastAt != 0 && at >= m_lastAt && at - m_lastAt <= ScannerInput::kScannerGapMs;
    qsizetype characters = m_heldText.size();
    if (quick && m_pending != nullptr)
        characters += m_pending->text().size();
    if (quick) {
        for (const std::unique_ptr<QKeyEvent>& key : m_handed)
            characters += key->text().size();
    }
    return characters >= ScannerInput::kShortestScan;
}

// Returns true when the key is kept or used up, false when it goes on to its receiver. For
// example, "A" typed into a field holding "12" makes "12A" at once. If "B" follows at a scanner's
// pace, the field goes back to "12" and both keys are held. A quick Enter then gives them to the
// target if they are long enough for a scan, and otherwise types them after all.
bool ScanWatch::keyPressed(QKeyEvent* key)
{
    if (isModifierOnly(*key))
        return false;
    const quint64 at = key->timestamp();
    // The timer may be late on a busy machine, so the key's own time decides whether the held scan
    // was already over.
    if (heldIsScan()) {
        const quint64 heldAt = m_held.back()->timestamp();
        if (at < heldAt || at - heldAt > quint64(longQuietTime().count()))
            longQuiet();
    }
    // Zero means that no earlier key counts, so it never makes a key quick.
    const bool quick = m_lastAt != 0 && at != 0 && at >= m_lastAt && at - m_lastAt <= ScannerInput::kScannerGapMs;
    // The target is looked up only at the start of a stretch; a quick run keeps the one it began
    // with.
    if (!holding() && !(quick && !m_handed.empty())) {
        m_handed.clear();
        std::shared_ptr<Target> aim = coveredTarget();
        // What was typed with another target in view must not be joined to this one's scan.
        if (aim != m_aim)
            forgetTyped();
        m_aim = std::move(aim);
        if (m_aim == nullptr) {
            m_lastAt = 0;
            return uncovered(*key);
        }
    }
    m_typed.interrupted();

    if (isEnter(*key)) {
        // A quick Enter shows that the keys just before it may belong to a scan, so they are
        // gathered before the length is judged.
        if (quick && !m_handed.empty())
            takeBackHanded();
        // Held keys still there beside a pending one are a scan followed by a pause; the flag
        // makes hold() note the place.
        if (quick && m_pending != nullptr)
            hold(std::move(m_pending), !m_held.empty());
        if (!heldIsScan()) {
            settleTyped();
            forget();
            return false;  // an Enter that ends no scan goes where it was aimed
        }
        settleTyped();  // a lone key after the scan's pause, typed before its Enter
        giveScan();
        return true;
    }
    if (!typesText(*key)) {
        // Tab, an arrow, Escape: what waits was typed; a scan stays held for its Enter.
        settleTyped();
        m_handed.clear();
        forgetTyped();
        m_lastAt = 0;
        return false;
    }

    // This key is quick, so the one before it was no lone keystroke: it joins the held keys first,
    // which keeps them in order.
    if (quick) {
        if (m_pending != nullptr)
            hold(std::move(m_pending), !m_held.empty());
        else if (!m_handed.empty())
            takeBackHanded();
        if (!m_held.empty()) {
            hold(copyOf(*key), false);
            m_lastAt = at;
            return true;
        }
    }
    // A key after a pause (or the first of a stretch): what waited before it was typed.
    settleTyped();
    m_handed.clear();
    m_lastAt = at;
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (m_held.empty() && QApplication::activePopupWidget() == nullptr && field != nullptr) {
        // It goes into the field at once, and comes back out if the next key is a scanner's.
        m_before = {field, field->text(), field->cursorPosition(), field->selectionStart(), field->selectionLength()};
        noteTyped(*key);
        m_handed.push_back(copyOf(*key));
        return false;
    }
    // Other receivers could not give the key back, and a key after a held scan may belong to it.
    // So it waits for m_short or the next key.
    m_pending = copyOf(*key);
    m_short.start();
    return true;
}

// With no target in view, the keys are only counted in m_typed and go where they were aimed. The
// one key stopped is a scan's Enter on an overlay whose window has no visible target.
bool ScanWatch::uncovered(const QKeyEvent& key)
{
    if (isEnter(key)) {
        const bool scanned = m_typed.enter(key.timestamp()).has_value();
        // A scan's Enter presses no default button of a card; a screen that takes scans decides
        // for its own cards.
        QWidget* focus = QApplication::focusWidget();
        return scanned && isOverlayFocus(focus) && !hasTargetIn(focus->window());
    }
    if (typesText(key))
        m_typed.typed(key.text(), key.timestamp());
    else
        m_typed.interrupted();
    return false;
}

std::shared_ptr<ScanWatch::Target> ScanWatch::coveredTarget()
{
    std::erase_if(m_targets, [](const std::shared_ptr<Target>& t) { return t->widget == nullptr; });
    const QWidget* popup = QApplication::activePopupWidget();
    const QWidget* focus = QApplication::focusWidget();
    // The first match in order of registration wins.
    for (const std::shared_ptr<Target>& target : m_targets) {
        if (!target->widget->isVisible() || !target->taking())
            continue;
        const QWidget* window = target->widget->window();
        // An open popup takes the keys, so the window it was opened from decides. Otherwise the
        // focus must be in the target's window, on an overlay or elsewhere in its page.
        if (popup != nullptr ? openerWindow(popup) == window
                             : focus != nullptr && focus->window() == window
                                   && (isOverlayFocus(focus) || aimsAtPage(*target, focus)))
            return target;
    }
    return nullptr;
}

// Keys aimed at the target itself or at something inside it are left out, as they get there
// without help.
bool ScanWatch::aimsAtPage(const Target& target, const QWidget* focus)
{
    return target.page != nullptr && target.page->isAncestorOf(focus) && focus != target.widget
           && !target.widget->isAncestorOf(focus);
}

// Does not ask taking(): a visible target that takes nothing just now still counts.
bool ScanWatch::hasTargetIn(const QWidget* window) const
{
    return std::any_of(m_targets.begin(), m_targets.end(), [window](const std::shared_ptr<Target>& target) {
        return target->widget != nullptr && target->widget->isVisible() && target->widget->window() == window;
    });
}

void ScanWatch::hold(std::unique_ptr<QKeyEvent> key, bool afterPause)
{
    // Noted before the text grows: with five characters held, a pause before the sixth is stored
    // as 5.
    if (afterPause)
        m_pauses.push_back(m_heldText.size());
    m_heldText += key->text();
    m_held.push_back(std::move(key));
    // Once the keys make a scan, only its Enter is awaited, and for longer. Until then a short
    // silence means typing.
    if (heldIsScan()) {
        m_short.stop();
        m_long.start(longQuietTime());
    } else {
        m_short.start();
    }
}

// Undoes the typing in the field and holds the same keys instead.
void ScanWatch::takeBackHanded()
{
    restoreField(m_before.field, m_before.text, m_before.cursor, m_before.selectionStart, m_before.selectionLength);
    m_typedRun = std::exchange(m_typedBefore, {});  // its keys are held again
    std::vector<std::unique_ptr<QKeyEvent>> handed = std::exchange(m_handed, {});
    bool first = true;
    for (std::unique_ptr<QKeyEvent>& key : handed) {
        // The handed keys are one quick stretch, so a pause can only lie before the first.
        hold(std::move(key), first && !m_held.empty());
        first = false;
    }
}

// Sends on what turned out to be typed: held keys too short for a scan, then the pending key, in
// the order they came. A held scan stays.
void ScanWatch::settleTyped()
{
    m_short.stop();
    if (!heldIsScan()) {
        // Emptied before delivery, because the receiver's handlers run at once and may lead back
        // here.
        std::vector<std::unique_ptr<QKeyEvent>> held = std::exchange(m_held, {});
        m_heldText.clear();
        m_pauses.clear();
        for (const std::unique_ptr<QKeyEvent>& key : held)
            deliver(*key);
    }
    if (std::unique_ptr<QKeyEvent> pending = std::move(m_pending))
        deliver(*pending);
}

void ScanWatch::shortQuiet()
{
    // Nothing came after them: typed. A field that took them gives them back should the
    // scanner's next key still come (a busy machine handles keys late).
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    const bool revocable = QApplication::activePopupWidget() == nullptr && field != nullptr;
    // Must be read before the keys are delivered, or the field could not be put back.
    if (revocable)
        m_before = {field, field->text(), field->cursorPosition(), field->selectionStart(), field->selectionLength()};
    std::vector<std::unique_ptr<QKeyEvent>> handed;
    if (!heldIsScan()) {
        handed = std::exchange(m_held, {});
        m_heldText.clear();
        m_pauses.clear();
    }
    if (m_pending != nullptr)
        handed.push_back(std::move(m_pending));
    for (const std::unique_ptr<QKeyEvent>& key : handed)
        deliver(*key);
    // deliver() sends copies, so the originals remain for takeBackHanded().
    if (revocable)
        m_handed = std::move(handed);
}

// A scan whose Enter did not come in time is given all the same, after a key typed behind it has
// been sent on.
void ScanWatch::longQuiet()
{
    settleTyped();
    m_handed.clear();
    if (heldIsScan())
        giveScan();
    forget();
}

// Must run before the key reaches the field, so that a new run remembers the text without it. The
// run before is kept in m_typedBefore, for takeBackHanded() to bring back.
void ScanWatch::noteTyped(const QKeyEvent& key)
{
    const quint64 at = key.timestamp();
    const bool sameRun = !m_typedRun.text.isEmpty() && at >= m_typedRun.lastAt
                         && at - m_typedRun.lastAt <= ScannerInput::kScannerGapMs;
    if (!sameRun) {
        m_typedBefore = std::exchange(m_typedRun, {});
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (field != nullptr && QApplication::activePopupWidget() == nullptr)
            m_typedRun.before = {field, field->text(), field->cursorPosition(), field->selectionStart(),
                                 field->selectionLength()};
    }
    m_typedRun.text += key.text();
    m_typedRun.lastAt = at;
}

// Recovers the start of a scan that passed for typing because the keys stalled. With "40" typed
// and "12345" held, the field is put back and "40" returned only if names() knows "4012345" but
// not "12345". The held keys must also have begun within the long quiet time after the run.
QString ScanWatch::reclaimTypedRun()
{
    const TypedRun run = std::exchange(m_typedRun, {});
    if (run.text.isEmpty() || run.text.size() >= ScannerInput::kShortestScan || m_held.empty() || m_aim == nullptr
        || !m_aim->names)
        return {};
    const quint64 firstAt = m_held.front()->timestamp();
    if (firstAt < run.lastAt || firstAt - run.lastAt > quint64(longQuietTime().count()))
        return {};
    if (m_aim->names(m_heldText) || !m_aim->names(run.text + m_heldText))
        return {};
    const FieldBefore& before = run.before;
    restoreField(before.field, before.text, before.cursor, before.selectionStart, before.selectionLength);
    return run.text;
}

// Offers several readings of the keys, the longest first: with the reclaimed start, as held, and
// from each pause on if enough is left. "ABCDEF", a pause and "123456" give "ABCDEF123456" and
// then "123456", provided six characters are enough for a scan.
void ScanWatch::giveScan()
{
    ScannedCodes codes;
    const QString typedFirst = reclaimTypedRun();
    if (!typedFirst.isEmpty())
        codes.candidates.push_back(typedFirst + m_heldText);
    codes.candidates.push_back(m_heldText);
    for (const qsizetype from : m_pauses) {
        if (m_heldText.size() - from >= ScannerInput::kShortestScan)
            codes.candidates.push_back(m_heldText.mid(from));
    }
    codes.shown = codes.candidates.front();
    std::shared_ptr<Target> aim = m_aim;
    // Cleared before popups close and take() runs, since both can bring new events; the target and
    // the codes were copied for this.
    forget();
    // A drop-down list or a menu the scan came over closes as it was.
    for (int open = 0; open < 8 && QApplication::activePopupWidget() != nullptr; ++open) {
        QWidget* popup = QApplication::activePopupWidget();
        if (auto* box = qobject_cast<QComboBox*>(popup->parentWidget()))
            box->hidePopup();
        else
            popup->close();
    }
    // The shared pointer keeps the entry alive, but its widget may have gone in the meantime.
    if (aim != nullptr && aim->widget != nullptr)
        aim->take(std::move(codes));
}

void ScanWatch::deliver(const QKeyEvent& key)
{
    // Looked up for each key, because the one before may have moved the focus. With no receiver
    // the key is dropped.
    if (QWidget* receiver = keyReceiver()) {
        noteTyped(key);
        std::unique_ptr<QKeyEvent> copy = copyOf(key);
        QCoreApplication::sendEvent(receiver, copy.get());
    }
}

// Drops whatever is still held without delivering it, so callers settle typed keys first.
void ScanWatch::forget()
{
    m_short.stop();
    m_long.stop();
    m_held.clear();
    m_heldText.clear();
    m_pauses.clear();
    m_pending.reset();
    m_handed.clear();
    m_lastAt = 0;
    m_aim.reset();
    forgetTyped();
}

void ScanWatch::forgetTyped()
{
    m_typedRun = {};
    m_typedBefore = {};
}

}  // namespace pemu
