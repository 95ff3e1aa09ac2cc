/*
 * Turns font files into family names Qt can find, and text runs into fonts that use those names.
 * loadFontFiles passes each path through registeredFamily, which looks the file's contents up in
 * one process-wide table before registering them. The resulting FontFamilies then serves fontFor
 * without touching the files again.
 */
#include "core/documents/DocumentFonts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFontDatabase>
#include <QHash>

#include <mutex>

namespace pemu::documents {

namespace {

// Family names keyed by the SHA-256 of the file's bytes, so one font under two paths is registered
// once. Hold the mutex for every use of the map.
struct Registrations {
    std::mutex mutex;
    QHash<QByteArray, QString> familyByDigest;
};

Registrations& registrations()
{
    static Registrations instance;
    return instance;
}

QString registeredFamily(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw DocumentError("The font file cannot be read: " + path.toStdString());
    const QByteArray bytes = file.readAll();
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);

    Registrations& r = registrations();
    // Held from lookup to insert, so two threads cannot both register the same new font. Reading
    // and hashing stay outside it.
    const std::lock_guard lock(r.mutex);
    const auto known = r.familyByDigest.constFind(digest);
    if (known != r.familyByDigest.constEnd())
        return *known;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    // A negative id means Qt refused the data. Nothing is stored then, so a later call tries
    // again.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw DocumentError("The font file is not a usable font: " + path.toStdString());
    r.familyByDigest.insert(digest, families.first());
    return families.first();
}

}  // namespace

QFont FontFamilies::fontFor(const TextRun& run, const QPaintDevice* device) const
{
    QFont font;
    font.setFamilies(run.bold ? QStringList{bold, latinBold} : QStringList{regular, latinRegular});
    font.setWeight(run.bold ? QFont::Bold : QFont::Normal);
    font.setPointSizeF(run.size);
    // Glyph positions from the design, not from a screen's pixel grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    return device ? QFont(font, device) : font;
}

FontFamilies loadFontFiles(const FontFiles& files)
{
    FontFamilies families;
    families.regular = registeredFamily(files.regular);
    families.bold = registeredFamily(files.bold);
    families.latinRegular = registeredFamily(files.latinRegular);
    families.latinBold = registeredFamily(files.latinBold);
    return families;
}

}  // namespace pemu::documents
