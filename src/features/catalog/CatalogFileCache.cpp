#include "features/catalog/CatalogFileCache.h"

#include "core/util/DeviceFiles.h"
#include "core/util/FastJson.h"
#include "features/catalog/CatalogSnapshot.h"
#include "features/catalog/CatalogValues.h"

#include <QFile>
#include <QtDebug>

#include <chrono>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>

namespace pemu {

namespace {

// At most this many files stay decoded: the screens of one branch share one file, and a branch
// switch makes the old one idle.
constexpr std::size_t kEntries = 2;

// A file modified this shortly before we looked at it may be modified again within the same
// tick of the file system's clock without its time changing: only its bytes can tell.
constexpr auto kSettled = std::chrono::milliseconds(50);

// What the file system says about a file, without reading it.
struct FileStamp {
    bool present = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};

    bool operator==(const FileStamp&) const = default;
};

std::filesystem::path nativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

std::optional<FileStamp> stampOf(const QString& path)
{
    std::error_code error;
    const std::filesystem::path file = nativePath(path);
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return FileStamp{};
    if (error)
        return std::nullopt;
    FileStamp stamp;
    stamp.present = true;
    stamp.size = std::filesystem::file_size(file, error);
    if (error)
        return std::nullopt;
    stamp.modified = std::filesystem::last_write_time(file, error);
    if (error)
        return std::nullopt;
    return stamp;
}

bool settled(const FileStamp& stamp)
{
    return std::filesystem::file_time_type::clock::now() - stamp.modified > kSettled;
}

std::uint64_t fingerprintOf(const std::optional<QByteArray>& bytes)
{
    return bytes ? contentFingerprint(std::string_view(bytes->constData(), std::size_t(bytes->size()))) : 0;
}

struct Entry {
    QString path;
    FileStamp main;
    std::uint64_t mainFingerprint = 0;
    // The stamp alone proves the bytes: they were written here, or looked at once settled.
    bool trusted = false;
    // The content is not the main file's own: it is missing or could not be used.
    bool fromBak = false;
    bool bakPresent = false;
    std::uint64_t bakFingerprint = 0;
    CatalogSnapshot content;
};

std::mutex entriesMutex;
std::list<Entry> entries;  // most recent first

std::optional<Entry> find(const QString& path)
{
    const std::lock_guard lock(entriesMutex);
    for (const Entry& entry : entries) {
        if (entry.path == path)
            return entry;
    }
    return std::nullopt;
}

void erase(const QString& path)
{
    const std::lock_guard lock(entriesMutex);
    entries.remove_if([&](const Entry& entry) { return entry.path == path; });
}

void store(Entry entry)
{
    const std::lock_guard lock(entriesMutex);
    entries.remove_if([&](const Entry& old) { return old.path == entry.path; });
    entries.push_front(std::move(entry));
    while (entries.size() > kEntries)
        entries.pop_back();
}

// Bytes of a file; nothing when it is missing, and `readable` false when it cannot be read.
std::optional<QByteArray> readFile(const QString& path, bool& readable)
{
    try {
        return DeviceFiles::readBytesSync(path);
    } catch (const DeviceFileError&) {
        readable = false;
        return std::nullopt;
    }
}

// One copy of the file decoded: its content when it can be used, else why not.
struct Decoded {
    CatalogCopyState state = CatalogCopyState::fine;
    std::optional<ParsedCatalog> content;
};

Decoded decode(const QByteArray& bytes, const CatalogFileScope& scope)
{
    // The catalog is only read once parsed, so its values are cut from an arena of its own.
    auto arena = std::make_shared<JsonArena>();
    Json document;
    try {
        const JsonArenaScope arenaScope(arena.get());
        document = parseJsonFast(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (const JsonSyntaxError&) {
        return {CatalogCopyState::damaged, std::nullopt};
    }
    if (!document.is_object())
        return {CatalogCopyState::damaged, std::nullopt};
    const auto data = document.find("data");
    if (data == document.end() || !data->is_array())
        return {CatalogCopyState::damaged, std::nullopt};
    if (!catalogBelongsTo(document, scope))
        return {CatalogCopyState::foreign, std::nullopt};
    Json::array_t products = std::move(data->get_ref<Json::array_t&>());
    *data = nullptr;
    if (!document.contains("pending_operations"))
        document["pending_operations"] = Json::array();
    return {CatalogCopyState::fine, shareParsedCatalog(std::move(arena), std::move(document), std::move(products))};
}

CatalogSnapshot snapshotOf(ParsedCatalog parsed, CatalogFileFindings findings = {})
{
    return CatalogSnapshot::fromDocument(std::move(parsed.document), shareProducts(std::move(parsed.products)), findings);
}

// What can still be read of a damaged copy (nothing of a copy that could not be read at all).
CatalogSalvage salvage(const std::optional<QByteArray>& bytes)
{
    if (!bytes) {
        CatalogSalvage unread;
        unread.loss.mayBeMore = true;
        return unread;
    }
    return salvageCatalogDocument(std::string_view(bytes->constData(), std::size_t(bytes->size())));
}

// The salvaged document as the snapshot holds it, when it is this scope's as far as it can tell.
std::optional<ParsedCatalog> contentOf(CatalogSalvage& salvaged, const CatalogFileScope& scope)
{
    if (!salvaged.document || !catalogBelongsTo(*salvaged.document, scope))
        return std::nullopt;
    Json& document = *salvaged.document;
    ProductList products = ProductList::fromJson(std::move(document["data"]));
    document["data"] = nullptr;
    ParsedCatalog parsed{shareJson(std::move(document)), std::move(products)};
    salvaged.document.reset();
    return parsed;
}

// The changes of the newest damaged copy that the snapshot goes on without. Another scope's
// copy holds none of this scope's.
CatalogChangesLoss lossOf(CatalogSalvage& damaged, const std::optional<ParsedCatalog>& used, const CatalogFileScope& scope)
{
    if (damaged.document && !catalogBelongsTo(*damaged.document, scope))
        return {};
    const Json* operations = used ? memberOf(*used->document, "pending_operations") : nullptr;
    return changesLostFrom(damaged, operations != nullptr ? *operations : Json::array());
}

CatalogSnapshot defaultContent(CatalogFileFindings findings)
{
    Json document = Json::object();
    document["schema_version"] = 3;
    document["data"] = nullptr;
    document["pending_operations"] = Json::array();
    return CatalogSnapshot::fromDocument(shareJson(std::move(document)), shareProducts(ProductList()), findings);
}

CatalogCopyState stateOfUnreadable(bool readable)
{
    return readable ? CatalogCopyState::fine : CatalogCopyState::damaged;
}

}  // namespace

CatalogSnapshot CatalogFileCache::load(const QString& path, const CatalogFileScope& scope)
{
    const std::optional<FileStamp> stamp = stampOf(path);
    std::optional<Entry> cached = find(path);
    if (cached && stamp && !cached->fromBak && cached->trusted && cached->main == *stamp && stamp->present)
        return cached->content;

    bool mainReadable = true;
    const std::optional<QByteArray> main = readFile(path, mainReadable);
    const std::uint64_t mainFingerprint = fingerprintOf(main);
    const bool sameMain = cached && mainReadable && bool(main) == cached->main.present
                          && mainFingerprint == cached->mainFingerprint;
    // The stamp taken before reading holds for the bytes read only if nothing changed between.
    const bool stampHolds = stamp && stampOf(path) == stamp && stamp->present == bool(main);

    if (sameMain && !cached->fromBak) {
        if (stampHolds) {
            cached->main = *stamp;
            cached->trusted = settled(*stamp);
            store(*cached);
        }
        return cached->content;
    }

    // Bytes already found to hold no document are not decoded again.
    CatalogCopyState mainState = stateOfUnreadable(mainReadable);
    if (sameMain) {
        mainState = cached->content.findings().main;
    } else if (main) {
        Decoded decoded = decode(*main, scope);
        if (decoded.content) {
            CatalogSnapshot content = snapshotOf(std::move(*decoded.content));
            if (stampHolds)
                store({path, *stamp, mainFingerprint, settled(*stamp), false, false, 0, content});
            else
                erase(path);
            return content;
        }
        mainState = decoded.state;
    }

    bool bakReadable = true;
    const std::optional<QByteArray> bak = readFile(path + QStringLiteral(".bak"), bakReadable);
    const std::uint64_t bakFingerprint = fingerprintOf(bak);
    if (sameMain && cached->fromBak && bakReadable && bool(bak) == cached->bakPresent
        && cached->bakFingerprint == bakFingerprint)
        return cached->content;

    // A whole ".bak" comes first: what is left of a damaged copy is only a part of it.
    CatalogCopyState bakState = stateOfUnreadable(bakReadable);
    std::optional<ParsedCatalog> content;
    const char* used = "its .bak copy is used";
    if (bak) {
        Decoded decoded = decode(*bak, scope);
        bakState = decoded.state;
        content = std::move(decoded.content);
    }
    // The newest damaged copy (the file, else its .bak) says what is lost of its changes.
    CatalogChangesLoss loss;
    if (mainState == CatalogCopyState::damaged) {
        CatalogSalvage read = salvage(main);
        if (!content) {
            content = contentOf(read, scope);
            used = "what can be read of it is used";
        }
        loss = lossOf(read, content, scope);
    }
    if (!content && bakState == CatalogCopyState::damaged) {
        CatalogSalvage read = salvage(bak);
        content = contentOf(read, scope);
        if (mainState != CatalogCopyState::damaged)
            loss = lossOf(read, content, scope);
        used = "what can be read of its .bak copy is used";
    }
    CatalogFileFindings findings = CatalogFileFindings::ofCopies(mainState, bakState);
    if (findings.notice == CatalogCopyState::damaged) {
        for (const LostProductChange& lost : loss.lost)
            findings.lostChanges.push_back(lost.productName);
        findings.changesMayBeLost = loss.mayBeMore;
    }
    if (findings.notice != CatalogCopyState::fine) {
        qWarning("The catalog file %s cannot be used as it is (file %d, .bak %d); %s", qPrintable(path),
                 int(mainState), int(bakState), content ? used : "nothing of it can be read");
    }
    const CatalogSnapshot snapshot = content ? snapshotOf(std::move(*content), findings) : defaultContent(findings);
    if (mainReadable && bakReadable && stamp)
        store({path, *stamp, mainFingerprint, false, true, bool(bak), bakFingerprint, snapshot});
    else
        erase(path);
    return snapshot;
}

void CatalogFileCache::remember(const QString& path, const std::vector<QByteArray>& pieces, CatalogSnapshot content)
{
    const std::optional<FileStamp> stamp = stampOf(path);
    if (!stamp || !stamp->present) {
        erase(path);
        return;
    }
    ContentFingerprint fingerprint;
    for (const QByteArray& piece : pieces)
        fingerprint.add(std::string_view(piece.constData(), std::size_t(piece.size())));
    store({path, *stamp, fingerprint.result(), true, false, false, 0, std::move(content)});
}

void CatalogFileCache::clear()
{
    const std::lock_guard lock(entriesMutex);
    entries.clear();
}

}  // namespace pemu
