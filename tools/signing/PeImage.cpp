/*
 * Finds the places in a PE file that Authenticode treats specially and hashes the file around
 * them. readPeImage() walks from the DOS header over the NT headers to the section table and fills
 * a PeImage with file offsets. authenticodeHash() takes those offsets, cuts the file into three
 * ranges and passes them to sha256(), which hashes a list of parts as if they were joined. The
 * layout must therefore come from a successful readPeImage() on the same headers; bytes appended
 * later do not disturb it.
 */
#include "tools/signing/PeImage.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace signing {

namespace {

// Written as a subtraction after the first test, so a huge offset or length from a damaged file
// cannot wrap around and seem to fit.
bool inside(std::size_t size, std::uint64_t offset, std::uint64_t length)
{
    return offset <= size && length <= size - offset;
}

template <typename T> bool readAt(std::span<const unsigned char> f, std::uint64_t at, T &out)
{
    if (!inside(f.size(), at, sizeof(T)))
        return false;
    // Copied instead of read through a cast pointer, since offsets from the file need not be
    // aligned for T.
    std::memcpy(&out, f.data() + at, sizeof(T));
    return true;
}

// The fields Authenticode needs, from either kind of optional header.
template <typename Optional>
std::string readOptional(std::span<const unsigned char> f, std::uint64_t optionalAt,
                         std::uint64_t optionalSize, PeImage &out, std::uint64_t &sizeOfHeaders)
{
    Optional o;
    const std::uint64_t directoriesAt = offsetof(Optional, DataDirectory);
    if (optionalSize < directoriesAt || !readAt(f, optionalAt, o))
        return "Windows 程序文件已损坏：可选头被截断";
    // The security entry has index 4, so the header must announce at least 5 directories and have
    // room for them: in the 64-bit form they start at 112, and 112 + 8 * 5 = 152 bytes are needed.
    if (o.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_SECURITY ||
        directoriesAt + 8ull * (IMAGE_DIRECTORY_ENTRY_SECURITY + 1) > optionalSize)
        return "Windows 程序文件的数据目录里没有证书表的位置，无法签名";
    out.checksumAt = std::size_t(optionalAt + offsetof(Optional, CheckSum));
    out.securityEntryAt =
        std::size_t(optionalAt + directoriesAt + 8ull * IMAGE_DIRECTORY_ENTRY_SECURITY);
    out.certTableAt = o.DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY].VirtualAddress;
    out.certTableSize = o.DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY].Size;
    sizeOfHeaders = o.SizeOfHeaders;
    return {};
}

} // namespace

