// The gate's operations: restore, sign-in, quick unlock, branch choice and switch, sign-out.
//
// Each holds a guarded pointer to the gate and, after every wait, stops without touching
// anything when the gate is gone; it also holds the API client, which may still be at work. Tasks are awaited as named variables: GCC 12 destroys
// temporaries of a co_await expression twice.
#include "core/auth/BranchChooser.h"
#include "core/auth/RetailAuthGate.h"
#include "core/platform/PlatformServices.h"
#include "core/session/ProtectedStore.h"
#include "core/util/DeviceFiles.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/SnackBar.h"

#include "core/localization/PemuStrings.h"
#include "core/theme/PemuTheme.h"

#include <QtDebug>

#include <algorithm>

namespace {

// The password check of Linux draws its own prompt: in the interface language and direction.
pemu::VerificationPrompt verificationPrompt(PemuLanguage language, QString reason)
{
    // Texts and colour are settled here, so the prompt keeps the language that was current when it
    // was requested.
    const PemuStrings s(language);
    pemu::VerificationPrompt prompt;
    prompt.reason = std::move(reason);
    prompt.title = s.passwordPromptTitle();
    prompt.passwordFor = s.passwordPromptUser();
    prompt.wrongPassword = s.passwordPromptWrong();
    prompt.confirm = s.passwordPromptUnlock();
    prompt.cancel = s.cancel();
    prompt.direction = pemu::textDirection(language);
    prompt.errorColour = QColor::fromRgba(PemuTheme::error);
    return prompt;
}

}  // namespace

// Gives true for a successful verification and false for everything else: no service, no support,
// a refusal, an exception, or a gate that went away during the support check. False therefore does
// not tell whether the gate still exists, and callers must test their own guarded pointer before
// they touch m_state.
QCoro::Task<bool> RetailAuthGate::authenticate()
{
    const QPointer<RetailAuthGate> self(this);
    pemu::LocalUserVerification* service = m_state.localAuth;
    if (!service)
        co_return false;
    bool verified = false;
    try {
        auto supported = service->isSupported();
        const bool isSupported = co_await supported;
        // The guard is needed because m_language and t() read from the gate. After the second wait
        // just local variables are used, so no further check follows.
        if (isSupported && self) {
            auto verify = service->verifyWithPrompt(verificationPrompt(
                m_language,
                t("تحقق من هويتك لفتح PEMU", "Verify your identity to open PEMU", "ناسنامەکەت بپشکنە بۆ کردنەوەی PEMU")));
            const pemu::VerificationOutcome outcome = co_await verify;
            verified = outcome == pemu::VerificationOutcome::Success;
        }
    } catch (...) {
        // Every problem of the service counts as a refusal.
        verified = false;
    }
    co_return verified;
}

// Makes a session the current one. It takes the session by value so that the coroutine owns its
// copy across the wait, even when the caller passes a temporary. It leaves m_state.busy alone;
// callers that set it clear it themselves and update the view again.
QCoro::Task<void> RetailAuthGate::activate(RetailSession session)
{
    const QPointer<RetailAuthGate> self(this);
    const std::shared_ptr<RetailApi> api = m_state.api;
    // The last online time counts contacts with the server: a session opened without one is
    // stored but does not renew it.
    auto save = api->saveSession(session, !session.offline());
    // Saving comes before any change of m_state: if it throws, the gate still shows what it showed
    // before and the caller's handler decides what to tell the user.
    co_await save;
    if (!self)
        co_return;
    m_state.session = session;
    m_state.savedSession = session;
    m_state.loading = false;
    m_state.error.reset();
    updateView();
}

