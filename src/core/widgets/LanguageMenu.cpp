#include "core/widgets/LanguageMenu.h"

#include <QActionGroup>
#include <QMenu>

namespace pemu {

QMenu* makeLanguageMenu(QWidget* parent, PemuLanguage current, std::function<void(PemuLanguage)> choose)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("languageMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Like every menu above the home, laid out left to right.
    menu->setLayoutDirection(Qt::LeftToRight);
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
