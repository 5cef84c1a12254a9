/*
 * Tells the kind of a file from its first bytes and, for a zip, from the members it names. The OLE
 * and zip signatures are tested first, and what matches none of them is text. A zip that opens is
 * judged by its directory, with the workbook part asked for before the mimetype; one that does not
 * open is judged by its local headers instead.
 */
#include "roster/sheet/FileKind.h"

#include "roster/sheet/Text.h"
#include "roster/sheet/ZipArchive.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace roster::sheet {

namespace {

constexpr unsigned char kOleSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::string_view kWorkbookPart = "xl/workbook.xml";
constexpr std::string_view kWorkbookFolder = "xl/";
constexpr std::string_view kMimetypePart = "mimetype";
constexpr std::string_view kOdsMimetype = "application/vnd.oasis.opendocument.spreadsheet";

bool startsWith(std::span<const unsigned char> bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() &&
           std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// Little-endian: the bytes 1E 00 read as 30. The caller must have checked that at + 1 lies inside
// `bytes`.
unsigned le16(std::span<const unsigned char> bytes, std::size_t at)
{
    return unsigned(bytes[at]) | unsigned(bytes[at + 1]) << 8;
}

// A zip whose central directory cannot be read (cut short, say): its
// local headers, walked by their signature, still name its members.
FileKind sniffLocalHeaders(std::span<const unsigned char> bytes)
{
    constexpr std::string_view signature("PK\x03\x04", 4);
    constexpr std::size_t headerBytes = 30;
    const std::string_view all(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    bool first = true;
    // The search goes on one byte after each hit instead of jumping over the member, so it needs
    // no data size from the header.
    for (std::size_t at = all.find(signature); at != std::string_view::npos;
         at = all.find(signature, at + 1)) {
        // The 30 fixed bytes must be there before the name length (offset 26) and the extra length
        // (offset 28) are read.
        if (at + headerBytes > all.size())
            break;
        const std::size_t nameBytes = le16(bytes, at + 26);
        const std::size_t extraBytes = le16(bytes, at + 28);
        if (at + headerBytes + nameBytes > all.size())
            break;
        const std::string name = text::asciiLower(all.substr(at + headerBytes, nameBytes));
        // The workbook part may be among what was lost; any part of the
        // workbook's folder tells.
        if (name.starts_with(kWorkbookFolder))
            return FileKind::Xlsx;
        // An OpenDocument file starts with its mimetype, stored.
        const std::size_t data = at + headerBytes + nameBytes + extraBytes;
        // Method 0 at offset 8 means stored, so the mimetype can be compared without inflating.
        // The test of `data` has to come before substr, which throws for a position past the end.
        if (first && name == kMimetypePart && le16(bytes, at + 8) == 0 && data <= all.size() &&
            all.substr(data).starts_with(kOdsMimetype))
            return FileKind::Ods;
        first = false;
    }
    return FileKind::OtherZip;
}

} // namespace

FileKind sniffFileKind(std::span<const unsigned char> bytes)
{
    if (bytes.size() >= sizeof kOleSignature &&
        std::equal(std::begin(kOleSignature), std::end(kOleSignature), bytes.begin()))
        return FileKind::OleCompound;
    // A zip starts with a local header (03 04), with the end record when it is empty (05 06), or
    // with the marker of a split archive (07 08).
    if (!startsWith(bytes, std::string_view("PK\x03\x04", 4)) &&
        !startsWith(bytes, std::string_view("PK\x05\x06", 4)) &&
        !startsWith(bytes, std::string_view("PK\x07\x08", 4)))
        return FileKind::Text;

    Limits limits;
    // The mimetype is one short line.
    limits.partBytes = 1024;
    ZipArchive zip;
    if (!zip.open(bytes, limits).empty())
        return sniffLocalHeaders(bytes);
    if (zip.contains(kWorkbookPart))
        return FileKind::Xlsx;
    if (zip.contains(kMimetypePart)) {
        std::string mimetype;
        const std::string error = zip.read(kMimetypePart, [&](std::string_view chunk) {
            mimetype += chunk;
            return std::string();
        });
        // A mimetype written with a line end or spaces after it still has to equal the constant.
        while (!mimetype.empty() &&
               (mimetype.back() == '\n' || mimetype.back() == '\r' || mimetype.back() == ' '))
            mimetype.pop_back();
        if (error.empty() && mimetype == kOdsMimetype)
            return FileKind::Ods;
    }
    return FileKind::OtherZip;
}

} // namespace roster::sheet
