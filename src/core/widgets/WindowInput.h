#pragma once

#include <QtGlobal>

#include <functional>

class QEvent;
class QKeyEvent;
class QObject;

namespace pemu {

// Presses and keys as a window receives them from the user. While an assistive technology
// listens (any screen reader), Qt's accessibility bridge takes every key at the application's
// own event filters, before the window, and posts a copy to the window after a round trip on its
// bus: not spontaneous, and without the window system's stamp. The copy is the user's key all
// the same. Qt's shortcut check saw the key first, with its stamp, at the window: the copy gets
// that stamp back (else, should the check never have come, the time it arrives, on a clock of
// its own), so that every rule read from the stamps (a scanner's pace, a burst of presses) holds
// whether or not anything listens, however late and bunched the bus hands the keys back.
//
// Watchers see the window's events after every application-wide filter, so each key once:
// the window system's, or the bridge's copy of it, whichever filter was installed first.
class WindowInput {
public:
    // `filter` sees every event of every window of the application. The filter added last sees
    // an event first.
    static void watch(QObject* filter);

    // Whether `event`, received by `watched`, is a press or a key of the user's at a window: the
    // window system's (spontaneous), or a key a bridge hands back (stamped here).
    static bool isUserInput(const QObject* watched, QEvent* event);

    // Qt's shortcut check of a key whose press a bridge will hand back later: the keys before it
    // may not have come yet. Qt checks again when the key itself comes.
    static bool comesBeforeItsKey(const QKeyEvent& shortcutOverride);

    // For tests: the arrival clock (milliseconds), until set back with an empty function.
    static void setArrivalClockForTests(std::function<quint64()> clock);
};

}  // namespace pemu
