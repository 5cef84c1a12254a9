#include "image/pe/PeStamp.h"

#include "image/FileBytes.h"
#include "image/PayloadSection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace image::pe {

namespace {

// The PE/COFF layout (Microsoft's "PE Format"): offsets of the fields used
// here, from the start of the structure that holds them.
constexpr std::uint64_t kLfanewAt = 0x3c;
constexpr std::uint64_t kFileHeaderSize = 20;
constexpr std::uint64_t kSectionHeaderSize = 40;
constexpr std::uint64_t kMagicPe32 = 0x10b;
constexpr std::uint64_t kMagicPe32Plus = 0x20b;
// Optional header, both kinds.
constexpr std::uint64_t kSizeOfInitializedDataAt = 8;
constexpr std::uint64_t kSectionAlignmentAt = 32;
constexpr std::uint64_t kFileAlignmentAt = 36;
constexpr std::uint64_t kSizeOfImageAt = 56;
constexpr std::uint64_t kSizeOfHeadersAt = 60;
constexpr std::uint64_t kCheckSumAt = 64;
// The certificate table's data directory (index 4): an Authenticode signature.
constexpr std::uint64_t kSecurityDirectory = 4;
// Initialized data, readable; not writable, not executable.
constexpr std::uint32_t kPayloadCharacteristics = 0x00000040 | 0x40000000;
// A file alignment above this is a hostile file's, not a linker's.
constexpr std::uint64_t kMaxFileAlignment = 0x10000;

struct Section
{
    std::uint64_t at = 0; // where its header stands
    std::array<unsigned char, 8> name{};
    std::uint64_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawPointer = 0;
};

struct Layout
{
    std::uint64_t fileHeader = 0, optional = 0, optionalSize = 0, sectionTable = 0;
    std::uint64_t sectionAlignment = 0, fileAlignment = 0, sizeOfHeaders = 0;
    std::uint64_t securitySize = 0; // the certificate table's, 0 when unsigned
    std::vector<Section> sections;
    std::optional<std::size_t> payload; // the payload section's index
};

std::string damaged(std::string_view what)
{
    return "Windows 程序文件已损坏：" + std::string(what);
}

bool isPayloadSection(const Section &s)
{
    std::array<unsigned char, 8> wanted{};
    std::copy(kPayloadSection.begin(), kPayloadSection.end(), wanted.begin());
    return s.name == wanted;
}

// The headers, checked against the file; an empty string, or why not.
std::string parse(std::span<const unsigned char> f, Layout &out)
{
    out = Layout{};
    std::uint64_t lfanew = 0, signature = 0;
    if (!isStockProgram(f) || !readLe<4>(f, kLfanewAt, lfanew))
        return "不是 Windows 程序文件";
    if (!readLe<4>(f, lfanew, signature) || signature != 0x00004550)
        return "不是 Windows 程序文件（没有 PE 头）";
    out.fileHeader = lfanew + 4;
    std::uint64_t count = 0, magic = 0, directories = 0;
    if (!readLe<2>(f, out.fileHeader + 2, count) ||
        !readLe<2>(f, out.fileHeader + 16, out.optionalSize))
        return damaged("文件头被截断");
    out.optional = out.fileHeader + kFileHeaderSize;
    out.sectionTable = out.optional + out.optionalSize;
    if (!fits(f.size(), out.optional, out.optionalSize) || !readLe<2>(f, out.optional, magic))
        return damaged("可选头被截断");
    if (magic != kMagicPe32 && magic != kMagicPe32Plus)
        return damaged("可选头的类型不对");
    const std::uint64_t directoriesAt = magic == kMagicPe32Plus ? 112 : 96;
    if (out.optionalSize < directoriesAt ||
        !readLe<4>(f, out.optional + directoriesAt - 4, directories) ||
        directories > (out.optionalSize - directoriesAt) / 8)
        return damaged("数据目录超出了可选头");
    readLe<4>(f, out.optional + kSectionAlignmentAt, out.sectionAlignment);
    readLe<4>(f, out.optional + kFileAlignmentAt, out.fileAlignment);
    readLe<4>(f, out.optional + kSizeOfHeadersAt, out.sizeOfHeaders);
    if (directories > kSecurityDirectory)
        readLe<4>(f, out.optional + directoriesAt + 8 * kSecurityDirectory + 4, out.securitySize);
    if (!isPowerOfTwo(out.fileAlignment) || out.fileAlignment > kMaxFileAlignment ||
        !isPowerOfTwo(out.sectionAlignment) || out.sectionAlignment < out.fileAlignment)
        return damaged("节的对齐不对");
    if (out.sizeOfHeaders > f.size() ||
        !fits(out.sizeOfHeaders, out.sectionTable, count * kSectionHeaderSize))
        return damaged("节表超出了文件头");

    for (std::uint64_t i = 0; i < count; ++i) {
        Section s;
        s.at = out.sectionTable + i * kSectionHeaderSize;
        std::copy_n(f.begin() + std::ptrdiff_t(s.at), s.name.size(), s.name.begin());
        readLe<4>(f, s.at + 8, s.virtualSize);
        readLe<4>(f, s.at + 12, s.virtualAddress);
        readLe<4>(f, s.at + 16, s.rawSize);
        readLe<4>(f, s.at + 20, s.rawPointer);
        if (s.rawSize > 0 && !fits(f.size(), s.rawPointer, s.rawSize))
            return damaged("有一节超出了文件末尾");
        if (s.virtualAddress + std::max(s.virtualSize, s.rawSize) > UINT32_MAX)
            return damaged("有一节的地址或大小不对");
        if (isPayloadSection(s)) {
            if (out.payload)
                return damaged("载荷节不止一个");
            out.payload = out.sections.size();
        }
        out.sections.push_back(s);
    }
    return {};
}

// Where the loader's mapping of the section ends: its virtual size, or its
// data's when that is 0.
std::uint64_t virtualEnd(const Section &s)
{
    return s.virtualAddress + (s.virtualSize != 0 ? s.virtualSize : s.rawSize);
}

std::uint64_t rawEnd(const Section &s)
{
    return s.rawSize > 0 ? s.rawPointer + s.rawSize : 0;
}

// The checksum of the optional header, as the Windows loader checks it for
// drivers and a few system files: 16-bit words summed with end-around carry,
// the checksum field itself left out, plus the file's length.
std::uint32_t checksum(std::span<const unsigned char> f, std::uint64_t checksumAt)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < f.size(); i += 2) {
        if (i == checksumAt || i == checksumAt + 2)
            continue;
        std::uint64_t word = f[i];
        if (i + 1 < f.size())
            word |= std::uint64_t(f[i + 1]) << 8;
        sum += word;
        sum = (sum & 0xffff) + (sum >> 16);
    }
    sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint32_t>(sum + f.size());
}

} // namespace

