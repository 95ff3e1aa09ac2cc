#pragma once

#include <chrono>

class QWidget;

namespace pemu {

// Covers `target` with a picture of how it looks now and fades the picture out over `duration`,
// so a change of theme blends instead of jumping. Call it before changing the look. The cover
// lets mouse events through and removes itself when done.
void crossFade(QWidget* target, std::chrono::milliseconds duration);

}  // namespace pemu
