#include "support/FakePlatform.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace pemu::test {

namespace {

const QByteArray kFakeHeader = QByteArrayLiteral("fake-protected:");

// XOR undoes itself, so the same call masks and unmasks. With key byte 'k' (0x6B), 'a' (0x61)
// becomes 0x56, and 0x56 becomes 0x61 again. The key must not be empty, since its size is the
// divisor of the remainder.
QByteArray masked(const QByteArray& data, const QByteArray& key)
{
    QByteArray out = data;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ key[i % key.size()] ^ 0x5C);
    return out;
}

}  // namespace

FakeDataProtection::FakeDataProtection(QByteArray key)
    : m_key(key.isEmpty() ? QByteArrayLiteral("key") : std::move(key))
{
}

QByteArray FakeDataProtection::protect(const QByteArray& plain)
{
    ++m_protectCalls;
    if (m_failing)
        throw DataProtectionUnavailable("no key store");
    return kFakeHeader + m_key.toHex() + '\n' + masked(plain, m_key);
}

QByteArray FakeDataProtection::unprotect(const QByteArray& sealed)
{
    ++m_unprotectCalls;
    if (m_failing)
        throw DataProtectionUnavailable("no key store");
    // The first newline ends the key: hex digits contain none, while the masked bytes after it
    // may.
    const qsizetype end = sealed.indexOf('\n');
    if (!sealed.startsWith(kFakeHeader) || end < 0)
        throw DataProtectionError("damaged protected data");
    if (sealed.mid(kFakeHeader.size(), end - kFakeHeader.size()) != m_key.toHex())
        throw DataProtectionError("protected under another user's key");
    return masked(sealed.mid(end + 1), m_key);
}

QCoro::Task<bool> FakeLocalUserVerification::isSupported()
{
    ++m_supportQuestions;
    // m_supported is read after the wait, so a setSupported() made meanwhile changes the answer.
    co_await QCoro::sleepFor(m_delay);
    co_return m_supported;
}

QCoro::Task<VerificationOutcome> FakeLocalUserVerification::verify(QString reason)
{
    m_reasons.append(reason);
    VerificationOutcome outcome = VerificationOutcome::Failure;
    if (!m_outcomes.empty()) {
        outcome = m_outcomes.front();
        m_outcomes.pop_front();
    }
    co_await QCoro::sleepFor(m_delay);
    co_return outcome;
}

QCoro::Task<std::optional<QString>> FakeFileSelection::pickImageFile(QWidget* /*parent*/, QString title)
{
    m_titles.append(title);
    std::optional<QString> answer;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return answer;
}

QCoro::Task<bool> FakePrinting::printPdf(QWidget* /*parent*/, QString jobName, std::function<QByteArray()> makePdf)
{
    m_jobs.append({jobName, {}});
    if (!m_failure.isEmpty())
        throw std::runtime_error(m_failure.toStdString());
    // An index rather than a reference, because another printPdf() may append to m_jobs during the
    // wait and move its elements.
    const qsizetype index = m_jobs.size() - 1;
    struct Made {
        QByteArray pdf;
        std::exception_ptr failure;
    };
    // A named job: temporaries inside a co_await expression are not safe with GCC 12.
    auto job = [makePdf = std::move(makePdf)] {
        Made m;
        try {
            m.pdf = makePdf();
        } catch (...) {
            // Carried back as a value so that the check of `alive` comes before the rethrow: once
            // the fake is gone, even a failed job ends with false.
            m.failure = std::current_exception();
        }
        return m;
    };
    // The coroutine holds its own share of the flag, which therefore outlives the fake. After the
    // wait no member may be touched until the flag has been checked.
    const std::shared_ptr<bool> alive = m_alive;
    const Made made = co_await QtConcurrent::run(std::move(job));
    if (!*alive)
        co_return false;
    if (made.failure)
        std::rethrow_exception(made.failure);
    m_jobs[index].pdf = made.pdf;
    co_return m_result;
}

bool FakeWebOpener::open(const QUrl& address)
{
    m_addresses.append(address);
    return !m_failing;
}

FakePlatform::FakePlatform()
{
    PlatformServices::install({
        .fileSelection = fileSelection,
        .dataProtection = dataProtection,
        .localUserVerification = verification,
        .printing = printing,
        .webOpener = webOpener,
    });
    PlatformServices::setApplicationSupportFolderForTesting(m_supportFolder.path());
}

FakePlatform::~FakePlatform()
{
    PlatformServices::install({});
    PlatformServices::setApplicationSupportFolderForTesting(QString());
}

}  // namespace pemu::test
