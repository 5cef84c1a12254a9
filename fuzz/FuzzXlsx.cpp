// libFuzzer target over the .xlsx reader (roster/sheet). An input is either
// a whole file, which exercises the zip layer (directory, headers, inflating,
// CRCs, bounds) and the sniffing, or, when it starts with 'X', the XML of a
// workbook's parts separated by NUL bytes (the workbook, its relationships,
// the styles, the shared strings, then the sheets), which the target puts
// into a stored zip with right CRCs, so that mutations reach the XML readers
// instead of stopping at a CRC. Every sheet the workbook names is read.
// What the reader gives must keep the shape its header promises, within the
// limits; a violation says what broke and aborts, so libFuzzer keeps the
// input.
#include "fuzz/Invariant.h"
#include "roster/intake/RosterIntake.h"
#include "roster/sheet/CellName.h"
#include "roster/sheet/FileKind.h"
#include "roster/sheet/Xlsx.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace roster::sheet;

namespace {

// Small bounds, so that every input stays fast and the bounds themselves
// are reached.
Limits fuzzLimits()
{
    Limits l;
    l.partBytes = 1 << 20;
    l.inflatedBytes = 4 << 20;
    l.ratioCheckedFrom = 64 << 10;
    l.rows = 2000;
    l.cells = 20000;
    l.sharedStrings = 20000;
    l.textBytes = 1 << 20;
    l.mergedRanges = 1000;
    l.zipEntries = 64;
    return l;
}

void put16(std::vector<unsigned char> &out, unsigned v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char> &out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A zip of stored members, as any writer makes one.
std::vector<unsigned char>
storedZip(const std::vector<std::pair<std::string, std::string_view>> &members)
{
    std::vector<unsigned char> out;
    std::vector<unsigned char> directory;
    for (const auto &[name, data] : members) {
        const std::uint32_t crc = std::uint32_t(
            crc32(0, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size())));
        const std::uint32_t offset = std::uint32_t(out.size());
        put32(out, 0x04034b50);
        for (unsigned v : {20u, 0u, 0u, 0u, 0x21u})
            put16(out, v);
        put32(out, crc);
        put32(out, std::uint32_t(data.size()));
        put32(out, std::uint32_t(data.size()));
        put16(out, unsigned(name.size()));
        put16(out, 0);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), data.begin(), data.end());

        put32(directory, 0x02014b50);
        for (unsigned v : {20u, 20u, 0u, 0u, 0u, 0x21u})
            put16(directory, v);
        put32(directory, crc);
        put32(directory, std::uint32_t(data.size()));
        put32(directory, std::uint32_t(data.size()));
        put16(directory, unsigned(name.size()));
        for (unsigned v : {0u, 0u, 0u, 0u})
            put16(directory, v);
        put32(directory, 0);
        put32(directory, offset);
        directory.insert(directory.end(), name.begin(), name.end());
    }
    const std::uint32_t directoryAt = std::uint32_t(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, unsigned(members.size()));
    put16(out, unsigned(members.size()));
    put32(out, std::uint32_t(directory.size()));
    put32(out, directoryAt);
    put16(out, 0);
    return out;
}

std::vector<unsigned char> partsZip(std::string_view parts)
{
    static const char *const kNames[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                         "xl/styles.xml", "xl/sharedStrings.xml"};
    std::vector<std::pair<std::string, std::string_view>> members;
    for (std::size_t i = 0;; ++i) {
        const std::size_t nul = parts.find('\0');
        const std::string_view part = parts.substr(0, nul);
        members.emplace_back(i < 4 ? std::string(kNames[i])
                                   : "xl/worksheets/sheet" + std::to_string(i - 3) + ".xml",
                             part);
        if (nul == std::string_view::npos || members.size() == 16)
            break;
        parts.remove_prefix(nul + 1);
    }
    return storedZip(members);
}