// Runs once at start and leaves the loading page on each path on which the gate survives. The
// workspace opens after a successful refresh, or offline after a verified quick unlock. Otherwise
// the login screen appears, without a message when nothing was saved or the verification was
// refused, and with one when something failed.
QCoro::Task<void> RetailAuthGate::restore()
{
    const QPointer<RetailAuthGate> self(this);
    const std::shared_ptr<RetailApi> api = m_state.api;
    try {
        auto read = api->readSavedSession();
        const std::optional<RetailSession> saved = co_await read;
        if (!self)
            co_return;
        // Set before the verification, because loginInputs() offers quick unlock again only when a
        // saved session is known.
        m_state.savedSession = saved;
        auto flag = api->quickUnlockEnabled();
        const bool quickUnlockOn = co_await flag;
        if (!self)
            co_return;
        m_state.quickUnlockOn = quickUnlockOn;
        if (!saved) {
            m_state.loading = false;
            updateView();
            co_return;
        }

        // Stays false when quick unlock is off. The refresh is tried all the same, but opening
        // offline further down is then ruled out.
        bool verified = false;
        if (quickUnlockOn) {
            auto check = authenticate();
            verified = co_await check;
            if (!self)
                co_return;
            if (!verified) {
                // The login screen offers quick unlock again.
                m_state.loading = false;
                updateView();
                co_return;
            }
        }

        // The exception is carried out of the handler because C++ does not allow co_await inside a
        // catch block, and the steps below have to wait.
        std::optional<RetailApiException> failure;
        try {
            auto refresh = api->refresh(*saved);
            const RetailSession refreshed = co_await refresh;
            if (!self)
                co_return;
            auto show = activate(refreshed);
            co_await show;
        } catch (const RetailApiException& error) {
            failure = error;
        }
        // No failure means that activate() has already shown the workspace.
        if (!failure || !self)
            co_return;

        // The server rejected the session, so it is removed from the store and from m_state, and
        // the login screen cannot offer to unlock it. With another status, such as 500, the saved
        // session is kept and just the message is shown.
        if (failure->statusCode() == 401) {
            auto clear = api->clearLocalSession();
            co_await clear;
            if (!self)
                co_return;
            // Reached only after the store was cleared; if clearing throws, the outer handler ends
            // the loading page instead.
            m_state.savedSession.reset();
        } else if (!failure->statusCode() && verified) {
            // A failure without a status code is the case in which offline use is considered, and
            // it also takes a verification made during this start.
            auto offline = api->canOpenOffline();
            const bool canOpenOffline = co_await offline;
            if (!self)
                co_return;
            if (canOpenOffline) {
                // Nothing is saved, so the last online time stays as it was.
                m_state.session = saved->asOffline();
                // The saved copy stays in its original form, while the running session is the
                // offline one.
                m_state.savedSession = saved;
                m_state.loading = false;
                updateView();
                co_return;
            }
        }
        m_state.loading = false;
        m_state.error = failure->message();
        updateView();
    } catch (...) {
        if (!self)
            co_return;
        m_state.loading = false;
        m_state.error = t("تعذر استعادة الجلسة المحفوظة.", "Could not restore the saved session.",
                          "نەتوانرا دانیشتنەکە بگەڕێندرێتەوە.");
        updateView();
    }
}

namespace {

// The reason stays in the log; the user is told which part of the device failed.
void deviceStoreFailure(const std::exception& error)
{
    qWarning("sign-in: the protected store of this device failed: %s", error.what());
}

}  // namespace

