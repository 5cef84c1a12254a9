// The three kinds of stock program that a release stamps, in one table: the
// file each is (in a folder of stock programs and in a release), what the
// office calls it, and its stamper. Each kind knows its files by their first
// bytes; they are tried in this order. The host tools (stamp, rostergen's
// release and verify) go through this table.
#pragma once

#include "image/Stamped.h"
#include "image/elf/ElfStamp.h"
#include "image/page/PageStamp.h"
#include "image/pe/PeStamp.h"

#include <optional>
#include <span>
#include <vector>

namespace image {

struct StockProgram
{
    const char *file; // its name in a folder of stock programs and in a release
    const char *what; // UTF-8, as the office's messages name it
    bool (*isStockProgram)(std::span<const unsigned char> file);
    Stamped (*stamp)(std::span<const unsigned char> stock, std::span<const unsigned char> payload);
    std::optional<std::vector<unsigned char>> (*stampedPayload)(
        std::span<const unsigned char> file);
};

inline constexpr StockProgram kStockPrograms[] = {
    {"score-query", "Linux 版程序", elf::isStockProgram, elf::stamp, elf::stampedPayload},
    {"score-query.exe", "Windows 版程序", pe::isStockProgram, pe::stamp, pe::stampedPayload},
    {"score-query.html", "网页版", page::isStockProgram, page::stamp, page::stampedPayload},
};

// The kind of program `file` is, or nullptr.
inline const StockProgram *stockProgramOf(std::span<const unsigned char> file)
{
    for (const StockProgram &p : kStockPrograms)
        if (p.isStockProgram(file))
            return &p;
    return nullptr;
}

} // namespace image
