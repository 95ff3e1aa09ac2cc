#pragma once

#include "core/util/Json.h"
#include "features/workspace/WorkspaceSection.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class PemuStrings;

// The workspace's rules as plain functions: what each permission set allows the section
// screens, how screens are keyed, which layout a width gives, and the branch menu's rules.
namespace pemu {

// The flags the section screens receive. A flag never hides a section: each screen decides
// what it shows without its permission.
struct SectionFlags {
    bool canSell = false;              // sales
    bool canManagePurchases = false;   // purchases
    bool canViewProducts = false;      // products
    bool canManageProducts = false;
    bool canViewInventory = false;     // inventory
    bool canViewSettings = false;      // settings
    bool canManageSettings = false;
    // The report kinds offered by the reports screen.
    bool canViewSalesReports = false;
    bool canViewPurchaseReports = false;
    bool canViewInventoryReports = false;
    bool canViewExpenses = false;
    bool canViewSessions = false;
    bool canViewReturns = false;

    bool operator==(const SectionFlags&) const = default;
};

// Permission texts are compared exactly, case and all.
SectionFlags sectionFlags(const QStringList& permissions);

// The key a section's screen lives under: a new key closes the old screen and makes a new one.
// Nothing for the dashboard, which follows a change of scope itself. Settings hold no branch,
// so the settings screen stays open across a branch switch.
std::optional<QString> sectionKey(WorkspaceSection section, qint64 userId, qint64 companyId, qint64 branchId);

// Layout by the workspace's width.
struct WorkspaceLayout {
    static constexpr int compactBelow = 760;
    static constexpr int sidebarFrom = 1100;
    static constexpr int sidebarWidth = 248;

    bool compact = false;  // compact top bar and dashboard
    bool sidebar = false;  // sidebar at the start edge; otherwise the bottom navigation

    static WorkspaceLayout forWidth(int width);
    bool operator==(const WorkspaceLayout&) const = default;
};

// The top bar's own thresholds, on the bar's width.
struct TopBarLayout {
    bool titleShown = true;       // the name beside the brand
    bool branchLabelShown = true; // the branch name in the branch chip
    bool webLabelShown = false;   // the web-system button's label

    static TopBarLayout forWidth(bool compact, int barWidth);
    bool operator==(const TopBarLayout&) const = default;
};

// How the top bar gives way when its parts do not fit at their full length. In this order: the
// branch chip shortens its name (whole words, then an ellipsis), the language chip shows only
// its code, sign-out becomes an icon button; past that the status pill goes, and last the
// branch chip keeps only its icon. Texts are never cut mid-word and a free gap always stays
// between the parts at the start and at the end.
struct TopBarWidths {
    int others = 0;          // every part that never gives way, with margins and gaps
    int pill = 0;            // the status pill with its gap; 0 when it is not shown
    int branchFull = 0;      // the branch chip with its whole name (within its limit)
    int branchShortest = 0;  // with the first word of the name and an ellipsis
    int branchIcon = 0;      // with its icon only
    int languageName = 0;    // the language chip with the language's own name
    int languageCode = 0;    // with the language's code
    int logoutLabel = 0;     // the sign-out button with its label
    int logoutIcon = 0;      // as an icon button
};

struct TopBarGiveWay {
    static constexpr int minimumFreeGap = 12;

    int branchWidth = 0;
    bool branchLabelShown = true;
    bool languageCodeOnly = false;
    bool logoutIconOnly = false;
    bool pillShown = true;
    int step = 0;   // 0: nothing gave way; 1 to 5 the last step taken

    bool operator==(const TopBarGiveWay&) const = default;
};

TopBarGiveWay topBarGiveWay(const TopBarWidths& widths, int barWidth);

// The branch menu's id of a branch: a number's whole part, or its text read as a decimal whole
// number; nothing otherwise (the entry is then listed but cannot be chosen).
std::optional<qint64> branchMenuId(const Json& branch);
// At least two branches with a usable id, and online.
bool branchMenuEnabled(const Json& branches, bool offline);
// The branch's "name" without surrounding blanks, "—" when absent or empty.
QString branchEntryName(const Json& branch);

// The section's name as the navigation and the stand-in screens show it.
QString sectionTitle(WorkspaceSection section, const PemuStrings& strings);

// Whether the bottom navigation's "More" cell shows as current.
bool isMoreSection(WorkspaceSection section);

}  // namespace pemu
