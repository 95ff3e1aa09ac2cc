#pragma once

#include "core/localization/PemuLanguage.h"

#include <functional>

class QMenu;
class QWidget;

namespace pemu {

// The language menu of the login screen and the top bar: the three languages by their own names,
// always in the same order, the current one checked, laid out in the parent's direction. It
// deletes itself when closed; the caller pops it up (never exec(): no nested event loop).
QMenu* makeLanguageMenu(QWidget* parent, PemuLanguage current, std::function<void(PemuLanguage)> choose);

}  // namespace pemu
