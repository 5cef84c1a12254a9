// zip-xml-check ZIP MEMBER: the spreadsheet's three libraries linked and run.
// The zip is read into memory and opened from there through minizip's I/O
// callbacks, as the sheet reader opens one; MEMBER is inflated by zlib and
// parsed by expat. Prints the member's method and sizes, then "REF=TEXT" for
// each element with a ref attribute, in document order.
#include <expat.h>
#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Memory
{
    std::string bytes;
    ZPOS64_T pos = 0;
};

Memory &memoryOf(voidpf stream)
{
    return *static_cast<Memory *>(stream);
}

voidpf ZCALLBACK openMemory(voidpf opaque, const void *, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    memoryOf(opaque).pos = 0;
    return opaque;
}

uLong ZCALLBACK readMemory(voidpf, voidpf stream, void *buf, uLong size)
{
    Memory &m = memoryOf(stream);
    const ZPOS64_T left = m.bytes.size() - m.pos;
    const uLong n = left < size ? static_cast<uLong>(left) : size;
    std::memcpy(buf, m.bytes.data() + m.pos, n);
    m.pos += n;
    return n;
}

uLong ZCALLBACK writeMemory(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK tellMemory(voidpf, voidpf stream)
{
    return memoryOf(stream).pos;
}

long ZCALLBACK seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    Memory &m = memoryOf(stream);
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = m.pos;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = m.bytes.size();
        break;
    default:
        return -1;
    }
    if (offset > m.bytes.size() - base)
        return -1;
    m.pos = base + offset;
    return 0;
}

int ZCALLBACK closeMemory(voidpf, voidpf)
{
    return 0;
}
int ZCALLBACK errorMemory(voidpf, voidpf)
{
    return 0;
}

struct Cells
{
    std::string out;
    std::string ref;
    std::string text;
};

void XMLCALL startElement(void *data, const XML_Char *, const XML_Char **attributes)
{
    Cells &cells = *static_cast<Cells *>(data);
    for (int i = 0; attributes[i]; i += 2) {
        if (std::strcmp(attributes[i], "ref") == 0) {
            cells.ref = attributes[i + 1];
            cells.text.clear();
        }
    }
}

void XMLCALL endElement(void *data, const XML_Char *)
{
    Cells &cells = *static_cast<Cells *>(data);
    if (!cells.ref.empty())
        cells.out += cells.ref + "=" + cells.text + "\n";
    cells.ref.clear();
}

void XMLCALL characters(void *data, const XML_Char *s, int len)
{
    Cells &cells = *static_cast<Cells *>(data);
    if (!cells.ref.empty())
        cells.text.append(s, static_cast<std::size_t>(len));
}

int fail(const std::string &what)
{
    std::fprintf(stderr, "zip-xml-check: %s\n", what.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return fail("usage: zip-xml-check ZIP MEMBER");
    std::ifstream file(argv[1], std::ios::binary);
    if (!file)
        return fail(std::string("cannot read ") + argv[1]);
    Memory memory{std::string(std::istreambuf_iterator<char>(file), {})};

    zlib_filefunc64_def io{};
    io.zopen64_file = openMemory;
    io.zread_file = readMemory;
    io.zwrite_file = writeMemory;
    io.ztell64_file = tellMemory;
    io.zseek64_file = seekMemory;
    io.zclose_file = closeMemory;
    io.zerror_file = errorMemory;
    io.opaque = &memory;
    unzFile zip = unzOpen2_64("memory", &io);
    if (!zip)
        return fail("not a zip");
    unz_file_info64 info{};
    if (unzLocateFile(zip, argv[2], 1) != UNZ_OK ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK)
        return fail(std::string("no member ") + argv[2]);

    Cells cells;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &cells);
    XML_SetElementHandler(parser, startElement, endElement);
    XML_SetCharacterDataHandler(parser, characters);
    // Small reads, so that the text and its UTF-8 sequences reach expat in
    // pieces.
    char buffer[1000];
    int n = 0;
    bool parsed = true;
    while (parsed && (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        parsed = XML_Parse(parser, buffer, n, 0) == XML_STATUS_OK;
    parsed = parsed && n == 0 && XML_Parse(parser, nullptr, 0, 1) == XML_STATUS_OK;
    // Null when expat found nothing wrong (the inflating stopped it).
    const char *xmlError = XML_ErrorString(XML_GetErrorCode(parser));
    const std::string xmlProblem = xmlError ? xmlError : "the XML stops early";
    XML_ParserFree(parser);
    // Checks the CRC of what was inflated.
    const int closed = unzCloseCurrentFile(zip);
    unzClose(zip);
    if (n < 0 || closed != UNZ_OK)
        return fail("inflating " + std::string(argv[2]) +
                    " failed: " + std::to_string(n < 0 ? n : closed));
    if (!parsed)
        return fail("XML: " + xmlProblem);

    std::printf("%s: method %lu, %llu -> %llu bytes\n%s", argv[2], info.compression_method,
                static_cast<unsigned long long>(info.compressed_size),
                static_cast<unsigned long long>(info.uncompressed_size), cells.out.c_str());
    return 0;
}
