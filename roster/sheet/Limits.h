// How much of a spreadsheet file the reader takes before it refuses it. A
// roster's file comes from the office, but it may be anything that was
// named .xlsx: every bound below keeps a hostile or broken file to a fixed
// cost in memory and time, and each refusal names the bound it hit. The
// defaults are far above any roster (the sealed tables hold at most 161,280
// candidates) and within what a build machine can spare.
#pragma once

#include <cstddef>
#include <cstdint>

namespace roster::sheet {

// The whole file is read into memory: an .xlsx of this size holds far more
// than any roster's sheet.
inline constexpr std::size_t kMaxFileBytes = std::size_t(128) << 20;
// Members of the zip, at most; a workbook has a few dozen.
inline constexpr int kMaxZipEntries = 10'000;
// Bytes one member may inflate to, whatever its header claims, and all the
// members read together.
inline constexpr std::uint64_t kMaxPartBytes = std::uint64_t(512) << 20;
inline constexpr std::uint64_t kMaxInflatedBytes = std::uint64_t(1) << 30;
// Inflated bytes per compressed byte, checked once a member has inflated
// kRatioCheckedFrom bytes: a roster's sheet compresses about 8 to 15 times,
// a zip bomb about 1000 times.
inline constexpr std::uint64_t kMaxInflateRatio = 250;
inline constexpr std::uint64_t kRatioCheckedFrom = std::uint64_t(4) << 20;
// Rows that hold a value: more than a roster could ever have.
inline constexpr int kMaxRows = 200'000;
// Excel's own limits of a sheet and of a cell's text (in UTF-16 units, as
// Excel counts characters).
inline constexpr int kMaxColumns = 16'384;
inline constexpr int kMaxRowNumber = 1'048'576;
inline constexpr int kMaxCellChars = 32'767;
// Cells that hold a value, in the whole sheet: twenty a row at kMaxRows.
inline constexpr std::size_t kMaxCells = 4'000'000;
inline constexpr std::size_t kMaxSharedStrings = 4'000'000;
// Text held in memory: the shared strings and the values of the cells.
inline constexpr std::uint64_t kMaxTextBytes = std::uint64_t(128) << 20;
inline constexpr std::size_t kMaxMergedRanges = 100'000;
// Excel keeps at most 64,000 cell formats, each code at most 255
// characters, and sheet names of at most 31 (other writers allow longer).
inline constexpr std::size_t kMaxCellFormats = 65'536;
inline constexpr std::size_t kMaxFormatCodeBytes = 1024;
inline constexpr std::size_t kMaxSheetNameChars = 255;
// What a relationship may name: ids and part names longer than these name
// nothing a writer makes, and are passed over.
inline constexpr std::size_t kMaxRelationshipIdBytes = 255;
inline constexpr std::size_t kMaxPartNameBytes = 1024;
// XML from one '<' to the next: a tag with its attributes, or the text
// between two tags. A cell's longest text, escaped, is under 700 KB. This
// bounds what expat has to hold at once.
inline constexpr std::size_t kMaxMarkupBytes = std::size_t(1) << 20;
// Elements open at once; a worksheet nests about eight deep.
inline constexpr int kMaxXmlDepth = 100;

struct Limits
{
    std::size_t fileBytes = kMaxFileBytes;
    int zipEntries = kMaxZipEntries;
    std::uint64_t partBytes = kMaxPartBytes;
    std::uint64_t inflatedBytes = kMaxInflatedBytes;
    std::uint64_t inflateRatio = kMaxInflateRatio;
    std::uint64_t ratioCheckedFrom = kRatioCheckedFrom;
    int rows = kMaxRows;
    int cellChars = kMaxCellChars;
    std::size_t cells = kMaxCells;
    std::size_t sharedStrings = kMaxSharedStrings;
    std::uint64_t textBytes = kMaxTextBytes;
    std::size_t mergedRanges = kMaxMergedRanges;
};

} // namespace roster::sheet
