// The result of stamping a payload into a copy of a stock program (ELF, PE or
// the web page): the whole stamped file, or why it could not be made. Host
// side only: the office's tools and the tests use it, no program carries it.
#pragma once

#include <string>
#include <vector>

namespace image {

struct Stamped
{
    std::vector<unsigned char> bytes; // the stamped file
    std::string error;                // empty on success, else why, in Chinese (UTF-8)
};

} // namespace image
