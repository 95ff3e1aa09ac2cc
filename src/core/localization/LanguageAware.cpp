#include "core/localization/LanguageAware.h"

#include "core/widgets/AccessibleNames.h"

#include <QPointer>
#include <QWidget>

namespace pemu {

void applyLanguageToTree(QWidget* root, PemuLanguage language)
{
    if (!root)
        return;
    // Collected first: a widget may create or delete children while it re-applies its texts.
    QList<QPointer<QWidget>> widgets{root};
    for (QWidget* child : root->findChildren<QWidget*>())
        widgets.append(child);
    for (const QPointer<QWidget>& widget : widgets) {
        if (auto* aware = dynamic_cast<LanguageAware*>(widget.data()))
            aware->applyLanguage(language);
    }
    // Controls named after their tooltip or hint take the new texts.
    syncAccessibleNames(root);
}

}  // namespace pemu
