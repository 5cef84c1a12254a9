/*
 * Finds the program's own payload at run time by following the headers of the mapped image to its
 * section table, and returns a view into that image without copying; a failed check or a missing
 * section gives an empty span.
 */
#include "image/OwnPayload.h"

#include "image/PayloadSection.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace image {

// The payload section in this program's own section table, as the loader
// mapped the image: headers and sections alike lie inside SizeOfImage.
std::span<const unsigned char> ownPayload()
{
    const auto *base = reinterpret_cast<const unsigned char *>(GetModuleHandleW(nullptr));
    if (!base)
        return {};
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return {};
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE)
        return {};
    const DWORD imageSize = nt->OptionalHeader.SizeOfImage;
    const IMAGE_SECTION_HEADER *sections = IMAGE_FIRST_SECTION(nt);
    // A section name is padded with zeros but need not end in one, so the whole field is compared;
    // kPayloadSection must fit in it.
    char wanted[IMAGE_SIZEOF_SHORT_NAME] = {};
    std::copy(kPayloadSection.begin(), kPayloadSection.end(), wanted);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
        const IMAGE_SECTION_HEADER &s = sections[i];
        if (std::memcmp(s.Name, wanted, sizeof wanted) != 0)
            continue;
        const DWORD address = s.VirtualAddress, size = s.Misc.VirtualSize;
        // Subtracting avoids address + size, which could wrap around in 32 bits.
        if (address > imageSize || size > imageSize - address)
            return {};
        return {base + address, size};
    }
    return {};
}

} // namespace image
