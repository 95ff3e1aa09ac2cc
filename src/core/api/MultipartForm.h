#pragma once

#include <QByteArray>
#include <QString>

class QHttpMultiPart;

namespace pemu {

// "pemu-retail-upload-" followed by 51 characters drawn with the secure random source from
// "+", "_", "-", ".", the digits and the letters: 70 characters in all.
QByteArray multipartBoundary();

// The file name of a part: what follows the last "/" or "\" of the path (on every platform),
// with '"', CR and LF escaped as %22, %0D and %0A so the header cannot be broken.
QByteArray multipartFileName(const QString& path);

// The invoice-image form: a text field "branch_id" and the file part "image"
// (application/octet-stream), streamed from disk with its length known in advance.
// Raises pemu::DeviceFileError when the file cannot be opened.
QHttpMultiPart* invoiceImageForm(long long branchId, const QString& imagePath);

}  // namespace pemu
