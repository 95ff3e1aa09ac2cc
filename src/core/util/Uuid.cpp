/*
 * Makes random identifiers; the formatting is separate from the random source, so given bytes
 * always yield the same text.
 */
#include "core/util/Uuid.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace pemu {

void secureRandomBytes(std::uint8_t* out, std::size_t count)
{
    // A failure raises, so that a caller never goes on with an unfilled buffer.
    if (RAND_bytes(out, static_cast<int>(count)) != 1)
        throw std::runtime_error("The secure random source failed");
}

std::string uuidV4FromBytes(std::array<std::uint8_t, 16> bytes)
{
    // Sets the version and variant bits and keeps the others: 0xFF becomes 0x4F in byte 6 and 0xBF
    // in byte 8.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0F];
    }
    return text;
}

std::string uuidV4()
{
    std::array<std::uint8_t, 16> bytes{};
    secureRandomBytes(bytes.data(), bytes.size());
    return uuidV4FromBytes(bytes);
}

}  // namespace pemu
