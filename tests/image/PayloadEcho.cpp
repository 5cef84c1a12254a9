// payload-echo: writes the payload this program finds in its own image to
// the file named by its argument (nothing when it is unstamped), so that a
// test can stamp it and compare. Exit 0 when written, 1 when not.
#include "image/OwnPayload.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out)
        return 1;
    const auto bytes = image::ownPayload();
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}
