#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/localization/PemuStrings.h"
#include "core/util/Json.h"
#include "core/widgets/BottomSheet.h"
#include "features/workspace/WorkspaceParts.h"
#include "features/workspace/WorkspaceRules.h"

#include <QCoroTask>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace pemu {
class ElidedTextLabel;
}

namespace pemu::workspace {

using SwitchBranch = std::function<QCoro::Task<std::optional<QString>>(long long branchId)>;

// Opens a menu just below its anchor, lined up with the anchor's start edge in the menu's own
// direction.
void popUnder(QMenu* menu, QWidget* anchor);

// A question in a card in the middle of the window: title, question, what is not saved on the
// device yet (when given), "Cancel" and a tonal confirm button. Its parts are named after
// `name` ("<name>Dialog", "<name>Title", "<name>Text", "<name>Unsaved", "<name>Cancel",
// "<name>Confirm"); it resolves with true when confirmed.
struct ConfirmationTexts {
    QString name;
    QString title;
    QString question;
    QString unsaved;
    QString cancel;
    QString confirm;
};
BottomSheet* makeConfirmation(QWidget* anchor, const ConfirmationTexts& texts);

// How many sales and drafts are not saved on the device yet and that they are kept; empty when
// everything is saved.
QString unsavedWorkText(const PemuStrings& strings);

// The local-first status: a rounded pale teal pill with a dot and its text.
class StatusPill : public QWidget {
    Q_OBJECT
public:
    explicit StatusPill(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    QString m_text;
};

// The branch chip and its menu: lists every branch of the session and asks the gate to switch
// to the chosen one; the gate's message, if any, shows in a snack bar.
class BranchMenu : public PaintedButton {
    Q_OBJECT
public:
    struct Inputs {
        bool compact = false;
        bool showLabel = true;
        QString branchName;
        Json branches = Json::array();
        qint64 activeBranchId = 0;
        SwitchBranch onSwitchBranch;
        bool offline = false;
        PemuStrings strings{PemuLanguage::arabic};
    };

    explicit BranchMenu(QWidget* parent = nullptr);
    ~BranchMenu() override;

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }

    // The menu while it is open.
    QMenu* menu() const { return m_menu; }
    void openMenu();
    // Chooses the entry at `index` of the branches, as the menu does. While sales or drafts are
    // not saved on the device it asks first.
    QCoro::Task<void> choose(int index);
    // The question before a switch while it is open.
    BottomSheet* switchQuestion() const { return m_question; }

private:
    Inputs m_inputs;
    QPointer<QMenu> m_menu;
    QPointer<BottomSheet> m_question;
};

// What the workspace hands the bar on each of its changes.
struct TopBarInputs {
    bool compact = false;
    bool showBrand = true;
    bool showBack = false;
    std::function<void()> onBack;
    PemuLanguage language = PemuLanguage::arabic;
    std::function<void(PemuLanguage)> onLanguageChanged;
    QString userName;
    QString branchName;
    Json branches = Json::array();
    qint64 activeBranchId = 0;
    SwitchBranch onSwitchBranch;
    bool offline = false;
    std::function<QCoro::Task<void>()> onLogout;
    PemuStrings strings{PemuLanguage::arabic};
};

// The bar above every section: back, brand or "Workspace", the full web system, the local-first
// pill, the branch menu, the language menu and the user with sign-out. It keeps no state of
// its own; its width decides which labels it shows.
class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(QWidget* parent = nullptr);
    ~TopBar() override;

    void setInputs(TopBarInputs inputs);
    const TopBarInputs& inputs() const { return m_inputs; }
    TopBarLayout barLayout() const { return m_layout; }
    // How far the bar gave way at its present width.
    TopBarGiveWay giveWay() const { return m_giveWay; }

    // The parts, for the workspace's checks.
    PaintedButton* backButton() const { return m_back; }
    BrandTile* brandTile() const { return m_brand; }
    ElidedTextLabel* titleLabel() const { return m_title; }
    QWidget* workspaceLabel() const { return m_workspaceLabel; }
    PaintedButton* webButton() const { return m_web; }
    StatusPill* statusPill() const { return m_pill; }
    BranchMenu* branchMenu() const { return m_branchMenu; }
    PaintedButton* languageButton() const { return m_language; }
    PaintedButton* avatar() const { return m_avatar; }
    PaintedButton* logoutButton() const { return m_logout; }
    // The language or user menu while it is open.
    QMenu* openMenu() const { return m_menu; }
    // The sign-out confirmation while it is open.
    BottomSheet* logoutDialog() const { return m_logoutDialog; }

    // Asks whether to sign out; only a confirmed answer calls onLogout (not awaited).
    QCoro::Task<void> confirmLogout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyInputs();
    void applyWidth();
    void applyGiveWay();
    TopBarWidths partWidths() const;
    void showLanguageMenu();
    void showUserMenu();

    TopBarInputs m_inputs;
    TopBarLayout m_layout;
    TopBarGiveWay m_giveWay;

    QHBoxLayout* m_row = nullptr;
    PaintedButton* m_back = nullptr;
    BrandTile* m_brand = nullptr;
    QWidget* m_titleGap = nullptr;
    ElidedTextLabel* m_title = nullptr;
    QWidget* m_workspaceLabel = nullptr;
    GlyphView* m_workspaceGlyph = nullptr;
    ElidedTextLabel* m_workspaceText = nullptr;
    PaintedButton* m_web = nullptr;
    StatusPill* m_pill = nullptr;
    QWidget* m_pillGap = nullptr;
    BranchMenu* m_branchMenu = nullptr;
    QWidget* m_branchGap = nullptr;
    PaintedButton* m_language = nullptr;
    QWidget* m_userGap = nullptr;
    PaintedButton* m_avatar = nullptr;
    PaintedButton* m_logout = nullptr;
    QPointer<QMenu> m_menu;
    QPointer<BottomSheet> m_logoutDialog;
};

}  // namespace pemu::workspace
