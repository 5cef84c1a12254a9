#include "image/OwnPayload.h"

#include <link.h>

#include <algorithm>
#include <cstdint>

// The start of the payload section, defined by payload-segment.ld. Declared
// without a size or contents, so the compiler assumes nothing about them.
extern "C" const unsigned char sq_payload_area[];

namespace image {

namespace {

struct Search
{
    std::uintptr_t address = 0;
    std::span<const unsigned char> found;
};

// The loadable segment of this program that holds the payload's start, as
// the program headers the loader mapped describe it.
int findSegment(dl_phdr_info *info, std::size_t, void *data)
{
    auto *search = static_cast<Search *>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &p = info->dlpi_phdr[i];
        if (p.p_type != PT_LOAD)
            continue;
        const std::uintptr_t start = info->dlpi_addr + p.p_vaddr;
        const std::uintptr_t end = start + p.p_memsz;
        if (search->address >= start && search->address < end) {
            search->found = {sq_payload_area, end - search->address};
            return 1;
        }
    }
    return 0;
}

} // namespace

std::span<const unsigned char> ownPayload()
{
    Search search;
    search.address = reinterpret_cast<std::uintptr_t>(sq_payload_area);
    dl_iterate_phdr(findSegment, &search);
    // The stock program's placeholder is all zero bytes.
    const auto &bytes = search.found;
    if (std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }))
        return {};
    return bytes;
}

} // namespace image
