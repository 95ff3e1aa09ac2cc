#include "core/widgets/LanguageMenu.h"

#include <QActionGroup>
#include <QMenu>

namespace pemu {

QMenu* makeLanguageMenu(QWidget* parent, PemuLanguage current, std::function<void(PemuLanguage)> choose)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("languageMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A popup is a window of its own: it reads in the direction of the screen that opens it.
    menu->setLayoutDirection(parent->layoutDirection());
    auto* group = new QActionGroup(menu);
    for (const PemuLanguage language : menuLanguages) {
        QAction* action = menu->addAction(ownName(language));
        action->setCheckable(true);
        action->setChecked(language == current);
        action->setData(languageIndex(language));
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, menu, [choose, language] {
            if (choose)
                choose(language);
        });
    }
    return menu;
}

}  // namespace pemu
