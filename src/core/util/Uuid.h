#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pemu {

// Bytes from the operating system's secure random source (OpenSSL's RAND_bytes).
void secureRandomBytes(std::uint8_t* out, std::size_t count);

// Version-4 UUID text in lowercase 8-4-4-4-12 form from 16 secure random bytes.
std::string uuidV4();
std::string uuidV4FromBytes(std::array<std::uint8_t, 16> bytes);

}  // namespace pemu