bool isStoredNumber(const std::string &s)
{
    char *end = nullptr;
    std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

std::size_t utf16Units(const std::string &s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
    return n;
}

void checkRead(std::span<const unsigned char> bytes, const WorkbookResult &r, const Limits &limits)
{
    if (!r.ok()) {
        // A refusal in Chinese, and nothing half-read beside it.
        bool han = false;
        for (unsigned char c : r.error)
            han = han || c >= 0xE4;
        CHECK(han);
        CHECK(r.workbook.sheets.empty() && r.workbook.sheet.rows.empty());
        return;
    }
    const Workbook &w = r.workbook;
    CHECK(sniffFileKind(bytes) == FileKind::Xlsx);
    CHECK(!w.sheets.empty());
    bool named = false;
    std::set<std::string> names;
    for (const SheetInfo &s : w.sheets) {
        named = named || s.name == w.sheet.name;
        CHECK(names.insert(s.name).second);
    }
    CHECK(named);

    const Sheet &sheet = w.sheet;
    CHECK(!sheet.formats.empty());
    CHECK(int(sheet.rows.size()) <= limits.rows);
    std::size_t cells = 0;
    std::uint64_t text = 0;
    int lastRow = 0;
    for (const Row &row : sheet.rows) {
        CHECK(row.number > lastRow && row.number <= kMaxRowNumber);
        lastRow = row.number;
        CHECK(!row.cells.empty());
        CHECK(sheet.row(row.number) == &row);
        int lastColumn = 0;
        for (const Cell &c : row.cells) {
            CHECK(c.column > lastColumn && c.column <= kMaxColumns);
            lastColumn = c.column;
            CHECK(row.cell(c.column) == &c);
            CHECK(c.format < sheet.formats.size());
            CHECK(utf16Units(c.value) <= std::size_t(limits.cellChars));
            CHECK(parseCellRef(cellName(row.number, c.column))->column == c.column);
            switch (c.kind) {
            case CellKind::Empty:
                CHECK(c.formula && c.value.empty());
                break;
            case CellKind::Boolean:
                CHECK(c.value == "0" || c.value == "1");
                break;
            case CellKind::Number:
                CHECK(isStoredNumber(c.value) && !sheet.formatOf(c).date);
                break;
            case CellKind::Error:
                CHECK(!c.value.empty());
                break;
            case CellKind::Text:
            case CellKind::Date:
                break;
            }
            ++cells;
            text += c.value.size();
        }
    }
    CHECK(cells <= limits.cells);
    CHECK(text <= limits.textBytes);
    CHECK(sheet.merged.size() <= limits.mergedRanges);
    for (const Range &m : sheet.merged)
        CHECK(m.firstRow >= 1 && m.firstRow <= m.lastRow && m.lastRow <= kMaxRowNumber &&
              m.firstColumn >= 1 && m.firstColumn <= m.lastColumn && m.lastColumn <= kMaxColumns);
    int lastHidden = 0;
    for (int c : sheet.hiddenColumns) {
        CHECK(c > lastHidden && c <= kMaxColumns);
        lastHidden = c;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Limits limits = fuzzLimits();
    std::vector<unsigned char> bytes;
    if (size > 0 && data[0] == 'X')
        bytes = partsZip(std::string_view(reinterpret_cast<const char *>(data) + 1, size - 1));
    else
        bytes.assign(data, data + size);

    const WorkbookResult first = readWorkbook(bytes, {}, limits);
    checkRead(bytes, first, limits);
    if (first.ok()) {
        CHECK(first.workbook.sheet.name == first.workbook.sheets.front().name);
        for (std::size_t i = 1; i < first.workbook.sheets.size() && i < 8; ++i) {
            const std::string &name = first.workbook.sheets[i].name;
            const WorkbookResult other = readWorkbook(bytes, name, limits);
            checkRead(bytes, other, limits);
            CHECK(!other.ok() || other.workbook.sheet.name == name);
        }
        // The workbooks this target makes reach the intake's typed cells,
        // which CSV mutations never build; every finding holds a message and
        // an error-free roster has one record per row below the header.
        const roster::IntakeResult intake = roster::checkRoster(
            std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
        CHECK(intake.spreadsheet);
        for (const roster::Finding &f : intake.findings)
            CHECK(!f.message.empty() && f.line >= 0 && f.column >= 0);
        CHECK(intake.hasErrors() || intake.records.size() < first.workbook.sheet.rows.size());
    }
    return 0;
}
