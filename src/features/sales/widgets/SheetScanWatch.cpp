/*
 * Tells a barcode scanner's keys from a person's while a sheet or dialog card over the till has
 * the focus, and passes the scanned codes to a callback instead of the focused field. The
 * application filter feeds key presses to keyPressed, which lets the first key through, takes it
 * back when a second follows at a scanner's pace, and holds what comes next. Enter then settles
 * it: a scan restores the fields and reports its codes, anything else sends the held keys on.
 */
#include "features/sales/widgets/SheetScanWatch.h"

#include "core/widgets/BottomSheet.h"
#include "core/widgets/DialogFrame.h"
#include "features/sales/widgets/SalesProductsPane.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>

namespace pemu {

namespace {

// Qt's event ends with its delivery, so a key that is to be sent later needs a copy of its own.
std::unique_ptr<QKeyEvent> copyOf(const QKeyEvent& key)
{
    return std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(key.clone()));
}

}  // namespace

SheetScanWatch::SheetScanWatch(QWidget* till, std::function<bool()> watching,
                               std::function<void(sales::ScannedCodes)> onScan)
    : QObject(till), m_till(till), m_watching(std::move(watching)), m_onScan(std::move(onScan))
{
    m_release.setSingleShot(true);
    m_release.setInterval(kReleaseMs);
    connect(&m_release, &QTimer::timeout, this, &SheetScanWatch::handOn);
    qApp->installEventFilter(this);
}

SheetScanWatch::~SheetScanWatch()
{
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

bool SheetScanWatch::isOverlayFocus(const QWidget* focus)
{
    if (focus == nullptr)
        return false;
    // A sheet that is already closing no longer counts, so keys typed during its closing pass
    // through.
    if (const BottomSheet* sheet = BottomSheet::of(focus); sheet != nullptr && !sheet->isClosing())
        return true;
    for (const QWidget* widget = focus; widget != nullptr && !widget->isWindow(); widget = widget->parentWidget()) {
        if (qobject_cast<const DialogFrame*>(widget) != nullptr)
            return true;
    }
    return false;
}

bool SheetScanWatch::isModifierOnly(const QKeyEvent& key)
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

bool SheetScanWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Keys replayed by handOn go through sendEvent and are not spontaneous, so they are never held
    // a second time.
    if (event->type() != QEvent::KeyPress || !event->spontaneous() || m_till == nullptr)
        return false;
    auto* window = qobject_cast<QWindow*>(watched);
    // The native window sees a key before its widgets do, so returning true here keeps it from all
    // of them.
    if (window == nullptr || window != m_till->window()->windowHandle())
        return false;
    return keyPressed(static_cast<QKeyEvent*>(event));
}

bool SheetScanWatch::keyPressed(QKeyEvent* key)
{
    QWidget* focus = QApplication::focusWidget();
    if (!m_till->isVisible() || !m_watching() || !isOverlayFocus(focus)) {
        // Held keys must be sent before forget, which would drop them.
        handOn();
        forget();
        return false;
    }
    // Shift pressed for a capital inside a code must neither end the burst nor release the held
    // keys.
    if (isModifierOnly(*key))
        return false;
    const quint64 at = key->timestamp();

    if (SalesProductsPane::isEnter(*key)) {
        std::optional<sales::ScannedCodes> codes = m_keys.scannedCodes(at);
        if (!codes) {
            handOn();
            forget();
            return false;
        }
        // The scan's keys typed nothing: each field it reached gets back what it held before.
        m_held.clear();
        // Newest first, so a field remembered several times ends with its oldest text from within
        // the scan.
        for (auto before = m_before.rbegin(); before != m_before.rend(); ++before) {
            if (before->at >= codes->since)
                restore(*before);
        }
        forget();
        m_onScan(std::move(*codes));
        return true;
    }
    if (!SalesProductsPane::typesText(*key)) {
        handOn();
        forget();
        return false;
    }

    // Asked before typed() records this key, as the answer concerns the gap to the previous one.
    const bool continues = m_keys.continuesBurst(at);
    if (!continues)
        m_before.clear();  // a new stretch of keys: older fields are the cashier's
    m_keys.typed(key->text(), at);
    // With 4, 0, 1 and Enter at a scanner's pace, 4 reaches the field, 0 takes it back and both
    // are held, 1 joins them, and Enter reports the code. Without Enter the timer types 401.
    if (!m_held.empty()) {
        // Held: a scanner's pace, and at most one pause of it.
        if (m_keys.inBurst() || (continues && !std::exchange(m_paused, true))) {
            m_held.push_back(copyOf(*key));
            m_release.start();
            return true;
        }
        handOn();
    } else if (m_first && m_keys.inBurst()) {
        // The second key at a scanner's pace: the first one is taken back and both are held.
        if (!m_before.empty())
            restore(m_before.back());
        m_held.push_back(std::move(m_first));
        m_held.push_back(copyOf(*key));
        m_paused = false;
        m_release.start();
        return true;
    }
    // The first key of a burst goes where it was aimed.
    remember(focus, at);
    m_first = copyOf(*key);
    return false;
}

void SheetScanWatch::remember(QWidget* focus, quint64 at)
{
    FieldBefore before;
    before.at = at;
    if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        before.field = field;
        before.text = field->text();
        before.cursor = field->cursorPosition();
        before.selectionStart = field->selectionStart();
        before.selectionLength = field->selectionLength();
    }
    constexpr std::size_t kKept = 32;
    if (m_before.size() >= kKept)
        m_before.erase(m_before.begin());
    m_before.push_back(std::move(before));
}

// Setting the text drops the selection and moves the cursor, so both are put back afterwards; a
// selection start of -1 means there was none.
void SheetScanWatch::restore(const FieldBefore& before)
{
    QLineEdit* field = before.field;
    if (field == nullptr || field->text() == before.text)
        return;
    field->setText(before.text);
    if (before.selectionStart >= 0)
        field->setSelection(before.selectionStart, before.selectionLength);
    else
        field->setCursorPosition(before.cursor);
}

// Keeps m_before, so an Enter that still completes a scan can undo keys already released by the
// timer.
void SheetScanWatch::handOn()
{
    m_release.stop();
    m_first.reset();
    m_paused = false;
    // Emptied before sending, since a delivered key can run code that comes back here.
    std::vector<std::unique_ptr<QKeyEvent>> held = std::exchange(m_held, {});
    for (std::unique_ptr<QKeyEvent>& key : held) {
        // Looked up for each key, because the one before may have moved the focus.
        if (QWidget* focus = QApplication::focusWidget())
            QCoreApplication::sendEvent(focus, key.get());
    }
}

void SheetScanWatch::forget()
{
    m_release.stop();
    m_first.reset();
    m_held.clear();
    m_paused = false;
    m_before.clear();
    m_keys.interrupted();
}

}  // namespace pemu
