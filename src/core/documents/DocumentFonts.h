#pragma once

#include "core/documents/DocumentBlocks.h"

#include <QFont>
#include <QStringList>

class QPaintDevice;

namespace pemu::documents {

// The font families a document's files registered under.
struct FontFamilies {
    QString regular;
    QString bold;
    QString latinRegular;
    QString latinBold;

    // The face of a run: its family first, the Latin family after it for the characters the
    // first has no glyph for, at the run's size for the device.
    QFont fontFor(const TextRun& run, const QPaintDevice* device) const;
};

// Reads the four files and registers them with the font database (a file's contents once per
// process, so repeated documents do not grow the database). Raises DocumentError naming the
// file that cannot be read or is no usable font. Any thread.
FontFamilies loadFontFiles(const FontFiles& files);

}  // namespace pemu::documents
