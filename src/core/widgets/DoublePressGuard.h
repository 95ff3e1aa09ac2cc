#pragma once

class QAbstractItemView;
class QWidget;

namespace pemu {

// A press or a key acts on what it was aimed at, never on what an earlier press or key of the
// same gesture revealed: a dialog or a sheet it opened, a page it opened or uncovered, a list
// whose rows it moved under the pointer. A gesture is a burst of presses of one mouse button at
// one place, or of one key, each following the one before within the double-click interval
// (the keyboard input interval for keys), however many there are. A surface marked as appeared
// during a gesture refuses the gesture's later presses (with their releases) and keys; a control
// that opens nothing takes every one of them. Times are the events' own timestamps (a key a
// screen reader's bridge hands back is stamped as it arrives, see WindowInput): nothing else is
// measured on the wall clock, so the rule is the same on a busy machine.
//
// The dialog frame, the bottom sheet and covering pages mark themselves, and what they uncover,
// as they appear and go; a list whose rows move under the pointer is followed with followRows(),
// and refuses presses only (a key goes to the focused item wherever the rows stand). A column of
// row widgets reused by position marks each row that now shows another entry as appeared (a key
// on it would act on that entry too), and follows its own moves (scrolled) with followMoves().
class DoublePressGuard {
public:
    // Starts watching the presses and keys of the application; done by the theme at start and
    // on first use, so the press that opens the first surface is seen.
    static void install();

    // `surface` and everything in it has just appeared (or moved) under the pointer.
    static void surfaceAppeared(QWidget* surface);

    // The list's rows move under the pointer whenever they change (added, removed, reset,
    // reordered) or it moves in its parent. The list's model must be set; a model set later is
    // not followed.
    static void followRows(QAbstractItemView* list);

    // What `widget` holds moves under the pointer whenever it moves in its parent (a column of
    // rows scrolled); presses only, as for a list's rows.
    static void followMoves(QWidget* widget);
};

}  // namespace pemu
