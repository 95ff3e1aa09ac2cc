#pragma once

#include "core/platform/PlatformServices.h"

#include <QList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>

namespace pemu::test {

// Reversible and keyed: bytes protected under one key fail to unprotect under another, like
// DPAPI across Windows users. The output does not show the plain bytes. Thread-safe.
class FakeDataProtection : public DataProtection {
public:
    explicit FakeDataProtection(QByteArray key = QByteArrayLiteral("user-a"));

    QByteArray protect(const QByteArray& plain) override;
    QByteArray unprotect(const QByteArray& sealed) override;

    // While on, both calls raise DataProtectionUnavailable (the key store is away).
    void setFailing(bool failing) { m_failing = failing; }
    int protectCalls() const { return m_protectCalls; }
    int unprotectCalls() const { return m_unprotectCalls; }

private:
    QByteArray m_key;
    std::atomic<bool> m_failing = false;
    std::atomic<int> m_protectCalls = 0;
    std::atomic<int> m_unprotectCalls = 0;
};

// Answers from a script: whether verification is supported, then one queued outcome per
// verify() (Failure once the queue is empty). Records every reason it was asked with. Answers
// arrive on a later turn of the event loop (after `answerDelay`), as a real dialog's would.
class FakeLocalUserVerification : public LocalUserVerification {
public:
    void setSupported(bool supported) { m_supported = supported; }
    void queueOutcome(VerificationOutcome outcome) { m_outcomes.push_back(outcome); }
    void setAnswerDelay(std::chrono::milliseconds delay) { m_delay = delay; }

    const QStringList& reasons() const { return m_reasons; }
    int supportQuestions() const { return m_supportQuestions; }

    QCoro::Task<bool> isSupported() override;
    QCoro::Task<VerificationOutcome> verify(QString reason) override;

private:
    bool m_supported = true;
    std::deque<VerificationOutcome> m_outcomes;
    std::chrono::milliseconds m_delay{0};
    QStringList m_reasons;
    int m_supportQuestions = 0;
};

// One queued answer per pick (nothing, as if cancelled, once the queue is empty); records titles.
class FakeFileSelection : public FileSelection {
public:
    void queueAnswer(std::optional<QString> file) { m_answers.push_back(std::move(file)); }
    const QStringList& titles() const { return m_titles; }

    QCoro::Task<std::optional<QString>> pickImageFile(QWidget* parent, QString title) override;

private:
    std::deque<std::optional<QString>> m_answers;
    QStringList m_titles;
};

// Makes the PDF on a worker thread, as the real service does, and records the job. Answers
// `result` (true by default), or raises std::runtime_error while a failure text is set (after
// recording the job name, before making the PDF).
class FakePrinting : public Printing {
public:
    struct Job {
        QString name;
        QByteArray pdf;
    };

    void setResult(bool result) { m_result = result; }
    void setFailure(QString failure) { m_failure = std::move(failure); }
    const QList<Job>& jobs() const { return m_jobs; }

    FakePrinting() = default;
    FakePrinting(const FakePrinting&) = delete;
    FakePrinting& operator=(const FakePrinting&) = delete;
    ~FakePrinting() override { *m_alive = false; }

    QCoro::Task<bool> printPdf(QWidget* parent, QString jobName, std::function<QByteArray()> makePdf) override;

private:
    bool m_result = true;
    QString m_failure;
    QList<Job> m_jobs;
    // A job's PDF is made on Qt's thread pool and may be done after the test that asked for it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Records the addresses; answers false while failing, as when no browser can be started.
class FakeWebOpener : public WebOpener {
public:
    void setFailing(bool failing) { m_failing = failing; }
    const QList<QUrl>& addresses() const { return m_addresses; }

    bool open(const QUrl& address) override;

private:
    bool m_failing = false;
    QList<QUrl> m_addresses;
};

// A full set of fakes, installed for the object's lifetime together with a fresh temporary
// application support folder. Restores "nothing installed" and the real folder afterwards.
class FakePlatform {
public:
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    QString supportFolder() const { return m_supportFolder.path(); }

    const std::shared_ptr<FakeFileSelection> fileSelection = std::make_shared<FakeFileSelection>();
    const std::shared_ptr<FakeDataProtection> dataProtection = std::make_shared<FakeDataProtection>();
    const std::shared_ptr<FakeLocalUserVerification> verification = std::make_shared<FakeLocalUserVerification>();
    const std::shared_ptr<FakePrinting> printing = std::make_shared<FakePrinting>();
    const std::shared_ptr<FakeWebOpener> webOpener = std::make_shared<FakeWebOpener>();

private:
    QTemporaryDir m_supportFolder;
};

}  // namespace pemu::test
