#pragma once

#include <functional>

class QWidget;

namespace pemu {

// Runs `action` once, on the UI thread, right after the first frame in which `widget` (or one of
// its children) was painted, so heavy work started by it does not slow that frame; or after
// `fallbackMs` when no frame comes (a window that is never exposed). Nothing runs once the
// widget is gone.
void runAfterFirstFrame(QWidget* widget, std::function<void()> action, int fallbackMs = 250);

}  // namespace pemu
