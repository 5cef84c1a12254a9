/*
 * Serves a zip from memory by answering minizip's file callbacks out of a Stream, which is a span
 * and a position. open() walks the central directory once and stores each entry's place under its
 * lower-case name; read() jumps to that place, inflates in chunks, and passes each to the sink
 * once it is within the limits. Both move the same minizip cursor, so a sink must not call read()
 * on the same archive.
 */
#include "roster/sheet/ZipArchive.h"

#include "roster/sheet/Text.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace roster::sheet {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// A zip entry's name has a 16-bit length.
constexpr std::size_t kMaxNameBytes = 0xFFFF;

const char *const kDamaged =
    "文件已损坏或不完整，不是一个完整的 .xlsx 工作簿（可能没有下载或复制完）："
    "请用 Excel 或 WPS 打开原表格，重新另存为 .xlsx 后再试";

// minizip's I/O over the buffer: the stream handle is the Stream itself.
voidpf ZCALLBACK openStream(voidpf opaque, const void *, int mode)
{
    // Only plain reading is granted; the null handle makes minizip's open fail.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    // This is the &m_stream set in open(), and minizip hands it to the other callbacks as
    // `stream`.
    return opaque;
}

uLong ZCALLBACK readStream(voidpf, voidpf stream, void *buffer, uLong size)
{
    auto *s = static_cast<ZipArchive::Stream *>(stream);
    // Compared before subtracting, since the unsigned difference would wrap if the position were
    // past the end. A short count tells minizip that the data has run out.
    const std::uint64_t left = s->position < s->bytes.size() ? s->bytes.size() - s->position : 0;
    const std::uint64_t n = std::min<std::uint64_t>(size, left);
    // An empty span may have a null data pointer, which memcpy must not be given even for 0 bytes.
    if (n > 0)
        std::memcpy(buffer, s->bytes.data() + s->position, std::size_t(n));
    s->position += n;
    return uLong(n);
}

uLong ZCALLBACK writeStream(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK tellStream(voidpf, voidpf stream)
{
    return static_cast<ZipArchive::Stream *>(stream)->position;
}

// Returns 0 on success and -1 on failure, leaving the position as it was. In 100 bytes with the
// base at 40, offset 60 lands on the end and 61 fails. Comparing with size - offset, after offset
// is known to fit, avoids a sum that could overflow.
long ZCALLBACK seekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *s = static_cast<ZipArchive::Stream *>(stream);
    const std::uint64_t size = s->bytes.size();
    std::uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = s->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = size;
        break;
    default:
        return -1;
    }
    // Only forward from the base, and never past the end: minizip seeks
    // to offsets it read from the file.
    if (offset > size || base > size - offset)
        return -1;
    s->position = base + offset;
    return 0;
}

int ZCALLBACK closeStream(voidpf, voidpf)
{
    // Nothing to release: the bytes belong to the caller of open().
    return 0;
}

int ZCALLBACK errorStream(voidpf, voidpf)
{
    return 0;
}

} // namespace

ZipArchive::~ZipArchive()
{
    if (m_zip)
        unzClose(static_cast<unzFile>(m_zip));
}

std::string ZipArchive::open(std::span<const unsigned char> bytes, const Limits &limits)
{
    m_limits = limits;
    m_stream.bytes = bytes;
    m_stream.position = 0;

    zlib_filefunc64_def io{};
    io.zopen64_file = openStream;
    io.zread_file = readStream;
    io.zwrite_file = writeStream;
    io.ztell64_file = tellStream;
    io.zseek64_file = seekStream;
    io.zclose_file = closeStream;
    io.zerror_file = errorStream;
    // minizip copies the table, so `io` may go out of scope, but it keeps this pointer until
    // unzClose; m_stream must stay where it is.
    io.opaque = &m_stream;
    unzFile zip = unzOpen2_64("", &io);
    if (!zip)
        return kDamaged;
    // Stored before the walk, so that the destructor closes the archive on the early returns below
    // too.
    m_zip = zip;

    // One byte more than the longest name, which leaves minizip room for the terminator.
    std::vector<char> name(kMaxNameBytes + 1);
    int entries = 0;
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        // Exactly zipEntries entries pass and the next is refused. Entries skipped for their long
        // names count as well.
        if (entries++ >= m_limits.zipEntries)
            return "文件里的压缩包有超过 " + std::to_string(m_limits.zipEntries) +
                   " 个部件（本工具的上限），不像是 Excel 工作簿：请确认选对了文件";
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK)
            return kDamaged;
        unz64_file_pos place{};
        if (unzGetFilePos64(zip, &place) != UNZ_OK)
            return kDamaged;
        // No part of a workbook has a name this long; it is never looked up.
        if (info.size_filename > kMaxPartNameBytes) {
            rc = unzGoToNextFile(zip);
            continue;
        }
        const std::string entry(name.data(), info.size_filename);
        // emplace leaves an existing key alone and reports false, so "xl/A.xml" and "XL/a.xml" are
        // taken as duplicates.
        if (!m_places
                 .emplace(text::asciiLower(entry),
                          std::pair{place.pos_in_zip_directory, place.num_of_file})
                 .second)
            return "文件的压缩包里有两个同名的部件" + text::quoted(entry) +
                   "，无法确定该读哪一个：请用 Excel 或 WPS 打开原表格，重新另存为 .xlsx 后再试";
        m_names.push_back(entry);
        rc = unzGoToNextFile(zip);
    }
    // Any code but end-of-list means the directory broke off midway.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return kDamaged;
    return {};
}

