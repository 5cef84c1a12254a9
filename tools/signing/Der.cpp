/*
 * Builds and reads single DER elements; nesting comes from passing one element's bytes as a part
 * of another. Reading returns views into the input, so that input must outlive them. No state is
 * kept.
 */
#include "tools/signing/Der.h"

namespace signing::der {

Bytes element(unsigned char tag, std::initializer_list<std::span<const unsigned char>> parts)
{
    std::size_t length = 0;
    for (std::span<const unsigned char> p : parts)
        length += p.size();
    Bytes out{tag};
    // Lengths below 128 fit in one byte. Longer ones get a count byte and then big-endian digits:
    // 300 is 0x12C, collected as 2C 01 and written reversed as 82 01 2C.
    if (length < 0x80) {
        out.push_back(static_cast<unsigned char>(length));
    } else {
        unsigned char digits[sizeof(std::size_t)];
        std::size_t n = 0;
        for (std::size_t rest = length; rest != 0; rest >>= 8)
            digits[n++] = static_cast<unsigned char>(rest);
        out.push_back(static_cast<unsigned char>(0x80 | n));
        while (n > 0)
            out.push_back(digits[--n]);
    }
    for (std::span<const unsigned char> p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::optional<Element> read(std::span<const unsigned char> in)
{
    // Tag numbers of 31 and up continue in further bytes and are refused. So is input too short
    // for a tag and a length.
    if (in.size() < 2 || (in[0] & 0x1f) == 0x1f)
        return std::nullopt;
    std::size_t header = 2, length = in[1];
    if (length & 0x80) {
        const std::size_t n = length & 0x7f;
        // Indefinite lengths (0x80) and lengths past 4 GiB are not DER here.
        if (n == 0 || n > 4 || in.size() < 2 + n)
            return std::nullopt;
        length = 0;
        for (std::size_t i = 0; i < n; ++i)
            length = (length << 8) | in[2 + i];
        header += n;
    }
    // Header bytes are known to lie inside the input here, so the subtraction cannot wrap, as
    // adding header and length could where std::size_t has 32 bits. Bytes after the element are
    // allowed; size tells the caller where they start.
    if (length > in.size() - header)
        return std::nullopt;
    return Element{in[0], in.subspan(header, length), header + length};
}

} // namespace signing::der