bool isStockProgram(std::span<const unsigned char> file)
{
    return file.size() >= 2 && file[0] == 'M' && file[1] == 'Z';
}

Stamped stamp(std::span<const unsigned char> stock, std::span<const unsigned char> payload)
{
    Stamped result;
    Layout l;
    if (std::string why = parse(stock, l); !why.empty()) {
        result.error = why;
        return result;
    }
    if (l.securitySize != 0) {
        result.error = "这个 Windows 程序已经签过名：请在盖印之后再签名，不要给签过名的程序盖印";
        return result;
    }
    if (payload.empty()) {
        result.error = "载荷是空的";
        return result;
    }
    // A payload section from an earlier stamp is dropped first; it must be
    // the last section, in the table, in the image and in the file.
    std::vector<Section> kept = l.sections;
    std::uint64_t oldPayloadRaw = 0;
    if (l.payload) {
        if (*l.payload + 1 != l.sections.size()) {
            result.error = damaged("载荷节不是最后一节");
            return result;
        }
        oldPayloadRaw = kept.back().rawSize;
        kept.pop_back();
    }
    std::uint64_t imageEnd = l.sizeOfHeaders, fileEnd = l.sizeOfHeaders, firstRaw = stock.size();
    for (const Section &s : kept) {
        imageEnd = std::max(imageEnd, virtualEnd(s));
        fileEnd = std::max(fileEnd, rawEnd(s));
        if (s.rawSize > 0)
            firstRaw = std::min(firstRaw, s.rawPointer);
    }
    if (l.payload) {
        const Section &old = l.sections.back();
        if (old.virtualAddress < imageEnd || (old.rawSize > 0 && old.rawPointer < fileEnd)) {
            result.error = damaged("载荷节不在映像和文件的最后");
            return result;
        }
        if (old.rawSize > 0)
            fileEnd = std::max(fileEnd, old.rawPointer);
    }
    // Whatever follows the sections (a certificate table, a debugger's
    // symbols, an installer's archive) is not mapped and would not be
    // covered as the sections are: refused rather than moved.
    const std::uint64_t dataEnd =
        l.payload ? std::max(fileEnd, rawEnd(l.sections.back())) : fileEnd;
    if (stock.size() > dataEnd) {
        result.error = "这个 Windows 程序在最后一节之后还有附加数据（" +
                       std::to_string(stock.size() - dataEnd) +
                       " 字节，例如签名、调试符号或安装包的数据）：只能给未经改动的原版程序盖印";
        return result;
    }
    // One more section header, in zero bytes that the headers leave free
    // before the first section's data.
    const std::uint64_t headerAt = l.sectionTable + kept.size() * kSectionHeaderSize;
    const std::uint64_t headerEnd = headerAt + kSectionHeaderSize;
    if (headerEnd > l.sizeOfHeaders || headerEnd > firstRaw) {
        result.error = "这个 Windows 程序的文件头里没有空间再加一节";
        return result;
    }
    const std::size_t freeFrom = std::size_t(headerAt);
    const std::size_t freeTo = std::size_t(headerEnd);
    if (!l.payload && std::any_of(stock.begin() + std::ptrdiff_t(freeFrom),
                                  stock.begin() + std::ptrdiff_t(freeTo),
                                  [](unsigned char b) { return b != 0; })) {
        result.error = "这个 Windows 程序的节表后面还有别的数据，无法再加一节";
        return result;
    }

    std::uint64_t rawPointer = 0, rawSize = 0, virtualAddress = 0, sizeOfImage = 0;
    if (!alignUp(fileEnd, l.fileAlignment, rawPointer) ||
        !alignUp(payload.size(), l.fileAlignment, rawSize) ||
        !alignUp(imageEnd, l.sectionAlignment, virtualAddress) ||
        !alignUp(virtualAddress + payload.size(), l.sectionAlignment, sizeOfImage) ||
        sizeOfImage > UINT32_MAX || rawPointer + rawSize > UINT32_MAX) {
        result.error = "载荷太大，超出了 Windows 程序能映射的大小";
        return result;
    }

    result.bytes.assign(stock.begin(), stock.begin() + std::ptrdiff_t(fileEnd));
    result.bytes.resize(std::size_t(rawPointer), 0);
    result.bytes.insert(result.bytes.end(), payload.begin(), payload.end());
    result.bytes.resize(std::size_t(rawPointer + rawSize), 0);
    std::span<unsigned char> out(result.bytes);

    std::fill(out.begin() + std::ptrdiff_t(freeFrom), out.begin() + std::ptrdiff_t(freeTo), 0);
    std::copy(kPayloadSection.begin(), kPayloadSection.end(),
              out.begin() + std::ptrdiff_t(headerAt));
    writeLe<4>(out, headerAt + 8, payload.size());
    writeLe<4>(out, headerAt + 12, virtualAddress);
    writeLe<4>(out, headerAt + 16, rawSize);
    writeLe<4>(out, headerAt + 20, rawPointer);
    writeLe<4>(out, headerAt + 36, kPayloadCharacteristics);
    writeLe<2>(out, l.fileHeader + 2, kept.size() + 1);
    writeLe<4>(out, l.optional + kSizeOfImageAt, sizeOfImage);
    std::uint64_t initialized = 0;
    readLe<4>(out, l.optional + kSizeOfInitializedDataAt, initialized);
    writeLe<4>(out, l.optional + kSizeOfInitializedDataAt, initialized - oldPayloadRaw + rawSize);
    writeLe<4>(out, l.optional + kCheckSumAt, checksum(out, l.optional + kCheckSumAt));
    return result;
}

std::optional<std::vector<unsigned char>> stampedPayload(std::span<const unsigned char> file)
{
    Layout l;
    if (!parse(file, l).empty() || !l.payload)
        return std::nullopt;
    const Section &s = l.sections[*l.payload];
    // The loader maps the section's virtual size of its data; a stamp makes
    // the data at least that long. Zero bytes that a loader would add past
    // shorter data are left out: they carry nothing.
    const auto bytes =
        file.subspan(std::size_t(s.rawPointer), std::size_t(std::min(s.virtualSize, s.rawSize)));
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

} // namespace image::pe
