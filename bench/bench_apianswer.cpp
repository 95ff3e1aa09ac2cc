// Hostile answers against the API client, one call per run, with the built-in limits:
//   bench_apianswer endless [bytes per second]   a body that never ends (default 100 MB/s)
//   bench_apianswer keys [count]                 one object with that many keys (default 100,000)
//   bench_apianswer deep [levels]                {"a":{"a":...1...}} nested that deep (default 60,000)
// Prints the call's time, the peak memory it added and the longest time the UI thread did not
// turn its event loop, during the call and in the second after it (when the answer's buffers
// are freed). Not a pass/fail check; run it in a Release build.
#include "core/api/RetailApi.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <string>

using pemu::devserver::Fault;

namespace {

long long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

std::string deepObject(int levels)
{
    std::string text;
    text.reserve(std::size_t(levels) * 6 + 1);
    for (int i = 0; i < levels; ++i)
        text += "{\"a\":";
    text += '1';
    text.append(std::size_t(levels), '}');
    return text;
}

std::string wideObject(int keys)
{
    std::string text = "{";
    for (int i = 0; i < keys; ++i) {
        if (i > 0)
            text += ',';
        text += "\"key" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("endless");
    const long long amount = argc > 2 ? std::stoll(argv[2]) : 0;

    pemu::test::DevServerFixture server;
    Fault fault;
    if (mode == QLatin1String("endless")) {
        fault = Fault::endlessBody(200, amount > 0 ? std::size_t(amount) : std::size_t(100'000'000));
    } else if (mode == QLatin1String("keys")) {
        fault = Fault::withBody(200, "application/json", wideObject(amount > 0 ? int(amount) : 100'000));
    } else if (mode == QLatin1String("deep")) {
        fault = Fault::withBody(200, "application/json", deepObject(amount > 0 ? int(amount) : 60'000));
    } else {
        std::fprintf(stderr, "unknown mode\n");
        return 2;
    }
    server.faults().addEvery("GET", "/settings", fault);
    const QString token = server.tokenFor(1);

    pemu::RetailApiOptions options;
    options.apiBase = server.apiBase();
    RetailApi api(options);

    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.restart());
    });

    const long long rssBefore = statusKb("VmRSS:");
    resetPeakMemory();
    QElapsedTimer call;
    call.start();
    sinceTick.start();
    ticker.start(5);
    QString outcome;
    std::size_t keys = 0;
    try {
        const Json answer = pemu::test::awaitTask(api.retailSettings(token));
        keys = answer.size();
        outcome = QStringLiteral("answer");
    } catch (const RetailApiException& error) {
        outcome = error.message() + QStringLiteral(" status=")
            + (error.statusCode() ? QString::number(*error.statusCode()) : QStringLiteral("none"));
    }
    const qint64 callMs = call.elapsed();
    const qint64 stallDuringCall = longestStall;
    // The freeing of the answer's buffers happens after the call: watch the loop a while longer.
    longestStall = 0;
    QTimer::singleShot(1000, &app, &QCoreApplication::quit);
    app.exec();
    const long long peakExtraKb = statusKb("VmHWM:") - rssBefore;

    std::printf("mode=%s call_ms=%lld peak_extra_mb=%.1f longest_stall_ms: during=%lld after=%lld keys=%zu "
                "outcome=%s\n",
                qPrintable(mode), static_cast<long long>(callMs), double(peakExtraKb) / 1024.0,
                static_cast<long long>(stallDuringCall), static_cast<long long>(longestStall), keys,
                outcome.toUtf8().constData());
    return 0;
}