// Signs in on the server, lets the user pick a branch when there are at least two, settles quick
// unlock and then activates the session. The handlers only record what went wrong; cleanup waits
// for the server and so has to follow after the try block, where co_await is allowed. A cancelled
// branch choice is no failure and returns to the login screen without a message.
QCoro::Task<void> RetailAuthGate::login(QString loginText, QString password, bool enableQuickUnlock)
{
    const QPointer<RetailAuthGate> self(this);
    const std::shared_ptr<RetailApi> api = m_state.api;
    m_state.busy = true;
    m_state.error.reset();
    updateView();

    // While this holds a token, a failure further down still has to sign that session out.
    std::optional<QString> storedToken;  // the new server session, once it is in the store
    std::optional<QString> serverFailure;
    bool otherFailure = false;
    bool deviceStoreFailed = false;  // the session could not be kept on the device, not a network fault
    bool quickUnlockRefused = false;
    try {
        auto call = api->login(loginText, password);
        RetailSession session = co_await call;
        if (!self)
            co_return;
        storedToken = session.accessToken();

        // With no branch or a single one there is nothing to choose, and the session is used as
        // the server returned it.
        if (session.branches().size() >= 2) {
            auto choose = chooseBranch(session);
            const std::optional<long long> chosen = co_await choose;
            if (!self)
                co_return;
            if (!chosen) {
                // Emptied before the sign-out, so that an exception from that call does not lead
                // to a second sign-out in the cleanup below.
                storedToken.reset();
                auto signOut = api->logout(session.accessToken());
                co_await signOut;
                if (!self)
                    co_return;
                m_state.busy = false;
                updateView();
                co_return;
            }
            session = session.withBranch(*chosen);
            // The server must accept the branch before the session is stored with it; a refusal
            // throws and ends in the cleanup.
            auto verify = api->verifyBranch(session);
            co_await verify;
            if (!self)
                co_return;
            // The chosen branch is stored before the identity prompt, which may stay open for a
            // while. activate() saves the session again at the end.
            auto save = api->saveSession(session);
            co_await save;
            if (!self)
                co_return;
        }

        bool quickUnlock = false;
        if (enableQuickUnlock) {
            auto check = authenticate();
            quickUnlock = co_await check;
            if (!self)
                co_return;
            quickUnlockRefused = !quickUnlock;
        }
        // Written even when quick unlock was not requested: the value is then false and replaces a
        // flag left by an earlier sign-in on this device.
        auto storeFlag = api->setQuickUnlock(quickUnlock);
        co_await storeFlag;
        if (!self)
            co_return;
        m_state.quickUnlockOn = quickUnlock;

        // Last step of the sequence, so the workspace does not appear until the branch and the
        // quick unlock flag are settled.
        auto show = activate(session);
        co_await show;
        if (!self)
            co_return;
    } catch (const RetailApiException& error) {
        serverFailure = error.message();
    } catch (const pemu::DataProtectionError& error) {
        // The three device errors are handled alike: the details go to the log and the flag
        // selects the message about the protected store. Without it the user would be told to
        // check the connection.
        deviceStoreFailure(error);
        otherFailure = deviceStoreFailed = true;
    } catch (const ProtectedStoreFormatError& error) {
        deviceStoreFailure(error);
        otherFailure = deviceStoreFailed = true;
    } catch (const pemu::DeviceFileError& error) {
        deviceStoreFailure(error);
        otherFailure = deviceStoreFailed = true;
    } catch (...) {
        otherFailure = true;
    }
    if (!self)
        co_return;

    if (serverFailure || otherFailure) {
        // A sign-in that cannot be completed leaves no session behind, here or on the server.
        if (storedToken) {
            // Awaited before the error is set and busy is cleared, so the login screen stays busy
            // until the server session has been dealt with.
            auto drop = dropStoredSignIn(*storedToken);
            co_await drop;
            if (!self)
                co_return;
        }
        if (deviceStoreFailed) {
            m_state.error = t("تعذر حفظ تسجيل الدخول في المخزن المحمي على هذا الجهاز. حاول مجدداً.",
                              "The sign-in could not be kept in this device's protected store. Try again.",
                              "چوونەژوورەوە لە کۆگای پارێزراوی ئەم ئامێرەدا نەپارێزرا؛ دووبارە هەوڵ بدەوە.");
        } else {
            // The server's own message is preferred; the general text covers exceptions of other
            // types.
            m_state.error = serverFailure ? *serverFailure
                                          : t("تعذر إكمال تسجيل الدخول. تحقق من الاتصال وحاول مجدداً.",
                                              "Sign-in failed. Check your connection and try again.",
                                              "چوونەژوورەوە تەواو نەبوو؛ پەیوەندی بپشکنە و دووبارە هەوڵ بدەوە.");
        }
    }
    m_state.busy = false;
    updateView();
    // Only a completed sign-in gets this note, since it is shown on the workspace that activate()
    // has just created.
    if (quickUnlockRefused && !serverFailure && !otherFailure)
        showQuickUnlockNotEnabled();
}

QCoro::Task<void> RetailAuthGate::dropStoredSignIn(QString token)
{
    // Nothing but this client and the token is used after the wait, so no guard for the gate is
    // needed here. login() makes that check when it continues.
    const std::shared_ptr<RetailApi> api = m_state.api;
    try {
        auto signOut = api->logout(token);
        co_await signOut;
    } catch (...) {
        // The error of the sign-in is what the user needs to see.
    }
}

void RetailAuthGate::showQuickUnlockNotEnabled()
{
    pemu::SnackBar::show(m_workspaceWidget.data(),
                         t("تم الدخول. لم يُفعّل الفتح السريع على هذا الجهاز.",
                           "Signed in. Quick unlock was not enabled on this device.",
                           "چوونەژوورەوە سەرکەوتوو بوو؛ کردنەوەی خێرا چالاک نەکرا."));
}