bool ZipArchive::contains(std::string_view name) const
{
    return m_places.count(text::asciiLower(name)) > 0;
}

std::string ZipArchive::damaged(std::string_view name, std::string_view what) const
{
    return "文件里的部件" + text::quoted(name) + std::string(what) +
           "，文件已损坏：请用 Excel 或 WPS 打开原表格，重新另存为 .xlsx 后再试";
}

std::string ZipArchive::read(std::string_view name, const Sink &sink)
{
    const auto found = m_places.find(text::asciiLower(name));
    if (!m_zip || found == m_places.end())
        return "文件里没有部件" + text::quoted(name);
    auto *zip = static_cast<unzFile>(m_zip);
    unz64_file_pos place{found->second.first, found->second.second};
    unz_file_info64 info{};
    if (unzGoToFilePos64(zip, &place) != UNZ_OK ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return damaged(name, "读不出来");
    // Bit 0 of a zip entry's flags marks it as encrypted.
    if (info.flag & 1)
        return "文件里的部件" + text::quoted(name) +
               "是加密的：请在 Excel 或 WPS 里去掉密码，重新另存为 .xlsx 后再试";
    // Method 0 is stored without compression.
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        return damaged(name, "用了 Excel 不用的压缩方式");
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return damaged(name, "读不出来");

    std::string error;
    std::vector<char> chunk(kChunkBytes);
    std::uint64_t inflated = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        const int n = unzReadCurrentFile(zip, chunk.data(), unsigned(chunk.size()));
        if (n < 0) {
            error = damaged(name, "解压失败");
            break;
        }
        if (n == 0) {
            // The end of the data is the only point where the totals can be compared with the
            // directory entry.
            if (inflated != info.uncompressed_size || crc != info.crc)
                error = damaged(name, "的校验值或长度与记录的不符");
            break;
        }
        inflated += std::uint64_t(n);
        // Never reset between reads, so reading a member twice counts it twice.
        m_inflated += std::uint64_t(n);
        if (inflated > m_limits.partBytes) {
            error = "文件里的部件" + text::quoted(name) + "解压后超过 " +
                    text::sizeText(m_limits.partBytes) +
                    "（本工具每个部件的上限），不像是考生名单：请确认选对了文件";
            break;
        }
        if (m_inflated > m_limits.inflatedBytes) {
            error = "文件解压后合计超过 " + text::sizeText(m_limits.inflatedBytes) +
                    "（本工具的上限），不像是考生名单：请确认选对了文件";
            break;
        }
        // Whole-number division: at a limit of 100, a part of 1000 compressed bytes passes with
        // 100999 inflated and fails with 101000. The max() prevents division by zero when the
        // entry claims no compressed bytes.
        if (inflated >= m_limits.ratioCheckedFrom &&
            inflated / std::max<std::uint64_t>(info.compressed_size, 1) > m_limits.inflateRatio) {
            error = "文件里的部件" + text::quoted(name) + "解压后是压缩时的 " +
                    std::to_string(m_limits.inflateRatio) +
                    " 倍以上（本工具的上限），像是专门做来耗尽内存的文件：请确认文件的来源";
            break;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.data()), uInt(n));
        error = sink(std::string_view(chunk.data(), std::size_t(n)));
        if (!error.empty())
            break;
    }
    // Reached after every break, so the member is closed on errors too. Closing can report a CRC
    // mismatch of its own, which counts only if nothing failed earlier.
    const int closed = unzCloseCurrentFile(zip);
    if (error.empty() && closed != UNZ_OK)
        error = damaged(name, "的校验值与记录的不符");
    return error;
}

} // namespace roster::sheet
