// The sign-in card of the login screen and how it follows the gate's inputs.
#include "features/auth/RetailLoginScreen.h"

#include "core/widgets/AccessibleControls.h"
#include "core/widgets/LanguageMenu.h"
#include "core/auth/AuthIcons.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/WidgetPalette.h"
#include "features/auth/LoginScreenParts.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <utility>

using namespace pemu;
using namespace pemu::login;

namespace {

// The name has the form #rrggbb, which a style sheet accepts; any alpha is dropped.
QString inkCss()
{
    return palette::ink().name();
}

QString mutedCss()
{
    return palette::mutedInk().name();
}

// Shared setup of the two text fields. The leading icon sits at the start of the text, so it
// changes sides with the layout direction.
QLineEdit* field(QWidget* parent, const char* name, authicons::Painter leadingIcon)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->addAction(authicons::icon(leadingIcon, palette::mutedInk(), 18), QLineEdit::LeadingPosition);
    keepAlignedToStart(edit);
    return edit;
}

}  // namespace

// Returns an empty label; applyTexts fills it in the current language.
QLabel* RetailLoginScreen::label(QWidget* parent)
{
    auto* result = plainLabel(parent, palette::sized(12, 800), inkCss());
    result->setWordWrap(false);
    return result;
}

// Builds the card from top to bottom and stores the parts that change later in members. It needs
// m_row as the parent and must run before applyInputs, which uses those members unchecked. Most
// texts stay empty here, because applyTexts sets them for the language.
QWidget* RetailLoginScreen::formCard()
{
    auto* card = new FormCard(m_row);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(26, 26, 26, 24);
    // Gaps are added one by one below, so a hidden part leaves no stray spacing behind.
    layout->setSpacing(0);

    layout->addWidget(headerRow(card));
    layout->addSpacing(24);

    m_title = plainLabel(card, palette::sized(24, 800), inkCss());
    m_title->setObjectName(QStringLiteral("title"));
    layout->addWidget(m_title);
    layout->addSpacing(4);
    m_titleLine = plainLabel(card, palette::sized(13, 400), mutedCss());
    layout->addWidget(m_titleLine);
    layout->addSpacing(22);

    m_loginLabel = label(card);
    layout->addWidget(m_loginLabel);
    layout->addSpacing(7);
    m_state.loginController = field(card, "loginField", authicons::paintPerson);
    // These hints guide an on-screen keyboard; they do not validate what is typed.
    m_state.loginController->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    layout->addWidget(m_state.loginController);
    layout->addSpacing(14);

    m_passwordLabel = label(card);
    layout->addWidget(m_passwordLabel);
    layout->addSpacing(7);
    // A buddy ties the label to its field, so assistive tools can name the field by it.
    m_loginLabel->setBuddy(m_state.loginController);
    m_state.passwordController = field(card, "passwordField", authicons::paintLock);
    m_passwordLabel->setBuddy(m_state.passwordController);
    m_state.passwordController->setPlaceholderText(QStringLiteral("••••••••"));
    // The icon is empty for now: applyPasswordVisibility sets it, together with the text, for the
    // current state.
    m_eyeAction = m_state.passwordController->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_eyeAction->setObjectName(QStringLiteral("passwordEye"));
    connect(m_eyeAction, &QAction::triggered, this, &RetailLoginScreen::toggleObscurePassword);
    // The eye is a Tab stop of its own, after the password, so the keyboard reaches it too.
    // The action is also the field's own: only the button showing it changes, or the field
    // would take the focus from Tab alone and no longer from a click.
    for (QObject* shown : m_eyeAction->associatedObjects()) {
        if (auto* eye = qobject_cast<QToolButton*>(shown))
            eye->setFocusPolicy(Qt::TabFocus);
    }
    layout->addWidget(m_state.passwordController);
    layout->addSpacing(12);

    // The login field's keyboard action moves on; the password's submits unless busy.
    connect(m_state.loginController, &QLineEdit::returnPressed, this,
            [this] { m_state.passwordController->setFocus(Qt::TabFocusReason); });
    // The password field stays enabled during an attempt, so Return has to check busy here;
    // otherwise it could start a second one.
    connect(m_state.passwordController, &QLineEdit::returnPressed, this, [this] {
        if (!m_inputs.busy)
            submit();
    });

    // The wrapper carries the 10 pixel gap under the box, so hiding it removes the message and its
    // gap together.
    m_errorArea = new QWidget(card);
    auto* errorLayout = new QVBoxLayout(m_errorArea);
    errorLayout->setContentsMargins(0, 0, 0, 10);
    m_errorBox = new QLabel(m_errorArea);
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    // Markup characters in a message are shown as they are, not interpreted.
    m_errorBox->setTextFormat(Qt::PlainText);
    m_errorBox->setWordWrap(true);
    keepAlignedToStart(m_errorBox);
    m_errorBox->setFont(palette::sized(12, 700));
    m_errorBox->setStyleSheet(QStringLiteral(
        "QLabel { color: #8E1F2A; background: #FDEEEF; border: 1px solid #E9A9B0; border-radius: 12px; "
        "padding: 9px 12px; }"));
    errorLayout->addWidget(m_errorBox);
    layout->addWidget(m_errorArea);

    m_quickUnlockChoice = new QuickUnlockChoice(card);
    // The box starts from the state's default, which is on, and each toggle writes back to the
    // state, where submit reads it.
    m_quickUnlockChoice->setChecked(m_state.enableQuickUnlock);
    connect(m_quickUnlockChoice, &QuickUnlockChoice::toggled, this,
            [this](bool checked) { m_state.enableQuickUnlock = checked; });
    layout->addWidget(m_quickUnlockChoice);
    layout->addSpacing(14);

    layout->addWidget(signInButton(card));

    // Built like the error area: the 10 pixel gap above the button disappears with it when quick
    // unlock is not offered.
    m_quickUnlockArea = new QWidget(card);
    auto* quickLayout = new QVBoxLayout(m_quickUnlockArea);
    quickLayout->setContentsMargins(0, 10, 0, 0);
    m_quickUnlockButton = new QPushButton(m_quickUnlockArea);
    m_quickUnlockButton->setObjectName(QStringLiteral("quickUnlockButton"));
    m_quickUnlockButton->setFixedHeight(46);
    m_quickUnlockButton->setIcon(authicons::icon(authicons::paintFingerprint, palette::primary(), 20));
    m_quickUnlockButton->setIconSize(QSize(20, 20));
    m_quickUnlockButton->setCursor(Qt::PointingHandCursor);
    connect(m_quickUnlockButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw. The member is read at the click, so the
        // newest inputs apply.
        if (m_inputs.onQuickUnlock)
            m_inputs.onQuickUnlock();
    });
    quickLayout->addWidget(m_quickUnlockButton);
    layout->addWidget(m_quickUnlockArea);
    layout->addSpacing(18);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    // This stretch and the one after the text centre the shield and the line as a pair.
    footer->addStretch();
    footer->addWidget(new Glyph(authicons::paintShield, 14, palette::mutedInk(), card));
    m_footer = plainLabel(card, palette::sized(11, 400), mutedCss());
    m_footer->setWordWrap(false);
    footer->addWidget(m_footer);
    footer->addStretch();
    layout->addLayout(footer);
    return card;
}

