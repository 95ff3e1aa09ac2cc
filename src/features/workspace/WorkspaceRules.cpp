/*
 * Holds the workspace's decisions as functions without state, so the same input gives the same
 * answer and widgets only apply it. Permissions become flags, a section and its scope become a
 * screen key, and widths become layout choices, with the top bar giving up detail step by step
 * until its parts fit. Branch ids and names are read through RetailSession, keeping the menu in
 * line with the session.
 */
#include "features/workspace/WorkspaceRules.h"

#include "core/localization/PemuStrings.h"
#include "core/session/RetailSession.h"

#include <algorithm>
#include <initializer_list>

namespace pemu {

namespace {

// One match is enough; an empty permission list grants nothing.
bool hasAny(const QStringList& permissions, std::initializer_list<const char*> wanted)
{
    for (const char* permission : wanted) {
        if (permissions.contains(QLatin1String(permission), Qt::CaseSensitive))
            return true;
    }
    return false;
}

}  // namespace

// Each flag is worked out on its own, and one permission can raise several. "pos.use" alone allows
// selling, viewing products, and the sales, expense, session and return reports, but no management
// flag.
SectionFlags sectionFlags(const QStringList& permissions)
{
    SectionFlags flags;
    flags.canSell = hasAny(permissions, {"pos.use", "sales.manage"});
    flags.canManagePurchases = hasAny(permissions, {"purchases.manage"});
    flags.canViewProducts = hasAny(permissions, {"products.manage", "inventory.manage", "pos.use"});
    flags.canManageProducts = hasAny(permissions, {"products.manage"});
    flags.canViewInventory = hasAny(permissions, {"inventory.manage"});
    flags.canViewSettings = hasAny(permissions, {"settings.view", "settings.manage"});
    flags.canManageSettings = hasAny(permissions, {"settings.manage"});
    flags.canViewSalesReports = hasAny(permissions, {"pos.use", "sales.manage"});
    flags.canViewPurchaseReports = hasAny(permissions, {"purchases.manage"});
    flags.canViewInventoryReports = hasAny(permissions, {"inventory.manage", "products.manage"});
    flags.canViewExpenses = hasAny(permissions, {"reports.view", "reports.expenses.view", "sales.manage", "pos.use"});
    flags.canViewSessions = hasAny(permissions, {"reports.view", "sales.manage", "pos.use"});
    flags.canViewReturns = hasAny(permissions, {"reports.view", "sales.manage", "sales.return", "pos.use"});
    return flags;
}

// User 7, company 3 and branch 12 give "sales_7_3_12" for sales and "settings_7_3" for settings.
// Purchases and products both give plain "7_3_12", so a key tells scopes apart within a section
// but does not identify the section.
std::optional<QString> sectionKey(WorkspaceSection section, qint64 userId, qint64 companyId, qint64 branchId)
{
    const QString scope = QStringLiteral("%1_%2_%3").arg(userId).arg(companyId).arg(branchId);
    switch (section) {
    case WorkspaceSection::dashboard: return std::nullopt;
    case WorkspaceSection::sales: return QStringLiteral("sales_") + scope;
    case WorkspaceSection::purchases: return scope;
    case WorkspaceSection::products: return scope;
    case WorkspaceSection::inventory: return QStringLiteral("inventory_") + scope;
    case WorkspaceSection::reports: return QStringLiteral("reports_") + scope;
    case WorkspaceSection::settings: return QStringLiteral("settings_%1_%2").arg(userId).arg(companyId);
    }
    return std::nullopt;
}

WorkspaceLayout WorkspaceLayout::forWidth(int width)
{
    // The limits leave a middle range: 759 is compact, 760 to 1099 has the full top bar with the
    // bottom navigation, and 1100 brings the sidebar.
    return WorkspaceLayout{width < compactBelow, width >= sidebarFrom};
}

TopBarLayout TopBarLayout::forWidth(bool compact, int barWidth)
{
    TopBarLayout layout;
    // A compact bar loses the branch label first, below 410, and the title below 340; a bar that
    // is not compact keeps both at any width.
    layout.titleShown = !compact || barWidth >= 340;
    layout.branchLabelShown = !compact || barWidth >= 410;
    layout.webLabelShown = barWidth >= 1120;
    return layout;
}

// With bar 800, others 300, pill 100, language name 90 and logout label 110, the branch has 800 -
// 300 - 12 - 300 = 188. If its full width is 200 and its shortest 120, step 1 gives it 188. At bar
// 720 only 108 remain, so a language code of 50 replaces the name and step 2 gives 148.
TopBarGiveWay topBarGiveWay(const TopBarWidths& w, int barWidth)
{
    const int room = barWidth - w.others - TopBarGiveWay::minimumFreeGap;
    TopBarGiveWay way;
    // Reads the flags in `way` by reference, so each flag below has to change before the next call
    // to fits(). Earlier concessions stay in force.
    auto branchRoom = [&] {
        return room - (way.pillShown ? w.pill : 0) - (way.languageCodeOnly ? w.languageCode : w.languageName)
               - (way.logoutIconOnly ? w.logoutIcon : w.logoutLabel);
    };
    // Each step keeps the branch name as long as the room allows.
    auto fits = [&](int step) {
        const int left = branchRoom();
        if (left < w.branchShortest)
            return false;
        way.step = step;
        // A later step can free more than the full name needs, hence the upper limit.
        way.branchWidth = std::min(left, w.branchFull);
        return true;
    };
    if (branchRoom() >= w.branchFull) {
        way.branchWidth = w.branchFull;
        return way;
    }
    if (fits(1))
        return way;
    way.languageCodeOnly = true;
    if (fits(2))
        return way;
    way.logoutIconOnly = true;
    if (fits(3))
        return way;
    way.pillShown = false;
    if (fits(4))
        return way;
    // The last resort is taken without measuring, as nothing else can give way.
    way.step = 5;
    way.branchLabelShown = false;
    way.branchWidth = w.branchIcon;
    return way;
}

std::optional<qint64> branchMenuId(const Json& branch)
{
    // The gate checks a chosen branch by the same rule.
    return RetailSession::branchIdOf(branch);
}

// Entries without a usable id do not count: two branches of which one has no id leave nothing to
// switch to, so the menu stays disabled.
bool branchMenuEnabled(const Json& branches, bool offline)
{
    if (offline || !branches.is_array())
        return false;
    int usable = 0;
    for (const Json& branch : branches) {
        if (branchMenuId(branch))
            ++usable;
    }
    return usable >= 2;
}

QString branchEntryName(const Json& branch)
{
    return RetailSession::branchNameOf(branch);
}

QString sectionTitle(WorkspaceSection section, const PemuStrings& strings)
{
    switch (section) {
    case WorkspaceSection::dashboard: return strings.dashboard();
    case WorkspaceSection::sales: return strings.sales();
    case WorkspaceSection::purchases: return strings.purchases();
    case WorkspaceSection::products: return strings.products();
    case WorkspaceSection::inventory: return strings.inventory();
    case WorkspaceSection::reports: return strings.reports();
    case WorkspaceSection::settings: return strings.settings();
    }
    // Reached only by a value outside the enumeration. Leaving out a default case lets compilers
    // warn when a new section has no title.
    return {};
}

// These are the sections without a cell of their own in the bottom navigation.
bool isMoreSection(WorkspaceSection section)
{
    return section == WorkspaceSection::inventory || section == WorkspaceSection::reports
           || section == WorkspaceSection::settings;
}

}  // namespace pemu
