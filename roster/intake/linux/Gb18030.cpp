// GB18030 by glibc's iconv, which stops at the first byte it cannot take
// and so says where the file is bad.
#include "roster/intake/CsvReader.h"

#include <iconv.h>

#include <bit>

namespace roster::csv {

namespace {

// glibc writes UTF-16 in the byte order asked for; ask for the host's so the
// output is char16_t data as it stands.
constexpr const char *kUtf16Host =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

class Iconv
{
public:
    Iconv(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    {}
    ~Iconv()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return m_cd; }

private:
    iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
};

} // namespace

bool decodeGb18030(std::string_view bytes, std::u16string *text, std::size_t *badOffset)
{
    Iconv cd(kUtf16Host, "GB18030");
    if (!cd.valid()) {
        *badOffset = 0;
        return false;
    }
    // One byte never yields more than one UTF-16 unit, and four bytes at
    // most two, so the output fits in as many units as there are bytes.
    std::u16string out(bytes.size(), u'\0');
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    char *outPtr = reinterpret_cast<char *>(out.data());
    size_t outLeft = out.size() * sizeof(char16_t);
    const size_t rc = iconv(cd.handle(), &in, &inLeft, &outPtr, &outLeft);
    if (rc == size_t(-1) || inLeft != 0) {
        *badOffset = std::size_t(in - bytes.data());
        return false;
    }
    out.resize(std::size_t(outPtr - reinterpret_cast<char *>(out.data())) / sizeof(char16_t));
    *text = std::move(out);
    return true;
}

} // namespace roster::csv
