/*
 * Lets catalog tests move time by hand, put bytes on disk and look at what the catalog code stored
 * there, without going through that code. The path built from user, company and branch has to
 * match the one the store uses, or file checks look at the wrong place.
 */
#pragma once

// Shared pieces of the catalog tests: a settable clock, the catalog file's place, raw file
// access and the stand-in server's catalog routes.
#include "core/util/Json.h"
#include "core/util/UtcTime.h"
#include "devserver/CatalogRoutes.h"
#include "devserver/DevServer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>

namespace pemu::test {

// The count is atomic, so one thread may read the time while another moves it.
class SettableClock : public Clock {
public:
    explicit SettableClock(UtcTime now) : m_micros(now.microseconds()) {}
    UtcTime now() const override { return UtcTime::fromMicroseconds(m_micros.load()); }
    void set(UtcTime now) { m_micros = now.microseconds(); }
    void advanceSeconds(std::int64_t seconds) { m_micros += seconds * 1'000'000; }

private:
    std::atomic<std::int64_t> m_micros;
};

// The text must be one that UtcTime::parse accepts, because the result is dereferenced unchecked.
inline UtcTime at(const char* iso)
{
    return *UtcTime::parse(iso);
}

inline QString catalogFile(const QString& supportFolder, qint64 user, qint64 company, qint64 branch)
{
    return QDir(supportFolder).filePath(QStringLiteral("pemu_retail/catalog/u%1_c%2_b%3.json").arg(user).arg(company).arg(branch));
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The last argument turns parse exceptions off, so a missing file, read as empty bytes, gives a
// discarded value.
inline Json readJsonFile(const QString& path)
{
    const QByteArray bytes = readFile(path);
    return Json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

inline Json product(long long id, const std::string& name)
{
    return Json{{"id", id}, {"name", name}, {"sale_price", 1000.0}, {"stock_quantity", 5.0}};
}

// A product without an id adds null, so length and order match the input.
template <typename List>
inline Json ids(const List& products)
{
    Json list = Json::array();
    for (const Json& p : products)
        list.push_back(p.value("id", Json()));
    return list;
}

// The catalog routes of the stand-in server.
inline devserver::CatalogRoutes& catalogRoutes(devserver::DevServer& server)
{
    // Reusing the module keeps faults that were set through an earlier call.
    if (auto* routes = server.module<devserver::CatalogRoutes>())
        return *routes;
    return server.addModule<devserver::CatalogRoutes>();
}

}  // namespace pemu::test
