#pragma once

#include "core/localization/PemuLanguage.h"

class QWidget;

namespace pemu {

// A widget that follows the interface language in place. A change of language never rebuilds
// the interface: the app root calls applyLanguage on every widget of its tree that implements
// this (parents before children), and each re-applies its texts, direction and anything else
// that depends on the language, keeping typed text and loaded data. It may be called with the
// language the widget already shows, so it must be safe to repeat.
class LanguageAware {
public:
    virtual ~LanguageAware() = default;
    virtual void applyLanguage(PemuLanguage language) = 0;
};

// Calls applyLanguage on `root` and every descendant widget that is LanguageAware, parents
// before children. Widgets created by an earlier call are not visited twice.
void applyLanguageToTree(QWidget* root, PemuLanguage language);

}  // namespace pemu
