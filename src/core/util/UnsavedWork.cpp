/*
 * Adds up unsaved work from two sources: callbacks registered by living owners, and documents held
 * here by absolute file path. Holding a document starts a timer; each tick launches a detached
 * write for every held path that is not being written already. A successful write drops its
 * document, and the timer stops once nothing is held. Taking a document removes it from that
 * cycle. All of this state sits in function-local statics without a lock, so calls must stay on
 * one thread.
 */
#include "core/util/UnsavedWork.h"

#include "core/util/DetachedTask.h"
#include "core/util/DeviceFiles.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace pemu {

namespace {

struct Watched {
    // Turns null when the owner is destroyed, which is how an entry expires without an unregister
    // call.
    QPointer<QObject> owner;
    std::function<UnsavedCount()> count;
};

std::vector<Watched>& watched()
{
    static std::vector<Watched> list;
    return list;
}

// Held documents by the file's absolute path.
std::map<QString, UnsavedWork::Held>& held()
{
    static std::map<QString, UnsavedWork::Held> documents;
    return documents;
}

// The newest stamp ever held for each file: an older document that fails later never comes back.
std::map<QString, quint64>& newestHeld()
{
    // A stamp stays after its document is written or taken, so the order still holds when nothing
    // is held for the file.
    static std::map<QString, quint64> stamps;
    return stamps;
}

// Files whose held document is being written now (one write per file at a time).
std::set<QString>& writing()
{
    static std::set<QString> paths;
    return paths;
}

std::chrono::milliseconds& retryPeriod()
{
    static std::chrono::milliseconds period{25'000};
    return period;
}

QPointer<QTimer>& retryTimer()
{
    // The timer is a child of the application object and dies with it; the guarded pointer then
    // reads null instead of dangling.
    static QPointer<QTimer> timer;
    return timer;
}

void keepRetrying()
{
    QPointer<QTimer>& timer = retryTimer();
    if (!timer) {
        // Without an application object no timer is made; the document stays held, and the next
        // hold tries again.
        if (!QCoreApplication::instance())
            return;
        timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout, timer, [] { UnsavedWork::retryHeld(); });
    }
    timer->setInterval(retryPeriod());
    if (!timer->isActive())
        timer->start();
}

// Writes what is held for `key`; on success it is dropped, unless something newer came meanwhile.
QCoro::Task<> writeHeld(QString key, UnsavedWork::Held document)
{
    // Marks the path until the write ends, so that a retry tick during a slow write does not start
    // a second one. Key and document are by-value parameters because the coroutine can outlive its
    // caller.
    writing().insert(key);
    bool written = false;
    try {
        co_await document.write(document.contents);
        written = true;
    } catch (const std::exception& error) {
        // A failed write leaves the document held for the next tick.
        qWarning("unsaved work: %s is still not written: %s", qUtf8Printable(key), error.what());
    }
    writing().erase(key);
    // Looked up only after the await, as the map may have changed meanwhile. If stamp 5 was being
    // written and stamp 6 was held in the meantime, the stamps differ and 6 stays for the next
    // tick.
    const auto it = held().find(key);
    if (written && it != held().end() && it->second.stamp == document.stamp)
        held().erase(it);
    if (held().empty() && retryTimer())
        retryTimer()->stop();
}

// The prefixes keep an id from matching the dumped text of an entry without one. A missing,
// non-text or empty id falls back to the whole entry, so any change in such an entry makes it a
// different one.
std::string entryKey(const Json& entry, const char* idKey)
{
    if (entry.is_object()) {
        const auto it = entry.find(idKey);
        if (it != entry.end() && it->is_string() && !it->get<std::string>().empty())
            return "id:" + it->get<std::string>();
    }
    return "entry:" + entry.dump();
}

}  // namespace

std::set<std::string> entryKeys(const Json& list, const char* idKey)
{
    std::set<std::string> keys;
    if (list.is_array()) {
        for (const Json& entry : list)
            keys.insert(entryKey(entry, idKey));
    }
    return keys;
}