// Creates the header and stores the subtitle and the language button, which applyTexts and
// showLanguageMenu use later.
QWidget* RetailLoginScreen::headerRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new IconTile(authicons::paintMedicalServices, 46, 14, palette::primary(), Qt::transparent,
                                   Qt::white, row));

    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* product = plainLabel(row, palette::sized(17, 900), inkCss());
    product->setWordWrap(false);
    // The same in all three languages, so it is set once here and not in applyTexts.
    product->setText(QStringLiteral("PEMU"));
    // The stretches above and below keep the two lines centred beside the taller tile.
    names->addStretch();
    names->addWidget(product);
    m_subtitle = plainLabel(row, palette::sized(11, 400), mutedCss());
    names->addWidget(m_subtitle);
    names->addStretch();
    // The names take all spare width, which pushes the language button to the far end of the row.
    // showLanguageMenu relies on that place when it aligns the menu.
    layout->addLayout(names, 1);

    m_languageButton = new QToolButton(row);
    m_languageButton->setObjectName(QStringLiteral("languageButton"));
    markOpensMenu(m_languageButton);
    m_languageButton->setFixedSize(42, 42);
    m_languageButton->setIcon(authicons::icon(authicons::paintLanguage, palette::primary(), 20));
    m_languageButton->setIconSize(QSize(20, 20));
    m_languageButton->setCursor(Qt::PointingHandCursor);
    // The style sheet takes over the drawing of the border, so keyboard focus is shown by a
    // thicker border in the primary colour.
    m_languageButton->setStyleSheet(QStringLiteral(
        "QToolButton { background: #FFFFFF; border: 1px solid %1; border-radius: 12px; }"
        "QToolButton:hover { background: #EEF3FA; }"
        "QToolButton:focus { border: 2px solid %2; }")
                                        .arg(palette::outline().name(), palette::primary().name()));
    connect(m_languageButton, &QToolButton::clicked, this, &RetailLoginScreen::showLanguageMenu);
    layout->addWidget(m_languageButton, 0, Qt::AlignVCenter);
    return row;
}

