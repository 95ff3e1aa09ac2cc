#pragma once

#include "core/localization/LanguageAware.h"
#include "core/localization/PemuLanguage.h"

#include <QCoroTask>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace pemu {
class CircularSpinner;
namespace login {
class BrandPanel;
class Glow;
class QuickUnlockChoice;
}  // namespace login
}  // namespace pemu

// What the sign-in gate gives the login screen, in the order the gate hands them over.
struct LoginScreenInputs {
    PemuLanguage language = PemuLanguage::arabic;
    std::function<void(PemuLanguage)> onLanguageChanged;
    // Completes when the attempt has ended.
    std::function<QCoro::Task<void>(QString login, QString password, bool enableQuickUnlock)> onLogin;
    std::function<void()> onQuickUnlock;
    bool canQuickUnlock = false;
    std::optional<QString> error;
    bool busy = false;
};

// The signed-out face of the application. It owns only what the user types (login, password,
// the quick-unlock choice, whether the password is shown); new inputs from the gate change what
// is shown and never touch those. Every action goes back to the gate through the callbacks.
class RetailLoginScreen : public QWidget, public pemu::LanguageAware {
    Q_OBJECT

public:
    // Below this window width the page is compact (smaller padding and glows).
    static constexpr int compactBelow = 680;
    // Above this width the brand panel stands beside the form card.
    static constexpr int wideAbove = 900;
    static constexpr int wideRowMaxWidth = 1030;
    static constexpr int wideCardWidth = 438;
    static constexpr int wideGap = 22;
    static constexpr int narrowCardMaxWidth = 520;

    explicit RetailLoginScreen(LoginScreenInputs inputs, QWidget* parent = nullptr);

    void setInputs(LoginScreenInputs inputs);
    const LoginScreenInputs& inputs() const { return m_inputs; }
    void applyLanguage(PemuLanguage language) override;

    bool isCompact() const { return m_compact; }
    bool isWide() const { return m_wide; }
    bool enableQuickUnlock() const { return m_state.enableQuickUnlock; }
    bool obscurePassword() const { return m_state.obscurePassword; }
    QMargins pagePadding() const;
    QWidget* formCardWidget() const;
    QWidget* brandPanelWidget() const;
    qreal topGlowDiameter() const;
    qreal bottomGlowDiameter() const;
    // The language menu while it is open.
    QMenu* languageMenu() const { return m_languageMenu; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RetailLoginScreenState {
        QLineEdit* loginController = nullptr;
        QLineEdit* passwordController = nullptr;
        bool enableQuickUnlock = true;
        bool obscurePassword = true;
    };

    QString t(const char* ar, const char* en, const char* ku) const { return pemu::t(m_inputs.language, ar, en, ku); }

    QWidget* formCard();
    // The small bold label above a field.
    QLabel* label(QWidget* parent);
    QWidget* headerRow(QWidget* parent);
    QWidget* signInButton(QWidget* parent);
    QCoro::Task<void> submit();

    void showLanguageMenu();
    void toggleObscurePassword();
    void applyInputs();
    void applyTexts();
    void applyPasswordVisibility();
    void applyLayout();

    LoginScreenInputs m_inputs;
    RetailLoginScreenState m_state;
    bool m_compact = false;
    bool m_wide = false;

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_pageLayout = nullptr;
    QWidget* m_row = nullptr;
    pemu::login::BrandPanel* m_brandPanel = nullptr;
    QWidget* m_card = nullptr;
    pemu::login::Glow* m_topGlow = nullptr;
    pemu::login::Glow* m_bottomGlow = nullptr;

    QLabel* m_subtitle = nullptr;
    QToolButton* m_languageButton = nullptr;
    QPointer<QMenu> m_languageMenu;
    QLabel* m_title = nullptr;
    QLabel* m_titleLine = nullptr;
    QLabel* m_loginLabel = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QAction* m_eyeAction = nullptr;
    QWidget* m_errorArea = nullptr;
    QLabel* m_errorBox = nullptr;
    pemu::login::QuickUnlockChoice* m_quickUnlockChoice = nullptr;
    QPushButton* m_signInButton = nullptr;
    QLabel* m_signInText = nullptr;
    QWidget* m_signInArrow = nullptr;
    pemu::CircularSpinner* m_signInSpinner = nullptr;
    QWidget* m_quickUnlockArea = nullptr;
    QPushButton* m_quickUnlockButton = nullptr;
    QLabel* m_footer = nullptr;
};
