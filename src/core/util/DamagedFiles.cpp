/*
 * Sorts the copies of a JSON file into missing, usable, refused or damaged, recovers what it can
 * of a broken one and renames unusable ones out of the way. readCopy judges for both the read and
 * the move, so the two agree while `accept` and the disk stay the same. It parses the text whole
 * first; only a syntax error sends that text through SalvagingBuilder, which keeps open lists and
 * records on a stack. Reading comes before moving, since moved copies are no longer found.
 */
#include "core/util/DamagedFiles.h"

#include "core/util/DeviceFiles.h"
#include "core/util/FastJson.h"
#include "core/util/UtcTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <filesystem>
#include <system_error>
#include <vector>

namespace pemu {

namespace {

std::filesystem::path asideNativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Anything at the path, a link counting as itself.
bool pathTaken(const QString& path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(asideNativePath(path), error);
    return status.type() != std::filesystem::file_type::not_found;
}

// Builds a document from parser events, adding a list or record to its parent only once it is
// complete, so that a fault part-way leaves the open ones apart on the stack.
class SalvagingBuilder : public nlohmann::json_sax<Json> {
public:
    explicit SalvagingBuilder(const KeepCutRecord& keepCut) : m_keepCut(keepCut) {}

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool value) override { return put(Json(value)); }
    bool number_integer(number_integer_t value) override { return put(Json(value), true); }
    bool number_unsigned(number_unsigned_t value) override { return put(Json(value), true); }
    bool number_float(number_float_t value, const string_t&) override { return put(Json(value), true); }
    bool string(string_t& value) override { return put(Json(std::move(value))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool key(string_t& name) override
    {
        m_open.back().key = std::move(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    // Returning false ends the parse without an exception and leaves the open containers on the
    // stack for salvage().
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // The complete part of the root object after a fault.
    std::optional<Json> salvage()
    {
        // The root closed before the fault, as in `{"a":1}x`, so all of it is kept. Results are
        // moved out: call this once, after the parse.
        if (m_complete)
            return std::move(m_complete);
        if (m_open.empty() || !m_open.front().value.is_object())
            return std::nullopt;
        // A number just before the fault may have been cut short ("12" read as "1").
        if (m_lastWasNumber && m_lastDepth == m_open.size()) {
            // `{"a":"x","b":1` loses b and keeps a. In `{"a":1,"b":` the stored key is already
            // "b", so the erase finds nothing and a stays.
            Open& last = m_open.back();
            if (last.value.is_array() && !last.value.empty())
                last.value.erase(last.value.end() - 1);
            else if (last.value.is_object())
                last.value.erase(last.key);
        }
        // A record cut part-way is dropped with everything open inside it, unless its complete
        // members are all it needs; open lists keep their whole elements.
        std::size_t keep = m_open.size();
        // The root at 0 is never dropped; the first record open below it decides. For
        // `{"items":[{"id":"a"},{"id":"b","na` the stack is root, list, record: the record sits at
        // 2, so keep is 2 and the result is `{"items":[{"id":"a"}]}`. If keptCut(2) agrees, keep
        // is 3 and `{"id":"b"}` joins the list, still without anything that was open inside it.
        for (std::size_t i = 1; i < m_open.size(); ++i) {
            if (m_open[i].value.is_object()) {
                keep = i + (keptCut(i) ? 1 : 0);
                break;
            }
        }
        m_open.resize(keep);
        while (m_open.size() > 1) {
            // Folded from the innermost outwards. Each parent's key still names the member its
            // open child belongs to, because no key event reaches a parent while a child is open.
            Json list = std::move(m_open.back().value);
            m_open.pop_back();
            attach(m_open.back(), std::move(list));
        }
        if (m_open.front().value.empty())
            return std::nullopt;
        return std::move(m_open.front().value);
    }

private:
    struct Open {
        Json value;
        std::string key;
    };

    // The record open at `at` is an element of a list under a key of an object.
    bool keptCut(std::size_t at) const
    {
        // Asked after the doubtful number has gone, so the answer rests on the members that will
        // be kept. A record directly under a key, or in a list within a list, is dropped without
        // asking.
        if (!m_keepCut || at < 2 || !m_open[at - 1].value.is_array() || !m_open[at - 2].value.is_object())
            return false;
        return m_keepCut(m_open[at - 2].key, m_open[at].value);
    }

    static void attach(Open& parent, Json value)
    {
        if (parent.value.is_array())
            parent.value.push_back(std::move(value));
        else
            parent.value[parent.key] = std::move(value);
    }

    bool put(Json value, bool number = false)
    {
        if (m_open.empty())
            return false;  // the text is no object
        attach(m_open.back(), std::move(value));
        m_lastWasNumber = number;
        m_lastDepth = m_open.size();
        return true;
    }

    bool open(Json container)
    {
        if (m_open.empty() && !container.is_object())
            return false;
        m_open.push_back({std::move(container), {}});
        m_lastWasNumber = false;
        return true;
    }

    bool close()
    {
        m_lastWasNumber = false;
        if (m_open.size() == 1) {
            m_complete = std::move(m_open.back().value);  // whole; a fault can only follow it
            m_open.pop_back();
            return true;
        }
        Json done = std::move(m_open.back().value);
        m_open.pop_back();
        attach(m_open.back(), std::move(done));
        return true;
    }

    // Held by reference: the predicate must outlive the builder, as it does within
    // salvageJsonObject.
    const KeepCutRecord& m_keepCut;
    std::vector<Open> m_open;
    std::optional<Json> m_complete;
    bool m_lastWasNumber = false;
    std::size_t m_lastDepth = 0;
};

// A failed open or read counts as a difference, because moveAsideSync deletes the original on a
// match. Reading in 1 MiB pieces avoids holding either file whole in memory; two empty files are
// equal.
bool sameBytes(const QString& one, const QString& other)
{
    QFile a(one);
    QFile b(other);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    constexpr qint64 kChunk = qint64(1) << 20;
    while (!a.atEnd()) {
        const QByteArray piece = a.read(kChunk);
        if (piece.isEmpty() || piece != b.read(kChunk))
            return false;
    }
    return true;
}

// An earlier copy of the file at `path` moved aside under `marker` (".damaged-", ".foreign-")
// that holds the same bytes; none when the path is no plain file or no such copy exists.
std::optional<QString> identicalAsideCopy(const QString& path, const QString& marker)
{
    const QFileInfo file(path);
    // isFile() follows a link to its target, hence the separate test: a link is moved as it is and
    // never compared by content.
    if (file.isSymLink() || !file.isFile())
        return std::nullopt;
    const QString stem = file.fileName() + marker;
    // Links are left out, since one could point back at the very file that moveAsideSync then
    // removes.
    const QFileInfoList siblings =
        file.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& sibling : siblings) {
        if (sibling.fileName().startsWith(stem) && sibling.size() == file.size()
            && sameBytes(path, sibling.absoluteFilePath()))
            return path + sibling.fileName().mid(file.fileName().size());
    }
    return std::nullopt;
}

enum class CopyState { missing, usable, refused, damaged };

struct Copy {
    CopyState state = CopyState::missing;
    Json document;
    std::optional<Json> salvaged;
};

bool accepts(const std::function<bool(const Json&)>& accept, const Json& document)
{
    try {
        // A predicate that trips over a missing member or a wrong type refuses the document;
        // exceptions other than Json's pass through.
        return !accept || accept(document);
    } catch (const Json::exception&) {
        return false;
    }
}

Copy readCopy(const QString& path, const std::function<bool(const Json&)>& accept)
{
    Copy copy;
    std::optional<QByteArray> bytes;
    try {
        bytes = DeviceFiles::readBytesSync(path);
    } catch (const DeviceFileError& error) {
        qWarning("A device file cannot be read: %s", error.what());
        copy.state = CopyState::damaged;
        return copy;
    }
    // Nothing comes back only when no entry exists at the path, so the state stays missing; a file
    // that exists but cannot be opened has thrown above.
    if (!bytes)
        return copy;
    const std::string_view text(bytes->constData(), std::size_t(bytes->size()));
    try {
        copy.document = parseJsonFast(text);
    } catch (const JsonSyntaxError&) {
        copy.state = CopyState::damaged;
        // No keepCut is passed, so cut records are dropped here. `accept` sees just the salvaged
        // members: if it checks ids that stand after the fault, the salvage is refused and the
        // copy is left as damaged with nothing to use.
        std::optional<Json> salvaged = salvageJsonObject(text);
        if (salvaged && accepts(accept, *salvaged))
            copy.salvaged = std::move(salvaged);
        return copy;
    }
    if (!copy.document.is_object()) {
        copy.state = CopyState::damaged;
        return copy;
    }
    copy.state = accepts(accept, copy.document) ? CopyState::usable : CopyState::refused;
    return copy;
}

}  // namespace

QString moveAsideSync(const QString& path, AsideReason reason)
{
    const QString marker = reason == AsideReason::foreign ? QStringLiteral(".foreign-") : QStringLiteral(".damaged-");
    const char* const kind = reason == AsideReason::foreign ? "foreign" : "damaged";
    std::error_code error;
    // The same spoiled file found at every start is kept once, not once per start.
    if (const std::optional<QString> kept = identicalAsideCopy(path, marker)) {
        std::filesystem::remove(asideNativePath(path), error);
        if (error) {
            throw DeviceFileError(QStringLiteral("Could not remove %1, already kept as %2: %3")
                                      .arg(path, *kept, QString::fromStdString(error.message()))
                                      .toStdString());
        }
        qWarning("The %s device file %s was already kept as %s", kind, qPrintable(path), qPrintable(*kept));
        return *kept;
    }
    // The first 19 characters reach to the seconds; the colons go because Windows file names
    // cannot hold them, so a time of 07:08:09.123456Z ends as 070809.
    const QString stem = path + marker + QString::fromStdString(UtcTime::now().toIsoString()).left(19).remove(QLatin1Char(':'));
    QString aside = stem;
    // The rename below can replace an existing file without asking, so a free name is sought
    // first; a second move within the same second gets "-2".
    for (int n = 2; pathTaken(aside); ++n)
        aside = stem + QStringLiteral("-%1").arg(n);
    std::filesystem::rename(asideNativePath(path), asideNativePath(aside), error);
    if (error) {
        throw DeviceFileError(QStringLiteral("Could not move aside %1: %2")
                                  .arg(path, QString::fromStdString(error.message()))
                                  .toStdString());
    }
    qWarning("The %s device file %s was moved to %s", kind, qPrintable(path), qPrintable(aside));
    return aside;
}

std::optional<Json> salvageJsonObject(std::string_view text, const KeepCutRecord& keepCut)
{
    SalvagingBuilder builder(keepCut);
    Json::sax_parse(text.begin(), text.end(), &builder);
    return builder.salvage();
}

DeviceReadOutcome readDocumentSync(const QString& path, bool fallBackToBak,
                                   const std::function<bool(const Json&)>& accept)
{
    DeviceReadOutcome outcome;
    std::optional<Json> salvaged;
    QStringList candidates{path};
    if (fallBackToBak)
        candidates << path + QStringLiteral(".bak");
    for (const QString& candidate : candidates) {
        Copy copy = readCopy(candidate, accept);
        // The first usable copy ends the search, so a .bak behind a good main file is neither read
        // nor listed.
        if (copy.state == CopyState::usable) {
            outcome.document = std::move(copy.document);
            break;
        }
        if (copy.state == CopyState::refused)
            outcome.foreign << candidate;
        if (copy.state != CopyState::damaged)
            continue;
        outcome.damaged << candidate;
        if (!salvaged && copy.salvaged)
            salvaged = std::move(copy.salvaged);
    }
    // A whole .bak beats a salvaged main file, and `damaged` still names the main file then. With
    // two salvaged copies the main file's is used, as it was read first.
    if (!outcome.document && salvaged) {
        outcome.document = std::move(salvaged);
        outcome.salvaged = true;
    }
    return outcome;
}

void moveDamagedCopiesAsideSync(const QString& path, const std::function<bool(const Json&)>& accept)
{
    // Both copies are checked even when the main file is good, unlike in readDocumentSync. If
    // moving the first throws, the second is left unexamined.
    for (const QString& candidate : {path, path + QStringLiteral(".bak")}) {
        const CopyState state = readCopy(candidate, accept).state;
        if (state == CopyState::damaged)
            moveAsideSync(candidate, AsideReason::damaged);
        else if (state == CopyState::refused)
            moveAsideSync(candidate, AsideReason::foreign);
    }
}

}  // namespace pemu
