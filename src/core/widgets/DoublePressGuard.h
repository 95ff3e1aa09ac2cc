#pragma once

class QAbstractItemView;
class QWidget;

namespace pemu {

// The second press of a double click never acts on what the first press revealed: a dialog or
// a sheet it opened, a page it opened or uncovered, a list whose rows it moved under the pointer.
// A surface marked as just appeared refuses, together with its release, a press that is the
// second of a double click whose first press came before the surface appeared. Whether a press
// is the second of a double click is read from the mouse events' own timestamps and places:
// within the double-click interval and distance of the press before it, with the same button.
// Nothing is measured on the wall clock, so the rule is the same on a busy machine.
//
// The dialog frame, the bottom sheet and covering pages mark themselves, and what they uncover,
// as they appear and go; a list that moves under the pointer is marked with followRows().
class DoublePressGuard {
public:
    // Starts watching the presses of the application; done by the theme at start and on first
    // use, so the press that opens the first surface is seen.
    static void install();

    // `surface` and everything in it has just appeared (or moved) under the pointer.
    static void surfaceAppeared(QWidget* surface);

    // The list appears anew whenever its rows change (added, removed, reset, reordered) or it
    // moves in its parent. The list's model must be set; a model set later is not followed.
    static void followRows(QAbstractItemView* list);
};

}  // namespace pemu
