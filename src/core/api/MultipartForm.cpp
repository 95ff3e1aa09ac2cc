/*
 * Builds the multipart body that uploads an invoice image with its branch number. The form maker
 * opens the file first, so an unreadable one fails before anything is built, then sets a fresh
 * boundary and adds the text part and the file part. The caller receives one form that also owns
 * the open file.
 */
#include "core/api/MultipartForm.h"

#include "core/util/DeviceFiles.h"
#include "core/util/Uuid.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkRequest>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace pemu {

QByteArray multipartBoundary()
{
    static constexpr std::string_view prefix = "pemu-retail-upload-";
    static constexpr std::string_view alphabet = "+_-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static_assert(prefix.size() == 19 && alphabet.size() == 66);
    // Bytes at or above the largest multiple of 66 are drawn again, so every character is
    // equally likely.
    constexpr unsigned limit = 256 - 256 % alphabet.size();
    QByteArray boundary(prefix.data(), prefix.size());
    std::array<std::uint8_t, 64> pool{};
    // Starting at the end makes the first pass fill the pool. Refills are normal: 64 bytes give
    // about 49 usable characters on average.
    size_t used = pool.size();
    while (boundary.size() < 70) {
        if (used == pool.size()) {
            secureRandomBytes(pool.data(), pool.size());
            used = 0;
        }
        const std::uint8_t byte = pool[used++];
        // The limit is 256 - 58 = 198, three full runs of the alphabet: byte 197 gives index 65,
        // the last character, and 198 to 255 are skipped.
        if (byte < limit) {
            boundary.append(alphabet[byte % alphabet.size()]);
        }
    }
    return boundary;
}

QByteArray multipartFileName(const QString& path)
{
    // Without a separator both searches give -1, so the name starts at 0 and is the whole path.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QByteArray name = path.mid(cut + 1).toUtf8();
    QByteArray escaped;
    escaped.reserve(name.size());
    for (const char c : name) {
        switch (c) {
        case '"':
            escaped.append("%22");
            break;
        case '\r':
            escaped.append("%0D");
            break;
        case '\n':
            escaped.append("%0A");
            break;
        default:
            escaped.append(c);
        }
    }
    return escaped;
}

QHttpMultiPart* invoiceImageForm(long long branchId, const QString& imagePath)
{
    auto file = std::make_unique<QFile>(imagePath);
    if (!file->open(QIODevice::ReadOnly)) {
        throw DeviceFileError("Cannot read the image file " + imagePath.toStdString() + ": "
                              + file->errorString().toStdString());
    }
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    // The image is not searched for the boundary; its randomness keeps the two from colliding.
    form->setBoundary(multipartBoundary());

    QHttpPart branch;
    branch.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"branch_id\""));
    branch.setBody(QByteArray::number(branchId));
    form->append(branch);

    QHttpPart image;
    image.setHeader(QNetworkRequest::ContentDispositionHeader,
                    QByteArray("form-data; name=\"image\"; filename=\"") + multipartFileName(imagePath) + '"');
    image.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    image.setBodyDevice(file.get());
    // The part only borrows the device, so the file must live as long as the form; as a child it
    // is deleted with it.
    file.release()->setParent(form.get());
    form->append(image);
    return form.release();
}

}  // namespace pemu