// The button has no text of its own. Its label, arrow and spinner are children in a layout inside
// it, so applyInputs can swap the first two for the spinner without replacing the button.
QWidget* RetailLoginScreen::signInButton(QWidget* parent)
{
    m_signInButton = new QPushButton(parent);
    m_signInButton->setObjectName(QStringLiteral("signInButton"));
    m_signInButton->setProperty("buttonStyle", "filled");
    m_signInButton->setFixedHeight(50);
    m_signInButton->setCursor(Qt::PointingHandCursor);
    // While busy the button keeps a primary tone, so its white spinner stays visible.
    m_signInButton->setStyleSheet(QStringLiteral("QPushButton:disabled { background-color: rgba(0, 74, 173, 150); }"));
    auto* content = new QHBoxLayout(m_signInButton);
    content->setContentsMargins(16, 0, 16, 0);
    content->setSpacing(8);
    content->addStretch();
    m_signInText = plainLabel(m_signInButton, palette::sized(13, 800), QStringLiteral("#FFFFFF"));
    m_signInText->setWordWrap(false);
    // Mouse events over the text go to the button, so the whole surface reacts as one.
    m_signInText->setAttribute(Qt::WA_TransparentForMouseEvents);
    content->addWidget(m_signInText);
    m_signInArrow = new Glyph(authicons::paintArrowForward, 18, Qt::white, m_signInButton, authicons::paintArrowBack);
    content->addWidget(m_signInArrow);
    m_signInSpinner = new CircularSpinner(21, m_signInButton);
    m_signInSpinner->setObjectName(QStringLiteral("signInSpinner"));
    m_signInSpinner->setStrokeWidth(2);
    m_signInSpinner->setColor(Qt::white);
    // Hidden until applyInputs sees a busy state.
    m_signInSpinner->hide();
    content->addWidget(m_signInSpinner);
    content->addStretch();
    connect(m_signInButton, &QPushButton::clicked, this, [this] {
        // The same condition as for Return in the password field. The button is also disabled
        // while busy.
        if (!m_inputs.busy)
            submit();
    });
    return m_signInButton;
}

// Brings the widgets in line with m_inputs. It sets each state outright, not as a change from the
// last one, so it can be repeated at will; the constructor, setInputs and applyLanguage all end up
// here.
void RetailLoginScreen::applyInputs()
{
    applyTexts();
    m_brandPanel->setLanguage(m_inputs.language);

    // Presence decides, not content: an error holding an empty text still shows the box. Without
    // an error the old message is cleared as well as hidden.
    m_errorArea->setVisible(m_inputs.error.has_value());
    m_errorBox->setText(m_inputs.error.value_or(QString()));

    const bool busy = m_inputs.busy;
    // Only the choice and the buttons are disabled while busy; the two text fields stay editable.
    m_quickUnlockChoice->setEnabled(!busy);
    m_signInButton->setEnabled(!busy);
    m_signInText->setVisible(!busy);
    m_signInArrow->setVisible(!busy);
    m_signInSpinner->setVisible(busy);
    // Being busy disables the quick unlock button but does not hide it, so the card keeps its
    // height during an attempt.
    m_quickUnlockArea->setVisible(m_inputs.canQuickUnlock);
    m_quickUnlockButton->setEnabled(!busy);
}

