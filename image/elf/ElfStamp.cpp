/*
 * Puts a payload into a copy of a 64-bit little-endian ELF program and reads it back out. Both
 * directions go through parse, which checks the headers against the file size and fills a Layout;
 * stamp and stampedPayload index and do arithmetic on that Layout without checking again, so it
 * may be used only after parse returned an empty string. Stamping keeps the payload's virtual
 * address and changes its file offset and sizes, in the program header and the section header
 * alike, because parse refuses a file where the two disagree.
 */
#include "image/elf/ElfStamp.h"

#include "image/FileBytes.h"
#include "image/PayloadSection.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace image::elf {

namespace {

// ELF64 header, program header and section header: sizes and the offsets of
// the fields read here (the System V gABI's layout).
constexpr std::uint64_t kEhdrSize = 64;
constexpr std::uint64_t kPhdrSize = 56;
constexpr std::uint64_t kShdrSize = 64;

constexpr unsigned char kClass64 = 2;
constexpr unsigned char kDataLittle = 1;
constexpr std::uint64_t kTypeExec = 2;
constexpr std::uint64_t kTypeDyn = 3;
constexpr std::uint64_t kPtLoad = 1;
constexpr std::uint64_t kShtProgbits = 1;
constexpr std::uint64_t kShtStrtab = 3;
constexpr std::uint64_t kShtNobits = 8;
constexpr std::uint64_t kShfWrite = 1;
constexpr std::uint64_t kShfAlloc = 2;
constexpr std::uint64_t kShfExec = 4;
// With this count the ELF format keeps the real number of program headers elsewhere, so parse
// refuses it instead of reading 65535 entries.
constexpr std::uint64_t kPnXnum = 0xffff;
// The largest page a linker aligns segments to (2 MiB, x86-64's old
// default): a larger alignment is a hostile file's, not a linker's.
constexpr std::uint64_t kMaxAlign = 0x200000;

// Fields are widened to 64 bits whatever their width in the file, so that readLe can fill them and
// offsets add up without narrowing.
struct ProgramHeader
{
    std::uint64_t at = 0; // where the header stands in the file
    std::uint64_t type = 0, offset = 0, vaddr = 0, filesz = 0, memsz = 0, align = 0;
};

struct SectionHeader
{
    std::uint64_t at = 0;
    std::uint64_t name = 0, type = 0, flags = 0, addr = 0, offset = 0, size = 0;
};

// The two indexes start at 0, which is also a valid entry, so they mean nothing until parse has
// succeeded.
struct Layout
{
    std::vector<ProgramHeader> segments;
    std::vector<SectionHeader> sections;
    std::size_t segment = 0; // the payload's
    std::size_t section = 0;
    // End of the file's contents other than the payload segment: headers,
    // tables, sections and segments.
    std::uint64_t restEnd = 0;
    // No other header, table, section or segment shares the payload's bytes.
    bool payloadAlone = true;
};

const std::string kNotOurs = "找不到载荷节 " + std::string(kPayloadSection) +
                             "：这不是本项目构建的 Linux 程序，或者链接时没有带上载荷段";

std::string damaged(std::string_view what)
{
    return "Linux 程序文件已损坏：" + std::string(what);
}

// The physical address at 24 and the flags at 4 are skipped. parse ignores the result, having
// already checked that the whole table lies inside the file.
bool readPhdr(std::span<const unsigned char> f, std::uint64_t at, ProgramHeader &p)
{
    p.at = at;
    return readLe<4>(f, at, p.type) && readLe<8>(f, at + 8, p.offset) &&
           readLe<8>(f, at + 16, p.vaddr) && readLe<8>(f, at + 32, p.filesz) &&
           readLe<8>(f, at + 40, p.memsz) && readLe<8>(f, at + 48, p.align);
}

bool readShdr(std::span<const unsigned char> f, std::uint64_t at, SectionHeader &s)
{
    s.at = at;
    return readLe<4>(f, at, s.name) && readLe<4>(f, at + 4, s.type) &&
           readLe<8>(f, at + 8, s.flags) && readLe<8>(f, at + 16, s.addr) &&
           readLe<8>(f, at + 24, s.offset) && readLe<8>(f, at + 32, s.size);
}

// The section's name in the section-name table, if it lies inside it.
bool nameIs(std::span<const unsigned char> f, const SectionHeader &names, std::uint64_t name,
            std::string_view wanted)
{
    // The extra byte is the terminating NUL: the eight characters of the payload name need nine
    // bytes, and a longer name that merely begins with them does not match.
    if (name >= names.size || !fits(names.size, name, wanted.size() + 1))
        return false;
    const std::uint64_t at = names.offset + name;
    return std::equal(wanted.begin(), wanted.end(), f.begin() + std::ptrdiff_t(at),
                      [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }) &&
           f[std::size_t(at + wanted.size())] == 0;
}

// The file's headers, checked against its size, and its payload segment;
// an empty string, or why not.
std::string parse(std::span<const unsigned char> f, Layout &out)
{
    if (!isStockProgram(f) || f.size() < kEhdrSize)
        return "不是 ELF 文件";
    if (f[4] != kClass64 || f[5] != kDataLittle)
        return "只支持 64 位小端序的 ELF 程序";
    std::uint64_t type = 0, phoff = 0, shoff = 0, ehsize = 0, phentsize = 0, phnum = 0,
                  shentsize = 0, shnum = 0, shstrndx = 0;
    // These results can go unchecked: the file holds at least 64 bytes, and the last field ends
    // exactly there.
    readLe<2>(f, 16, type);
    readLe<8>(f, 32, phoff);
    readLe<8>(f, 40, shoff);
    readLe<2>(f, 52, ehsize);
    readLe<2>(f, 54, phentsize);
    readLe<2>(f, 56, phnum);
    readLe<2>(f, 58, shentsize);
    readLe<2>(f, 60, shnum);
    readLe<2>(f, 62, shstrndx);
    // Position-independent executables carry the DYN type, so both types are accepted.
    if (type != kTypeExec && type != kTypeDyn)
        return "这个 ELF 文件不是可执行程序";
    if (ehsize != kEhdrSize || phentsize != kPhdrSize || phnum == 0 || phnum == kPnXnum)
        return damaged("程序头表的大小不对");
    // The count is a 16-bit field, so the product cannot overflow; the same holds for the section
    // table below.
    if (!fits(f.size(), phoff, phnum * kPhdrSize))
        return damaged("程序头表超出了文件末尾");
    if (shnum == 0 || shentsize != kShdrSize || shstrndx >= shnum)
        return damaged("节头表缺失或大小不对");
    if (!fits(f.size(), shoff, shnum * kShdrSize))
        return damaged("节头表超出了文件末尾");

    out = Layout{};
    out.restEnd = std::max({kEhdrSize, phoff + phnum * kPhdrSize, shoff + shnum * kShdrSize});
    std::vector<std::pair<std::uint64_t, std::uint64_t>> others = {
        {0, kEhdrSize}, {phoff, phnum * kPhdrSize}, {shoff, shnum * kShdrSize}};
    for (std::uint64_t i = 0; i < phnum; ++i) {
        ProgramHeader p;
        readPhdr(f, phoff + i * kPhdrSize, p);
        if (p.filesz > 0 && !fits(f.size(), p.offset, p.filesz))
            return damaged("有一个段超出了文件末尾");
        // Ruling out wrap-around here lets the later checks add vaddr and memsz directly.
        if (p.vaddr > UINT64_MAX - p.memsz || (p.type == kPtLoad && p.filesz > p.memsz))
            return damaged("有一个段的地址或大小不对");
        out.segments.push_back(p);
    }
    for (std::uint64_t i = 0; i < shnum; ++i) {
        SectionHeader s;
        readShdr(f, shoff + i * kShdrSize, s);
        // A NOBITS section such as .bss takes no bytes in the file, so its offset and size are not
        // held against the file's end.
        if (s.type != kShtNobits && s.size > 0 && !fits(f.size(), s.offset, s.size))
            return damaged("有一节超出了文件末尾");
        if (s.addr > UINT64_MAX - s.size)
            return damaged("有一节的地址或大小不对");
        out.sections.push_back(s);
    }
    const SectionHeader &names = out.sections[std::size_t(shstrndx)];
    // Requiring a string table also excludes NOBITS, so the loop above has already bounded the
    // bytes that nameIs reads.
    if (names.type != kShtStrtab)
        return damaged("节名表不对");

    std::size_t found = 0;
    for (std::size_t i = 0; i < out.sections.size(); ++i) {
        if (nameIs(f, names, out.sections[i].name, kPayloadSection)) {
            out.section = i;
            ++found;
        }
    }
    if (found == 0)
        return kNotOurs;
    if (found > 1)
        return damaged("载荷节不止一个");
    const SectionHeader &s = out.sections[out.section];
    if (s.type != kShtProgbits || (s.flags & kShfAlloc) == 0 ||
        (s.flags & (kShfWrite | kShfExec)) != 0 || s.size == 0)
        return damaged("载荷节的类型或属性不对");

    found = 0;
    for (std::size_t i = 0; i < out.segments.size(); ++i) {
        const ProgramHeader &p = out.segments[i];
        if (p.type == kPtLoad && p.vaddr == s.addr) {
            out.segment = i;
            ++found;
        }
    }
    // Exactly one loadable segment must start at the section's address; with two, it would be
    // unclear which header to patch.
    if (found != 1)
        return damaged("载荷节不在一个自己的段里");
    const ProgramHeader &seg = out.segments[out.segment];
    if (seg.offset != s.offset || seg.filesz != s.size || seg.memsz != s.size)
        return damaged("载荷段和载荷节对不上");
    // The loader maps whole pages, so address and file offset must agree modulo the alignment.
    // stamp relies on this too: a payload replaced in place needs no padding.
    if (seg.align > kMaxAlign ||
        (seg.align > 1 &&
         (!isPowerOfTwo(seg.align) || seg.vaddr % seg.align != seg.offset % seg.align)))
        return damaged("载荷段的对齐不对");

    // The payload segment grows upwards: nothing else may lie at or above it.
    for (std::size_t i = 0; i < out.segments.size(); ++i) {
        const ProgramHeader &p = out.segments[i];
        // A segment ending exactly at the payload's address is allowed. Anything beyond could
        // collide once a larger payload extends the mapping.
        if (i != out.segment && p.memsz > 0 && p.vaddr + p.memsz > seg.vaddr)
            return damaged("载荷段上面还有别的段");
        if (i != out.segment && p.filesz > 0) {
            out.restEnd = std::max(out.restEnd, p.offset + p.filesz);
            others.emplace_back(p.offset, p.filesz);
        }
    }
    for (std::size_t i = 0; i < out.sections.size(); ++i) {
        const SectionHeader &o = out.sections[i];
        if (i == out.section)
            continue;
        if ((o.flags & kShfAlloc) != 0 && o.size > 0 && o.addr + o.size > seg.vaddr)
            return damaged("载荷段里还有别的节");
        if (o.type != kShtNobits && o.size > 0) {
            out.restEnd = std::max(out.restEnd, o.offset + o.size);
            others.emplace_back(o.offset, o.size);
        }
    }
    // Half-open ranges: a neighbour at 0x2f00 of size 0x100 only touches a payload at 0x3000 and
    // does not count as sharing.
    for (const auto &[offset, size] : others)
        if (offset < seg.offset + seg.filesz && seg.offset < offset + size)
            out.payloadAlone = false;
    return {};
}

} // namespace

