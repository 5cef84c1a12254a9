// The host's half of the payload (roster/core/Payload.h): a sealed roster
// and the build values laid out as one run of bytes, the digest last. What
// the release step stamps into the stock programs, and what rostergen
// payload writes to a file.
#pragma once

#include "roster/intake/Sealer.h"

#include <string>
#include <vector>

namespace roster {

struct PayloadValues
{
    std::u16string appTitle, contactPhone, releaseVersion;
};

// Empty if the image is not a whole sealed roster (no slots, or a column
// whose size is not its slots' entries).
std::vector<unsigned char> payloadBytes(const SealedImage &image, const PayloadValues &values);

} // namespace roster
