// The payload that the stamp put into this running program (tools/stamp,
// image/elf/ElfStamp.h, image/pe/PeStamp.h), found through the program's own
// image headers as the loader mapped them: no file is read, not even the
// program's own. The implementation is the platform's, picked by CMake
// (elf/OwnPayload.cpp, pe/OwnPayload.cpp).
#pragma once

#include <span>

namespace image {

// The bytes the stamp put into this running program, up to the end of what
// the loader mapped of them (a reader finds the payload's own length in its
// header). Empty when the program was never stamped.
std::span<const unsigned char> ownPayload();

} // namespace image