bool isStockProgram(std::span<const unsigned char> file)
{
    return file.size() >= 4 && file[0] == 0x7f && file[1] == 'E' && file[2] == 'L' &&
           file[3] == 'F';
}

Stamped stamp(std::span<const unsigned char> stock, std::span<const unsigned char> payload)
{
    Stamped result;
    Layout layout;
    if (std::string why = parse(stock, layout); !why.empty()) {
        result.error = why;
        return result;
    }
    if (payload.empty()) {
        result.error = "载荷是空的";
        return result;
    }
    const ProgramHeader &seg = layout.segments[layout.segment];
    // Keeps the segment's end address from wrapping, which parse would refuse when reading the
    // stamped file back.
    if (payload.size() > UINT64_MAX - seg.vaddr) {
        result.error = "载荷太大";
        return result;
    }
    // A payload already at the end of the file, after everything else, is
    // replaced in place; otherwise (the stock program, or a stamped one that
    // strip has laid out again) the new one goes after the end of the file.
    std::uint64_t base = stock.size();
    // With a size of 0x5100, a payload at 0x5000 of 0x100 bytes and the rest ending at 0x4800,
    // base becomes 0x5000 and the old payload is not copied. Repeated stamping therefore does not
    // make the file grow each time.
    if (seg.offset + seg.filesz == stock.size() && layout.restEnd <= seg.offset)
        base = seg.offset;
    const std::uint64_t align = seg.align > 1 ? seg.align : 1;
    // Advances base to the next offset congruent to the address. For align 0x1000, vaddr 0x405040
    // and base 0x1234 the padding is 0xe0c, giving 0x2040.
    const std::uint64_t offset = base + (seg.vaddr % align + align - base % align) % align;

    result.bytes.assign(stock.begin(), stock.begin() + std::ptrdiff_t(base));
    result.bytes.resize(std::size_t(offset), 0);
    result.bytes.insert(result.bytes.end(), payload.begin(), payload.end());
    std::span<unsigned char> out(result.bytes);
    // An earlier payload left behind (strip moved it) is zeroed: no roster
    // of an earlier release stays in the file, not even sealed.
    if (base != seg.offset && layout.payloadAlone)
        std::fill_n(out.begin() + std::ptrdiff_t(seg.offset), std::size_t(seg.filesz), 0);
    // Header positions from the stock file still hold, since everything before base was copied
    // unmoved. File size and memory size are both set to the payload's length, as parse demands
    // they be equal.
    writeLe<8>(out, seg.at + 8, offset);
    writeLe<8>(out, seg.at + 32, payload.size());
    writeLe<8>(out, seg.at + 40, payload.size());
    const SectionHeader &s = layout.sections[layout.section];
    writeLe<8>(out, s.at + 24, offset);
    writeLe<8>(out, s.at + 32, payload.size());
    return result;
}

std::optional<std::vector<unsigned char>> stampedPayload(std::span<const unsigned char> file)
{
    Layout layout;
    if (!parse(file, layout).empty())
        return std::nullopt;
    const ProgramHeader &seg = layout.segments[layout.segment];
    auto bytes = file.subspan(std::size_t(seg.offset), std::size_t(seg.filesz));
    // An all-zero segment counts as not stamped, so callers get nullopt both for that and for a
    // file parse refuses.
    if (std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }))
        return std::nullopt;
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

} // namespace image::elf