// Opens the sheet and waits until it closes; the result is the branch id, or empty when the sheet
// was closed without a choice. The gate is not touched after the wait, so checking that it still
// exists is left to login().
QCoro::Task<std::optional<long long>> RetailAuthGate::chooseBranch(RetailSession session)
{
    auto* sheet = new pemu::BottomSheet(this);
    sheet->setObjectName(QStringLiteral("branchChooserSheet"));
    sheet->setLayoutDirection(pemu::textDirection(m_language));
    // The card paints its own background and shadow, and a panel behind it would show around its
    // rounded corners.
    sheet->setTransparentPanel(true);
    sheet->setMaximumHeightFraction(1);
    auto* card = new pemu::BranchChooserCard(t("اختر الفرع", "Choose a branch", "لق هەڵبژێرە"), session.branches());
    // The id travels through the sheet's result as a QVariant and is turned back into a number
    // below.
    connect(card, &pemu::BranchChooserCard::chosen, sheet,
            [sheet](long long branchId) { sheet->done(QVariant::fromValue(branchId)); });
    sheet->setContent(card);
    // A guarded pointer, so branchChooser() gives null again once the sheet is deleted.
    m_branchChooser = sheet;
    sheet->open();

    auto result = sheet->result();
    const std::optional<QVariant> chosen = co_await result;
    if (!chosen)
        co_return std::nullopt;
    co_return chosen->toLongLong();
}

// Serves the unlock request of the login screen. Unlike restore() it marks the gate as busy
// instead of loading, so the login screen stays in place during the attempt. A refused
// verification, a disabled flag or a lacking session ends it without an error message.
QCoro::Task<void> RetailAuthGate::quickUnlock()
{
    const QPointer<RetailAuthGate> self(this);
    const std::shared_ptr<RetailApi> api = m_state.api;
    m_state.busy = true;
    m_state.error.reset();
    updateView();
    try {
        // The flag is read again from the client instead of relying on m_state.quickUnlockOn.
        auto flag = api->quickUnlockEnabled();
        const bool enabled = co_await flag;
        if (!self)
            co_return;
        // The copy in memory is preferred, and the store is read only when there is none.
        std::optional<RetailSession> session = m_state.savedSession;
        if (enabled && !session) {
            auto read = api->readSavedSession();
            session = co_await read;
            if (!self)
                co_return;
        }
        bool verified = false;
        if (enabled && session) {
            auto check = authenticate();
            verified = co_await check;
            if (!self)
                co_return;
        }

        // Remains empty when verification did not succeed, so the offline branch below can be
        // reached only after a successful one.
        std::optional<RetailApiException> failure;
        if (verified) {
            try {
                auto refresh = api->refresh(*session);
                const RetailSession refreshed = co_await refresh;
                if (!self)
                    co_return;
                auto show = activate(refreshed);
                co_await show;
            } catch (const RetailApiException& error) {
                failure = error;
            }
            if (!self)
                co_return;
        }
        bool openedOffline = false;
        if (failure && !failure->statusCode()) {
            auto offline = api->canOpenOffline();
            const bool canOpenOffline = co_await offline;
            if (!self)
                co_return;
            if (canOpenOffline) {
                // Goes through activate(), which stores the offline session without renewing the
                // last online time, as offline() is true for it.
                auto show = activate(session->asOffline());
                co_await show;
                if (!self)
                    co_return;
                openedOffline = true;
            }
        }
        // An offline opening makes the failed refresh irrelevant, so its message must not be kept.
        if (failure && !openedOffline) {
            if (failure->statusCode() == 401) {
                auto clear = api->clearLocalSession();
                co_await clear;
                if (!self)
                    co_return;
            }
            m_state.error = failure->message();
        }
    } catch (...) {
        // An unexpected failure ends the attempt without a message.
    }
    if (!self)
        co_return;
    m_state.busy = false;
    updateView();
}

