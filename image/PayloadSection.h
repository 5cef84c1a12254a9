// The name of the section that holds the payload in a stamped program, ELF
// and PE alike (eight characters: a PE section name's most). The Linux
// program's placeholder is made under this name by elf/payload-segment.ld.
#pragma once

#include <string_view>

namespace image {
inline constexpr std::string_view kPayloadSection = ".payload";
}
