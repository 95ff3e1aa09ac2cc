#pragma once

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace pemu {

// A failure of the operating system's data protection: data sealed under another key, or
// damaged. Such data can never be unprotected.
class DataProtectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The key store cannot be asked right now (no D-Bus, a locked or dismissed keyring, an
// unreadable key file). The data may well open later: whoever keeps it must not drop it.
class DataProtectionUnavailable : public DataProtectionError {
public:
    using DataProtectionError::DataProtectionError;
};

// Protects bytes for the present OS user, like Windows DPAPI: data protected under one user's
// key does not unprotect under another's. Both calls block: use them off the UI thread.
class DataProtection {
public:
    virtual ~DataProtection() = default;
    // Both raise DataProtectionUnavailable when the key cannot be had now, and unprotect raises
    // DataProtectionError for data that will never unprotect.
    virtual QByteArray protect(const QByteArray& plain) = 0;
    virtual QByteArray unprotect(const QByteArray& sealed) = 0;
};

enum class VerificationOutcome { Success, Failure, NoHardware, NotEnrolled, Busy, DisabledByPolicy, OtherError };

// How a prompt that a verification service draws itself reads and looks: the texts in the
// interface language, its direction and the theme's error colour. Windows Hello draws its own
// prompt and takes only the reason.
struct VerificationPrompt {
    QString reason;
    QString title;
    QString passwordFor;     // "%1" stands for the system user's name
    QString wrongPassword;
    QString confirm;
    QString cancel;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QColor errorColour;
};

// The OS check that the present user is at the device (Windows Hello; a password check on Linux).
class LocalUserVerification {
public:
    virtual ~LocalUserVerification() = default;
    virtual QCoro::Task<bool> isSupported() = 0;
    virtual QCoro::Task<VerificationOutcome> verify(QString reason) = 0;
    // The same check with the texts of a prompt of our own; services with a system prompt use
    // the reason alone.
    virtual QCoro::Task<VerificationOutcome> verifyWithPrompt(VerificationPrompt prompt)
    {
        return verify(std::move(prompt.reason));
    }
};

// One image file chosen by the user; nothing when cancelled.
class FileSelection {
public:
    virtual ~FileSelection() = default;
    virtual QCoro::Task<std::optional<QString>> pickImageFile(QWidget* parent, QString title) = 0;
};

// The system print dialog for a PDF document. makePdf runs off the UI thread. The result says
// whether the job completed.
class Printing {
public:
    virtual ~Printing() = default;
    virtual QCoro::Task<bool> printPdf(QWidget* parent, QString jobName, std::function<QByteArray()> makePdf) = 0;
};

// Opens an address in the default browser; false when the browser could not be started.
class WebOpener {
public:
    virtual ~WebOpener() = default;
    virtual bool open(const QUrl& address) = 0;
};

// The services of the operating system, filled once by the host (or by a test) before the
// interface is built. Nothing outside core/platform includes an OS header.
struct PlatformServiceSet {
    std::shared_ptr<FileSelection> fileSelection;
    std::shared_ptr<DataProtection> dataProtection;
    std::shared_ptr<LocalUserVerification> localUserVerification;
    std::shared_ptr<Printing> printing;
    std::shared_ptr<WebOpener> webOpener;
};

class PlatformServices {
public:
    static void install(PlatformServiceSet services);
    // A reference stays valid only until the next install(); raise std::logic_error when the
    // service was never installed.
    static FileSelection& fileSelection();
    static DataProtection& dataProtection();
    static LocalUserVerification& localUserVerification();
    static Printing& printing();
    static WebOpener& webOpener();
    // The same services, kept alive by the caller: for work on another thread or across a wait.
    static std::shared_ptr<FileSelection> sharedFileSelection();
    static std::shared_ptr<DataProtection> sharedDataProtection();
    static std::shared_ptr<LocalUserVerification> sharedLocalUserVerification();
    static std::shared_ptr<Printing> sharedPrinting();
    static std::shared_ptr<WebOpener> sharedWebOpener();

    // The application support folder: $XDG_DATA_HOME (default ~/.local/share) + company +
    // product names, cleaned; created when missing. Raises std::runtime_error when it cannot
    // be found. Tests point it elsewhere with setApplicationSupportFolderForTesting.
    static QString applicationSupportFolder();
    // An empty text ends the override.
    static void setApplicationSupportFolderForTesting(const QString& folder);
};

// The services of the operating system the program runs on, for the host to install. On Linux,
// PEMU_PRINT_TO_FOLDER=<folder> replaces the print dialog by PDF files written to that folder.
PlatformServiceSet makeDefaultPlatformServices();

// The rule that turns a company or product name into a folder name: the nine characters
// < > : " / \ | ? * become "_", trailing white space and then trailing dots are removed, the
// result is cut to 255 characters; an empty result is nothing.
std::optional<QString> cleanFolderName(const QString& name);

}  // namespace pemu