// Returns the message for the caller to show, or empty when there is nothing to say: the switch
// succeeded, the branch is already active, or the session or the gate ended meanwhile. The checks
// up to the busy test return without changing any state or asking the server.
QCoro::Task<std::optional<QString>> RetailAuthGate::switchBranch(long long branchId)
{
    const QPointer<RetailAuthGate> self(this);
    const std::shared_ptr<RetailApi> api = m_state.api;
    if (!m_state.session)
        co_return t("انتهت الجلسة. سجّل الدخول مجدداً.", "Your session has ended. Please sign in again.",
                    "دانیشتنەکەت کۆتایی هات؛ تکایە دووبارە بچۆ ژوورەوە.");
    // A copy, because m_state.session can be replaced or cleared during the waits below.
    const RetailSession current = *m_state.session;
    if (current.offline())
        co_return t("تبديل الفرع يحتاج اتصالاً بالإنترنت.", "Switching branches requires an internet connection.",
                    "گۆڕینی لق پێویستی بە پەیوەندی ئینتەرنێت هەیە.");
    if (branchId == current.activeBranchId())
        co_return std::nullopt;
    const auto& branches = current.branches();
    const bool listed = std::any_of(branches.begin(), branches.end(), [branchId](const SessionBranch& branch) {
        // An empty optional is unequal to any number, so a branch without a usable id cannot
        // match.
        return RetailSession::branchIdOf(branch) == branchId;
    });
    if (!listed)
        co_return t("هذا الفرع غير متاح لحسابك.", "This branch is not available to your account.",
                    "ئەم لقە بۆ هەژمارەکەت بەردەست نییە.");
    // One operation at a time: a second one would clear the busy mark while the first is still
    // waiting.
    if (m_state.busy)
        co_return t("انتظر حتى يكتمل الطلب الحالي.", "Please wait for the current request to finish.",
                    "تکایە چاوەڕێ بکە تا داواکارییەکە تەواو دەبێت.");

    m_state.busy = true;
    updateView();
    // A sign-out during the check ends this session for good: it must not come back, and
    // nobody is left to read a message about it.
    const auto sessionEnded = [this, &current] {
        // The access token tells whether the gate still holds the same sign-in, so a different
        // session counts as ended too. It reads the gate and may be called only after self was
        // checked.
        return !m_state.session || m_state.session->accessToken() != current.accessToken();
    };
    std::optional<QString> message;
    bool otherFailure = false;
    try {
        const RetailSession next = current.withBranch(branchId);
        auto verify = api->verifyBranch(next);
        co_await verify;
        if (!self)
            co_return std::nullopt;
        // A sign-out may have happened while the server checked the branch; the accepted branch is
        // then dropped and nothing is stored.
        if (!sessionEnded()) {
            auto show = activate(next);
            co_await show;
        }
    } catch (const RetailApiException& error) {
        message = error.message();
    } catch (...) {
        otherFailure = true;
    }
    if (!self)
        co_return std::nullopt;
    m_state.busy = false;
    updateView();
    // Tested after busy is cleared, so the gate is usable again even when the message is withheld.
    if (sessionEnded())
        co_return std::nullopt;
    if (otherFailure)
        co_return t("تعذر تبديل الفرع. تحقق من الاتصال وحاول مجدداً.",
                    "Could not switch branches. Check the connection and try again.",
                    "نەتوانرا لقەکە بگۆڕدرێت؛ پەیوەندی بپشکنە و دووبارە هەوڵ بدەوە.");
    // Empty after a successful switch, otherwise the server's message.
    co_return message;
}

// Clears the state first and contacts the server afterwards, so the workspace disappears at once
// and the loading page covers the wait.
QCoro::Task<void> RetailAuthGate::logout()
{
    const QPointer<RetailAuthGate> self(this);
    const std::shared_ptr<RetailApi> api = m_state.api;
    // Read before the reset below, since the token is needed to sign out on the server.
    const std::optional<QString> token =
        m_state.session ? std::optional<QString>(m_state.session->accessToken()) : std::nullopt;
    m_state.session.reset();
    m_state.savedSession.reset();
    m_state.loading = true;
    updateView();
    try {
        if (token) {
            auto signOut = api->logout(*token);
            co_await signOut;
        } else {
            // Without a session there is no token to revoke, and just the stored data is cleared.
            auto clear = api->clearLocalSession();
            co_await clear;
        }
    } catch (...) {
        // Signing out ends on the login screen even when the stored session could not be cleared.
    }
    if (!self)
        co_return;
    m_state.loading = false;
    // A message from an earlier attempt must not appear on the login screen that is created now.
    m_state.error.reset();
    updateView();
}