std::string readPeImage(std::span<const unsigned char> f, PeImage &out)
{
    // Cleared first, so values from an earlier file cannot remain. After an error some fields may
    // already be filled and mean nothing.
    out = PeImage{};
    IMAGE_DOS_HEADER dos;
    DWORD signature = 0;
    IMAGE_FILE_HEADER header;
    WORD magic = 0;
    if (!readAt(f, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0)
        return "不是 Windows 程序文件";
    const std::uint64_t ntAt = std::uint64_t(dos.e_lfanew);
    if (!readAt(f, ntAt, signature) || signature != IMAGE_NT_SIGNATURE)
        return "不是 Windows 程序文件（没有 PE 头）";
    // The 4 is the length of the PE signature. The optional header's first WORD tells the 32-bit
    // from the 64-bit form, which place the data directories differently.
    const std::uint64_t optionalAt = ntAt + 4 + sizeof(IMAGE_FILE_HEADER);
    if (!readAt(f, ntAt + 4, header) || !readAt(f, optionalAt, magic))
        return "Windows 程序文件已损坏：文件头被截断";
    std::uint64_t sizeOfHeaders = 0;
    std::string why;
    if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        why = readOptional<IMAGE_OPTIONAL_HEADER64>(f, optionalAt, header.SizeOfOptionalHeader, out,
                                                    sizeOfHeaders);
    else if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        why = readOptional<IMAGE_OPTIONAL_HEADER32>(f, optionalAt, header.SizeOfOptionalHeader, out,
                                                    sizeOfHeaders);
    else
        why = "Windows 程序文件已损坏：可选头的类型不对";
    if (!why.empty())
        return why;
    const std::uint64_t sectionsAt = optionalAt + header.SizeOfOptionalHeader;
    // The whole section table must lie within the headers, and the headers within the file. That
    // is why the loop below does not look at the result of readAt().
    if (sizeOfHeaders > f.size() ||
        !inside(std::size_t(sizeOfHeaders), sectionsAt,
                std::uint64_t(header.NumberOfSections) * sizeof(IMAGE_SECTION_HEADER)))
        return "Windows 程序文件已损坏：节表超出了文件头";
    // Ends up as the furthest byte used by headers or sections: headers of 0x400 and one section
    // at 0x400 of 0x200 bytes give 0x600. Sections need not be in file order, hence the maximum.
    std::uint64_t end = sizeOfHeaders;
    for (WORD i = 0; i < header.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER s;
        readAt(f, sectionsAt + i * sizeof(IMAGE_SECTION_HEADER), s);
        // A section without data in the file, such as uninitialised data, has no range to check.
        if (s.SizeOfRawData == 0)
            continue;
        if (!inside(f.size(), s.PointerToRawData, s.SizeOfRawData))
            return "Windows 程序文件已损坏：有一节超出了文件末尾";
        end = std::max<std::uint64_t>(end, std::uint64_t(s.PointerToRawData) + s.SizeOfRawData);
    }
    out.dataEnd = std::size_t(end);
    // A certificate table that overlaps headers or sections is refused. A size of 0 counts as
    // having no table, whatever the offset says.
    if (out.certTableSize != 0 &&
        (out.certTableAt < out.dataEnd || !inside(f.size(), out.certTableAt, out.certTableSize)))
        return "Windows 程序文件的证书表不在节的数据之后，或超出了文件末尾";
    return {};
}

// Once a step fails, ok stays false and the later hashing steps are skipped, but the clean-up at
// the end still runs. The contents of out count only when the result is true.
bool sha256(std::span<const std::span<const unsigned char>> parts, Sha256 &out)
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
        return false;
    DWORD objectSize = 0, got = 0;
    bool ok =
        BCryptGetProperty(algorithm, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectSize),
                          sizeof objectSize, &got, 0) == 0;
    // Windows 7 wants the hash object's memory from the caller.
    std::vector<UCHAR> object(ok ? objectSize : 0);
    BCRYPT_HASH_HANDLE hash = nullptr;
    ok = ok && BCryptCreateHash(algorithm, &hash, object.data(), objectSize, nullptr, 0, 0) == 0;
    for (std::span<const unsigned char> part : parts) {
        // BCryptHashData takes at most a ULONG at a time.
        for (std::size_t at = 0; ok && at < part.size(); at += 1u << 30) {
            // A part of 2.5 GiB goes in as 1 GiB, 1 GiB and 0.5 GiB.
            const std::size_t n = std::min<std::size_t>(part.size() - at, 1u << 30);
            ok = BCryptHashData(hash, const_cast<PUCHAR>(part.data() + at), ULONG(n), 0) == 0;
        }
    }
    ok = ok && BCryptFinishHash(hash, out.data(), ULONG(out.size()), 0) == 0;
    if (hash)
        BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return ok;
}

bool authenticodeHash(std::span<const unsigned char> file, const PeImage &image, std::size_t end,
                      Sha256 &out)
{
    // Makes sure that the three ranges below are in order and inside the file, so none of their
    // lengths can wrap.
    if (end > file.size() || image.checksumAt + 4 > image.securityEntryAt ||
        image.securityEntryAt + 8 > end)
        return false;
    // With the NT headers at 128, a 64-bit program has its checksum at 216 and the security entry
    // at 296. The hash then covers 0 to 216, 220 to 296 and 304 to end, which leaves out 12 bytes.
    const std::span<const unsigned char> parts[] = {
        file.subspan(0, image.checksumAt),
        file.subspan(image.checksumAt + 4, image.securityEntryAt - image.checksumAt - 4),
        file.subspan(image.securityEntryAt + 8, end - image.securityEntryAt - 8),
    };
    return sha256(parts, out);
}

} // namespace signing
