// A Windows program as Authenticode sees it: where the checksum, the
// certificate table's directory entry and the certificate table are, and the
// file's hash with those left out. Read with the system's own PE structures
// (winnt.h), every offset checked against the file first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace signing {

struct PeImage
{
    std::size_t checksumAt = 0;      // the optional header's CheckSum field
    std::size_t securityEntryAt = 0; // IMAGE_DIRECTORY_ENTRY_SECURITY's {offset, size}
    std::size_t dataEnd = 0;         // end of the headers and the sections' data
    std::uint32_t certTableAt = 0;   // the certificate table (a file offset), 0 if none
    std::uint32_t certTableSize = 0;
};

// The layout of `file`; an empty string, or why it is no program to sign or
// check (in Chinese).
std::string readPeImage(std::span<const unsigned char> file, PeImage &out);

using Sha256 = std::array<unsigned char, 32>;

// SHA-256 of bytes (bcrypt); false if the system would not compute it.
bool sha256(std::span<const std::span<const unsigned char>> parts, Sha256 &out);

// The Authenticode hash of the first `end` bytes of `file` (the whole file
// when unsigned, up to the certificate table when signed): everything but
// the checksum and the certificate table's directory entry.
bool authenticodeHash(std::span<const unsigned char> file, const PeImage &image, std::size_t end,
                      Sha256 &out);

} // namespace signing
