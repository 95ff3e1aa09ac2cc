/*
 * Gives each workspace section a fixed text, its enumerator's name after "WorkspaceSection.",
 * which does not depend on the interface language.
 */
#include "features/workspace/WorkspaceSection.h"

namespace pemu {

QString sectionText(WorkspaceSection section)
{
    switch (section) {
    case WorkspaceSection::dashboard: return QStringLiteral("WorkspaceSection.dashboard");
    case WorkspaceSection::sales: return QStringLiteral("WorkspaceSection.sales");
    case WorkspaceSection::purchases: return QStringLiteral("WorkspaceSection.purchases");
    case WorkspaceSection::products: return QStringLiteral("WorkspaceSection.products");
    case WorkspaceSection::inventory: return QStringLiteral("WorkspaceSection.inventory");
    case WorkspaceSection::reports: return QStringLiteral("WorkspaceSection.reports");
    case WorkspaceSection::settings: return QStringLiteral("WorkspaceSection.settings");
    }
    // Reached only by a value cast from outside the enumerators; the result is a null QString.
    return {};
}

}  // namespace pemu