// Sets the texts that depend on the language. Each t() call takes Arabic, English and Kurdish in
// that order; swapped arguments would compile and show the wrong language. Only placeholders of
// the fields change, so typed text survives a language switch.
void RetailLoginScreen::applyTexts()
{
    m_subtitle->setText(t("إدارة الصيدلية والتجزئة", "Pharmacy & Retail", "بەڕێوەبردنی دەرمانخانە"));
    m_title->setText(t("أهلاً بعودتك", "Welcome back", "بەخێربێیتەوە"));
    m_titleLine->setText(t("سجّل الدخول إلى مساحة عملك.", "Sign in to your workspace.",
                           "بچۆ ژوورەوە بۆ شوێنی کارەکەت."));
    m_loginLabel->setText(t("رقم الهاتف أو البريد الإلكتروني", "Phone number or email", "ژمارەی تەلەفۆن یان ئیمەیڵ"));
    m_state.loginController->setPlaceholderText(t("اكتب رقمك أو بريدك", "Phone or email", "ژمارە یان ئیمەیڵ"));
    m_passwordLabel->setText(t("كلمة المرور", "Password", "وشەی نهێنی"));
    // The icon-only language button is read by the language it shows, as in the top bar.
    m_languageButton->setToolTip(pemu::ownName(m_inputs.language));
    m_quickUnlockChoice->setTexts(t("تفعيل الدخول السريع بالبصمة أو قفل الجهاز",
                                    "Enable fingerprint or device-lock sign-in",
                                    "چوونەژوورەوە بە پەنجەمۆر یان قوفڵی ئامێر چالاک بکە"),
                                  t("يبقى خياراً اختيارياً لهذا الجهاز.", "Optional on this device.",
                                    "لەسەر ئەم ئامێرە هەڵبژاردەییە."));
    m_signInText->setText(t("تسجيل الدخول", "Sign in", "چوونەژوورەوە"));
    // The visible text belongs to a child label, so the button needs a name for screen readers. It
    // is copied from the label and must therefore follow the line above.
    m_signInButton->setAccessibleName(m_signInText->text());
    m_quickUnlockButton->setText(t("فتح سريع", "Quick unlock", "کردنەوەی خێرا"));
    m_footer->setText(t("اتصال آمن • لا نحفظ كلمة المرور", "Secure connection • password is not saved",
                        "پەیوەندی پارێزراو • وشەی نهێنی هەڵناگیرێت"));
    // The eye's text depends on the language too, so it is renewed here and not only on a toggle.
    applyPasswordVisibility();
}

// Applies the stored choice to the field and its eye. The echo mode changes only how the text is
// drawn, not the text itself.
void RetailLoginScreen::applyPasswordVisibility()
{
    const bool hidden = m_state.obscurePassword;
    QLineEdit* password = m_state.passwordController;
    password->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // Must follow setEchoMode, which adjusts these hints itself. A password in plain view drops
    // only the hidden-text hint: it remains sensitive and out of word prediction.
    password->setInputMethodHints(hidden ? Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                         : Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // The open eye offers to show the hidden password; the crossed eye to hide it again.
    m_eyeAction->setIcon(authicons::icon(hidden ? authicons::paintEye : authicons::paintEyeCrossed,
                                         palette::mutedInk(), 18));
    // Names what a click will do, not the present state: a hidden password gives "Show password".
    // The action's tooltip falls back to this text.
    m_eyeAction->setText(hidden ? t("إظهار كلمة المرور", "Show password", "پیشاندانی وشەی نهێنی")
                                : t("إخفاء كلمة المرور", "Hide password", "شاردنەوەی وشەی نهێنی"));
}

// Flips the state first, because applyPasswordVisibility reads it.
void RetailLoginScreen::toggleObscurePassword()
{
    m_state.obscurePassword = !m_state.obscurePassword;
    applyPasswordVisibility();
}

void RetailLoginScreen::showLanguageMenu()
{
    // The QPointer becomes null once a menu is destroyed, so only one that still exists is
    // discarded. deleteLater waits for the event loop, in case that menu is still handling an
    // event.
    if (m_languageMenu)
        m_languageMenu->deleteLater();
    // Reads the callback when chosen: new inputs may have replaced it since the menu opened.
    QMenu* menu = pemu::makeLanguageMenu(m_languageButton, m_inputs.language, [this](PemuLanguage language) {
        if (m_inputs.onLanguageChanged)
            m_inputs.onLanguageChanged(language);
    });
    m_languageMenu = menu;
    // The button ends the header row, so the menu must open inwards: its right edge meets the
    // button's right edge in a left-to-right layout, and the left edges meet in a right-to-left
    // one. The extra 6 pixels leave a gap below the button.
    const QPoint below = isRightToLeft() ? m_languageButton->rect().bottomLeft() : m_languageButton->rect().bottomRight();
    QPoint at = m_languageButton->mapToGlobal(below + QPoint(0, 6));
    // The menu has not been shown yet, so its size hint stands in for its width. With the button's
    // right edge at 900 and a menu 180 wide, it opens at 720.
    if (!isRightToLeft())
        at.rx() -= menu->sizeHint().width();
    // Returns at once, unlike exec(); the choice arrives later through the callback given above.
    menu->popup(at);
}
