#pragma once

#include "core/documents/DocumentBlocks.h"

#include <QByteArray>

namespace pemu::documents {

// Loads the fonts, lays the blocks out top to bottom on as many pages of the document's size
// as they need and returns the PDF, fonts embedded. Blocking: run it off the UI thread (see
// DocumentPrinting). Raises DocumentError when the fonts cannot be loaded, the margins leave
// no room, or a block that cannot be split is taller than a page.
QByteArray writePdf(const Document& document);

}  // namespace pemu::documents