// Entries that share a key are counted one by one: two unsaved entries with the same id add 2. A
// list that is not an array gives 0.
int entriesNotIn(const Json& list, const char* idKey, const std::set<std::string>& saved)
{
    int count = 0;
    if (list.is_array()) {
        for (const Json& entry : list)
            count += saved.count(entryKey(entry, idKey)) ? 0 : 1;
    }
    return count;
}

UnsavedCount& UnsavedCount::operator+=(const UnsavedCount& other)
{
    sales += other.sales;
    drafts += other.drafts;
    files += other.files;
    return *this;
}

void UnsavedWork::watch(QObject* owner, std::function<UnsavedCount()> count)
{
    std::vector<Watched>& list = watched();
    // Entries of destroyed owners are cleared out here, at the next registration; until then the
    // count skips them.
    list.erase(std::remove_if(list.begin(), list.end(), [](const Watched& entry) { return !entry.owner; }), list.end());
    list.push_back({owner, std::move(count)});
}

void UnsavedWork::watch(QObject* owner, std::function<bool()> holdsUnsaved)
{
    // The explicit function type picks the counting overload.
    watch(owner, std::function<UnsavedCount()>([holdsUnsaved = std::move(holdsUnsaved)] {
              UnsavedCount count;
              count.files = holdsUnsaved() ? 1 : 0;
              return count;
          }));
}

bool UnsavedWork::any()
{
    return count().any();
}

UnsavedCount UnsavedWork::count()
{
    UnsavedCount total;
    for (const Watched& entry : watched()) {
        if (entry.owner)
            total += entry.count();
    }
    for (const auto& [path, document] : held())
        total += document.count;
    return total;
}

quint64 UnsavedWork::nextStamp()
{
    // The first stamp is 1, so a document left at the default 0 is older than every stamped one.
    static quint64 stamp = 0;
    return ++stamp;
}

void UnsavedWork::hold(const QString& path, Held document)
{
    const QString key = DeviceFiles::absoluteKey(path);
    // A path not seen before starts at 0, so its first document is accepted whatever its stamp. An
    // equal stamp is accepted too and replaces what is held.
    quint64& newest = newestHeld()[key];
    if (document.stamp < newest)
        return;
    newest = document.stamp;
    // UnsavedCount::any looks at files alone: a document with 3 sales and 0 files would otherwise
    // not be reported as unsaved.
    if (document.count.files < 1)
        document.count.files = 1;
    held()[key] = std::move(document);
    keepRetrying();
}

std::optional<UnsavedWork::Held> UnsavedWork::take(const QString& path)
{
    const auto it = held().find(DeviceFiles::absoluteKey(path));
    if (it == held().end())
        return std::nullopt;
    Held document = std::move(it->second);
    held().erase(it);
    if (held().empty() && retryTimer())
        retryTimer()->stop();
    return document;
}

bool UnsavedWork::holds(const QString& path)
{
    return held().count(DeviceFiles::absoluteKey(path)) > 0;
}

void UnsavedWork::setRetryPeriod(std::chrono::milliseconds period)
{
    retryPeriod() = period;
    // With no timer yet, the stored period is applied when the first hold creates one.
    if (retryTimer())
        retryTimer()->setInterval(period);
}

void UnsavedWork::retryHeld()
{
    // Copied first: a write that ends at once changes what is held.
    std::vector<std::pair<QString, Held>> due;
    for (const auto& [key, document] : held()) {
        if (!writing().count(key))
            due.emplace_back(key, document);
    }
    for (auto& [key, document] : due)
        startDetached(writeHeld(key, std::move(document)), "unsaved work", "writing a held document");
}

void UnsavedWork::forgetHeldForTesting()
{
    held().clear();
    newestHeld().clear();
    if (retryTimer())
        retryTimer()->stop();
}

}  // namespace pemu
