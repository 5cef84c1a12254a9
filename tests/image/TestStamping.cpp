// The ELF and PE stampers on their own: a payload stamped into a stock
// program comes back byte for byte, a second stamp replaces the first as if
// the stock program had been stamped once, and a table of truncated and
// corrupt headers each gives a reason and no file, without reading outside
// the bytes (the sanitizer tree runs this too). The ELF cases start from a
// real stock program of this build (payload-echo); the PE cases from a small
// PE32+ image made here, field by field.
#include "image/elf/ElfStamp.h"
#include "image/pe/PeStamp.h"

#include <QFile>
#include <QTest>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Reads n bytes as a little-endian number, starting from the highest: 34 12 gives 0x1234. at()
// throws when the place lies outside the file, so a wrong offset in a test ends in an exception
// and not in a stray read.
std::uint64_t get(const Bytes &b, std::size_t at, int n)
{
    std::uint64_t v = 0;
    for (int i = n; i-- > 0;)
        v = (v << 8) | b.at(at + std::size_t(i));
    return v;
}

// Writes the low n bytes of v, lowest first, and drops the rest. The file never grows; a place
// outside it throws.
void put(Bytes &b, std::size_t at, int n, std::uint64_t v)
{
    for (int i = 0; i < n; ++i)
        b.at(at + std::size_t(i)) = static_cast<unsigned char>(v >> (8 * i));
}

// The same seed gives the same bytes on every run, so a failure can be repeated. n must be at
// least 1, since the first byte is changed below.
Bytes randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto &c : b)
        c = static_cast<unsigned char>(rng());
    b[0] |= 1; // never all zero: that is the unstamped placeholder
    return b;
}

// A file that cannot be opened gives no bytes; the size check in elfStampsAndReadsBack is what
// reports it.
Bytes readAll(const char *path)
{
    QFile f(QString::fromUtf8(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    return Bytes(data.begin(), data.end());
}

// --- ELF: where the headers of the stock program stand ------------------

struct ElfPlaces
{
    // Offsets into the file and counts, from the ELF64 header. A place left at 0 was not found.
    std::size_t phoff = 0, phnum = 0, shoff = 0, shnum = 0, shstrndx = 0;
    std::size_t payloadSection = 0; // its header's offset
    std::size_t payloadSegment = 0;
    std::size_t otherLoad = 0; // another PT_LOAD's header
    std::size_t otherSection = 0;
};

// Finds the headers by the fixed offsets of the 64-bit format, where a section header has 64 bytes
// and a program header 56. It is meant for an intact file; the mutations then use the places it
// returns.
ElfPlaces elfPlaces(const Bytes &f)
{
    ElfPlaces p;
    p.phoff = get(f, 32, 8);
    p.phnum = get(f, 56, 2);
    p.shoff = get(f, 40, 8);
    p.shnum = get(f, 60, 2);
    p.shstrndx = get(f, 62, 2);
    // The section that holds the names is itself listed in the table; its file offset stands 24
    // bytes into its header.
    const std::size_t names = get(f, p.shoff + p.shstrndx * 64 + 24, 8);
    std::uint64_t payloadAddress = 0;
    for (std::size_t i = 0; i < p.shnum; ++i) {
        const std::size_t at = p.shoff + i * 64;
        const char *name = reinterpret_cast<const char *>(&f.at(names + get(f, at, 4)));
        if (std::string(name) == ".payload") {
            p.payloadSection = at;
            payloadAddress = get(f, at + 16, 8);
        } else if (get(f, at + 8, 8) & 2) {
            // Flag 2 marks a section that occupies memory at run time. The last such section other
            // than the payload is kept, to be damaged in the refusal cases.
            p.otherSection = at;
        }
    }
    // Has to follow the loop over the sections: the payload's segment is recognised by having the
    // same address as its section.
    for (std::size_t i = 0; i < p.phnum; ++i) {
        const std::size_t at = p.phoff + i * 56;
        if (get(f, at, 4) != 1)
            continue;
        if (get(f, at + 16, 8) == payloadAddress)
            p.payloadSegment = at;
        else
            p.otherLoad = at;
    }
    return p;
}

// --- PE: a small PE32+ image ---------------------------------------------

constexpr std::size_t kPeHeader = 0x40;
// The signature takes 4 bytes and the file header 20, so the optional header starts at 0x58. It
// has 240 bytes, 112 of fixed fields and 16 directories of 8, and the section table follows at
// 0x148.
constexpr std::size_t kOptional = kPeHeader + 4 + 20;
constexpr std::size_t kSections = kOptional + 240;
constexpr std::size_t kChecksumAt = kOptional + 64;

// DOS header, PE header, an optional header with 16 data directories, and
// .text and .data, each one file-alignment block of data.
Bytes smallPe()
{
    // 0x400 bytes of headers and two blocks of 0x200. The zeros left after the section table are
    // the room a third section header needs.
    Bytes f(0x800, 0);
    f[0] = 'M';
    f[1] = 'Z';
    put(f, 0x3c, 4, kPeHeader);
    put(f, kPeHeader, 4, 0x00004550);
    put(f, kPeHeader + 4, 2, 0x8664);
    put(f, kPeHeader + 6, 2, 2);
    put(f, kPeHeader + 20, 2, 240);
    put(f, kPeHeader + 22, 2, 0x22);
    put(f, kOptional, 2, 0x20b);
    put(f, kOptional + 8, 4, 0x200);   // SizeOfInitializedData
    put(f, kOptional + 32, 4, 0x1000); // SectionAlignment
    put(f, kOptional + 36, 4, 0x200);  // FileAlignment
    // The sections stand at 0x1000 and 0x2000 and fill less than a page each, so the image ends at
    // 0x3000.
    put(f, kOptional + 56, 4, 0x3000); // SizeOfImage
    put(f, kOptional + 60, 4, 0x400);  // SizeOfHeaders
    put(f, kOptional + 108, 4, 16);
    const char *names[] = {".text", ".data"};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t at = kSections + i * 40;
        std::copy_n(names[i], std::strlen(names[i]), f.begin() + std::ptrdiff_t(at));
        // .text gets 0x10 bytes at address 0x1000 from file offset 0x400, .data 0x20 bytes at
        // 0x2000 from 0x600. Both sizes are smaller than the 0x200 bytes each takes in the file.
        put(f, at + 8, 4, 0x10 * (i + 1));
        put(f, at + 12, 4, 0x1000 * (i + 1));
        put(f, at + 16, 4, 0x200);
        put(f, at + 20, 4, 0x400 + 0x200 * i);
        // Code that can be read and run for .text; initialised data that can be read and written
        // for .data.
        put(f, at + 36, 4, i == 0 ? 0x60000020 : 0xc0000040);
        for (std::size_t k = 0; k < 0x10 * (i + 1); ++k)
            f[0x400 + 0x200 * i + k] = static_cast<unsigned char>(0x90 + i + k);
    }
    return f;
}

// The optional header's checksum, computed here as Microsoft describes it.
std::uint32_t peChecksum(const Bytes &f)
{
    // Adds the file up as 16-bit words and folds each carry back in: 0xffff + 2 = 0x10001 becomes
    // 2. The file length is added at the end, so a change of length alone changes the result too.
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + 1 < f.size(); i += 2) {
        // The four bytes of the checksum field are left out, so the sum can be taken from a
        // finished file and compared with the value stored there.
        if (i != kChecksumAt && i != kChecksumAt + 2)
            sum += get(f, i, 2);
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<std::uint32_t>(((sum & 0xffff) + (sum >> 16)) + f.size());
}

// One way to damage a file. `what` names the case when a check fails.
struct Mutation
{
    const char *what;
    std::function<void(Bytes &)> apply;
    // False for damage that stops a new stamp while the payload already there can still be found.
    bool unreadable = true; // nothing to read back from it either
};

// Every case refused with a reason; applied to a stamped file as well, it
// leaves nothing to read back either.
template <typename Stamp, typename Read>
void expectRefused(const Bytes &stock, const std::vector<Mutation> &cases, Stamp stamp, Read read,
                   bool alsoStamped)
{
    // A QVERIFY that fails in here returns from this helper only: the cases after it are skipped,
    // and the test is marked as failed.
    const Bytes payload = randomBytes(3000, 7);
    const Bytes stamped = stamp(stock, payload).bytes;
    // The stamped file is readable before it is damaged, so a failed read further down is due to
    // the mutation.
    QVERIFY(read(stamped).has_value());
    for (const Mutation &m : cases) {
        for (const Bytes *original : {&stock, &stamped}) {
            // The PE table is run on the stock image only, since some of its places mean something
            // else after stamping: the byte at kSections + 2 * 40 + 3 would then lie in the name
            // of the payload's own header.
            if (original == &stamped && !alsoStamped)
                continue;
            // A fresh copy for every case, so that damage does not add up and each refusal has one
            // cause.
            Bytes f = *original;
            m.apply(f);
            const image::Stamped s = stamp(f, payload);
            QVERIFY2(!s.error.empty(), m.what);
            QVERIFY2(s.bytes.empty(), m.what);
            QVERIFY2(!read(f).has_value(), m.what);
        }
    }
}

// Random bytes of the headers changed, many times over, and now and then the
// file cut short: each result is either a refusal or a file that gives back
// exactly the payload.
template <typename Stamp, typename Read>
void expectConsistentUnderNoise(const Bytes &original,
                                const std::vector<std::pair<std::size_t, std::size_t>> &headers,
                                Stamp stamp, Read read)
{
    // Both seeds are fixed, so every run tries the same 3000 files and the round number is enough
    // to find a failing one again.
    const Bytes payload = randomBytes(777, 11);
    std::mt19937 rng(2026);
    int stamped = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes f = original;
        const int changes = 1 + int(rng() % 3);
        for (int c = 0; c < changes; ++c) {
            // Each range is picked equally often whatever its length, so a short table is hit as
            // much as a long one. A range ends before `to` and must not be empty.
            const auto &[from, to] = headers[rng() % headers.size()];
            f[from + rng() % (to - from)] = static_cast<unsigned char>(rng());
        }
        // About one file in eight is cut, after the bytes were changed, so the offsets above still
        // lie inside it. The new length is always less than the old one and may be 0.
        if (rng() % 8 == 0)
            f.resize(rng() % f.size());
        const image::Stamped s = stamp(f, payload);
        if (!s.error.empty()) {
            QVERIFY(s.bytes.empty());
            continue;
        }
        // Counted because a stamper that refused everything would pass each round; the check after
        // the loop rules that out.
        ++stamped;
        const auto back = read(s.bytes);
        QVERIFY2(back && *back == payload, qPrintable(QString("round %1").arg(round)));
    }
    // Many changes hit bytes that do not matter; those must still stamp.
    QVERIFY(stamped > 100);
}

} // namespace

// The stock program is read once, when the test object is made, and the tests change only copies
// of it.
class TestStamping : public QObject
{
    Q_OBJECT

    Bytes m_elf = readAll(SQ_STOCK_ELF);

private Q_SLOTS:
    void elfStampsAndReadsBack()
    {
        QVERIFY(m_elf.size() > 1000);
        // Each format recognises its own file and turns down the other's, and an unstamped program
        // has no payload to give.
        QVERIFY(image::elf::isStockProgram(m_elf));
        QVERIFY(!image::pe::isStockProgram(m_elf));
        QVERIFY(!image::elf::stampedPayload(m_elf));

        // The second payload is the smaller one, so stamping again has to shorten the file; the PE
        // test goes the other way, from small to large.
        const Bytes a = randomBytes(100000, 1), b = randomBytes(5000, 2);
        const image::Stamped withA = image::elf::stamp(m_elf, a);
        QVERIFY2(withA.error.empty(), withA.error.c_str());
        QCOMPARE(*image::elf::stampedPayload(withA.bytes), a);
        // At a page boundary at the end, and the same file however often made.
        QCOMPARE((withA.bytes.size() - a.size()) % 4096, 0u);
        QVERIFY(std::equal(a.begin(), a.end(), withA.bytes.end() - std::ptrdiff_t(a.size())));
        QCOMPARE(image::elf::stamp(m_elf, a).bytes, withA.bytes);

        const image::Stamped restamped = image::elf::stamp(withA.bytes, b);
        QVERIFY2(restamped.error.empty(), restamped.error.c_str());
        QCOMPARE(restamped.bytes, image::elf::stamp(m_elf, b).bytes);
        QCOMPARE(*image::elf::stampedPayload(restamped.bytes), b);
        // Everything before the payload but its two headers is the stock file's.
        const ElfPlaces p = elfPlaces(m_elf);
        // Puts the stock values back into the segment's offset and its two sizes, and into the
        // section's offset and size. Any other difference, such as a moved address or a changed
        // neighbour, then fails the comparison.
        Bytes head(restamped.bytes.begin(), restamped.bytes.begin() + std::ptrdiff_t(m_elf.size()));
        for (std::size_t at : {p.payloadSegment + 8, p.payloadSegment + 32, p.payloadSegment + 40,
                               p.payloadSection + 24, p.payloadSection + 32})
            put(head, at, 8, get(m_elf, at, 8));
        QCOMPARE(head, m_elf);
    }

    void elfRefusals()
    {
        const Bytes payload = randomBytes(10, 3);
        QVERIFY(!image::elf::stamp(m_elf, {}).error.empty());
        QVERIFY(!image::elf::stamp(smallPe(), payload).error.empty());
        const ElfPlaces p = elfPlaces(m_elf);
        // A place that was not found would be 0, and the mutations meant for it would hit the ELF
        // header instead and be refused for the wrong reason.
        QVERIFY(p.payloadSection && p.payloadSegment && p.otherLoad && p.otherSection);
        // Where the section header table ends; a file one byte shorter has lost part of its last
        // entry.
        const std::size_t sht = p.shoff + p.shnum * 64;
        const std::vector<Mutation> cases = {
            {"empty file",
             [](Bytes &f) {
                 f.clear();
             }},
            {"magic only",
             [](Bytes &f) {
                 f.resize(4);
             }},
            {"half an ELF header",
             [](Bytes &f) {
                 f.resize(40);
             }},
            {"ELF header less a byte",
             [](Bytes &f) {
                 // The header of a 64-bit ELF file has 64 bytes.
                 f.resize(63);
             }},
            {"program headers cut",
             [&](Bytes &f) {
                 f.resize(p.phoff + p.phnum * 56 - 1);
             }},
            {"section headers cut",
             [&](Bytes &f) {
                 f.resize(sht - 1);
             }},
            {"cut inside the sections",
             [&](Bytes &f) {
                 f.resize(p.shoff / 2);
             }},
            {"32-bit class",
             [](Bytes &f) {
                 f[4] = 1;
             }},
            {"big-endian",
             [](Bytes &f) {
                 f[5] = 2;
             }},
            {"relocatable object",
             [](Bytes &f) {
                 put(f, 16, 2, 1);
             }},
            {"program headers far away",
             [](Bytes &f) {
                 put(f, 32, 8, std::uint64_t(1) << 63);
             }},
            {"program headers wrap around",
             [](Bytes &f) {
                 // Close enough to 2^64 that adding the size of the table overflows: with one
                 // header of 56 bytes the end would come out as 47, which looks as if it lay
                 // inside the file.
                 put(f, 32, 8, ~std::uint64_t(0) - 8);
             }},
            {"no program header",
             [](Bytes &f) {
                 put(f, 56, 2, 0);
             }},
            {"program header size",
             [](Bytes &f) {
                 // The size of a 32-bit program header, where the 64-bit format has 56. The
                 // section header case below does the same with 40 for 64.
                 put(f, 54, 2, 32);
             }},
            {"section headers past the end",
             [&](Bytes &f) {
                 put(f, 40, 8, f.size());
             }},
            {"no section header",
             [](Bytes &f) {
                 put(f, 60, 2, 0);
             }},
            {"section header size",
             [](Bytes &f) {
                 put(f, 58, 2, 40);
             }},
            {"section names index",
             [&](Bytes &f) {
                 // One past the last valid index, since sections count from 0.
                 put(f, 62, 2, p.shnum);
             }},
            {"section names far away",
             [&](Bytes &f) {
                 put(f, p.shoff + p.shstrndx * 64 + 24, 8, ~std::uint64_t(0));
             }},
            {"section names not a string table",
             [&](Bytes &f) {
                 put(f, p.shoff + p.shstrndx * 64 + 4, 4, 1);
             }},
            {"payload section renamed",
             [&](Bytes &f) {
                 put(f, p.payloadSection, 4, 1);
             }},
            {"payload section name out of range",
             [&](Bytes &f) {
                 put(f, p.payloadSection, 4, 0xffffffff);
             }},
            {"two payload sections",
             [&](Bytes &f) {
                 // Another section now points at the same name, so the name no longer says which
                 // one is the payload.
                 put(f, p.otherSection, 4, get(f, p.payloadSection, 4));
             }},
            {"payload section huge",
             [&](Bytes &f) {
                 put(f, p.payloadSection + 32, 8, std::uint64_t(1) << 62);
             }},
            {"payload section past the end",
             [&](Bytes &f) {
                 put(f, p.payloadSection + 24, 8, f.size());
             }},
            {"payload section holds no data",
             [&](Bytes &f) {
                 // Type 8 is a section that takes up memory but no bytes in the file, like .bss,
                 // so its offset and size describe nothing that could be read.
                 put(f, p.payloadSection + 4, 4, 8);
             }},
            {"payload section writable",
             [&](Bytes &f) {
                 put(f, p.payloadSection + 8, 8, get(f, p.payloadSection + 8, 8) | 1);
             }},
            {"payload section empty",
             [&](Bytes &f) {
                 // The segment's two sizes are emptied along with the section's, so that the
                 // headers still agree and emptiness is the only thing wrong.
                 put(f, p.payloadSection + 32, 8, 0);
                 put(f, p.payloadSegment + 32, 8, 0);
                 put(f, p.payloadSegment + 40, 8, 0);
             }},
            {"payload segment elsewhere",
             [&](Bytes &f) {
                 // One page further on, so no segment starts at the section's address any more.
                 put(f, p.payloadSegment + 16, 8, get(f, p.payloadSegment + 16, 8) + 0x1000);
             }},
            {"payload segment not loadable",
             [&](Bytes &f) {
                 put(f, p.payloadSegment, 4, 4);
             }},
            {"payload segment offset off the section",
             [&](Bytes &f) {
                 put(f, p.payloadSegment + 8, 8, get(f, p.payloadSegment + 8, 8) + 1);
             }},
            {"payload segment longer in memory",
             [&](Bytes &f) {
                 // The memory past the file's part would be filled with zeros by the loader, so
                 // section and segment would no longer cover the same bytes.
                 put(f, p.payloadSegment + 40, 8, get(f, p.payloadSegment + 40, 8) * 2);
             }},
            {"payload segment with a huge alignment",
             [&](Bytes &f) {
                 // Still a power of two, so only a limit on the size can catch it; the next case
                 // has a modest size but is no power of two.
                 put(f, p.payloadSegment + 48, 8, std::uint64_t(1) << 40);
             }},
            {"payload segment with an odd alignment",
             [&](Bytes &f) {
                 put(f, p.payloadSegment + 48, 8, 0x1001);
             }},
            {"a segment above the payload",
             [&](Bytes &f) {
                 // A longer payload reaches further up in memory, so a segment above it could be
                 // overlapped.
                 put(f, p.otherLoad + 16, 8, get(f, p.payloadSegment + 16, 8) + 0x10000);
             }},
            {"a segment that wraps around",
             [&](Bytes &f) {
                 // Added to any address but 0 this overflows, and the segment would seem to end
                 // below its start.
                 put(f, p.otherLoad + 40, 8, ~std::uint64_t(0));
             }},
            {"a segment past the end of the file",
             [&](Bytes &f) {
                 put(f, p.otherLoad + 32, 8, f.size() + 1);
             }},
            {"a section in the payload segment",
             [&](Bytes &f) {
                 put(f, p.otherSection + 16, 8, get(f, p.payloadSection + 16, 8));
             }},
            {"a section past the end of the file",
             [&](Bytes &f) {
                 put(f, p.otherSection + 32, 8, f.size());
             }},
        };
        // The places found in the stock file hold for the stamped one too, because stamping leaves
        // the headers where they are; so every case runs on both.
        expectRefused(m_elf, cases, image::elf::stamp, image::elf::stampedPayload, true);
        // A stamped file cut short loses its payload too.
        Bytes cut = image::elf::stamp(m_elf, payload).bytes;
        // The payload stands at the very end, so one missing byte is already part of it.
        cut.pop_back();
        QVERIFY(!image::elf::stampedPayload(cut));
        QVERIFY(!image::elf::stamp(cut, payload).error.empty());
    }

    void elfHeaderNoise()
    {
        // The ELF header and program headers at the start, the section
        // headers at the end; of a stamped file as well.
        const ElfPlaces p = elfPlaces(m_elf);
        const std::vector<std::pair<std::size_t, std::size_t>> headers = {
            {0, p.phoff + p.phnum * 56}, {p.shoff, p.shoff + p.shnum * 64}};
        expectConsistentUnderNoise(m_elf, headers, image::elf::stamp, image::elf::stampedPayload);
        // The payload already inside has 100 bytes and the one stamped in the noise test 777, so a
        // leftover of the first cannot pass for the second.
        const Bytes stamped = image::elf::stamp(m_elf, randomBytes(100, 9)).bytes;
        expectConsistentUnderNoise(stamped, headers, image::elf::stamp, image::elf::stampedPayload);
    }

    void peStampsAndReadsBack()
    {
        const Bytes stock = smallPe();
        QVERIFY(image::pe::isStockProgram(stock));
        QVERIFY(!image::elf::isStockProgram(stock));
        QVERIFY(!image::pe::stampedPayload(stock));

        const Bytes a = randomBytes(0x1234, 4), b = randomBytes(0x20000, 5);
        const image::Stamped withA = image::pe::stamp(stock, a);
        QVERIFY2(withA.error.empty(), withA.error.c_str());
        const Bytes &f = withA.bytes;
        QCOMPARE(*image::pe::stampedPayload(f), a);
        QCOMPARE(get(f, kPeHeader + 6, 2), 3u);
        // The first free place in the section table, right after the header of .data.
        const std::size_t header = kSections + 2 * 40;
        // The name fills all eight bytes of its field and has no closing zero, so the length has
        // to be given.
        QCOMPARE(std::string(reinterpret_cast<const char *>(&f[header]), 8),
                 std::string(".payload"));
        QCOMPARE(get(f, header + 8, 4), a.size());     // VirtualSize
        // The first page after .data, which ends at 0x2020.
        QCOMPARE(get(f, header + 12, 4), 0x3000u);     // VirtualAddress
        // The 0x1234 bytes of payload rounded up to the file alignment of 0x200.
        QCOMPARE(get(f, header + 16, 4), 0x1400u);     // SizeOfRawData
        QCOMPARE(get(f, header + 20, 4), 0x800u);      // PointerToRawData
        QCOMPARE(get(f, header + 36, 4), 0x40000040u); // initialized data, read-only
        // 0x3000 + 0x1234 = 0x4234, rounded up to the section alignment of 0x1000.
        QCOMPARE(get(f, kOptional + 56, 4), 0x5000u);  // SizeOfImage
        // The 0x200 there before plus the 0x1400 the payload takes in the file.
        QCOMPARE(get(f, kOptional + 8, 4), 0x1600u);   // SizeOfInitializedData
        QCOMPARE(get(f, kChecksumAt, 4), std::uint64_t(peChecksum(f)));
        QCOMPARE(f.size(), 0x800u + 0x1400u);
        // The stock file's bytes are kept but for the fields the stamp sets.
        Bytes head(f.begin(), f.begin() + 0x800);
        // Restores the fields a stamp may change: the section count, which has two bytes, and
        // three fields of four. The new section header is then cleared, as that room was zero in
        // the stock image.
        for (std::size_t at : {kPeHeader + 6, kOptional + 8, kOptional + 56, kChecksumAt})
            put(head, at, at == kPeHeader + 6 ? 2 : 4, get(stock, at, at == kPeHeader + 6 ? 2 : 4));
        std::fill(head.begin() + std::ptrdiff_t(header), head.begin() + std::ptrdiff_t(header + 40),
                  0);
        QCOMPARE(head, stock);

        const image::Stamped restamped = image::pe::stamp(f, b);
        QVERIFY2(restamped.error.empty(), restamped.error.c_str());
        QCOMPARE(restamped.bytes, image::pe::stamp(stock, b).bytes);
        QCOMPARE(*image::pe::stampedPayload(restamped.bytes), b);
        // Still three sections: the second stamp replaced the payload's header and did not add a
        // fourth.
        QCOMPARE(get(restamped.bytes, kPeHeader + 6, 2), 3u);
        QCOMPARE(get(restamped.bytes, kOptional + 56, 4), 0x23000u);
        // 0x200 + 0x20000, counted from the stock value. Adding to the stamped 0x1600 would count
        // the first payload as well.
        QCOMPARE(get(restamped.bytes, kOptional + 8, 4), 0x20200u);

        // A signature appended later leaves the payload readable, and the
        // signed file is not stamped again.
        Bytes signedFile = restamped.bytes;
        const std::size_t certificate = signedFile.size();
        signedFile.resize(certificate + 0x100, 0x5a);
        // Data directory 4 describes the signature. Unlike the other directories it holds an
        // offset in the file and not an address in memory, so the old end of the file goes in as
        // it is.
        put(signedFile, kOptional + 112 + 4 * 8, 4, certificate);
        put(signedFile, kOptional + 112 + 4 * 8 + 4, 4, 0x100);
        QCOMPARE(*image::pe::stampedPayload(signedFile), b);
        const image::Stamped again = image::pe::stamp(signedFile, a);
        // The appended bytes could also be refused as data after the last section; the message has
        // to name the signature, which is what the person stamping needs to know.
        QVERIFY(again.error.find("签名") != std::string::npos);
        QVERIFY(again.bytes.empty());
    }

    void peRefusals()
    {
        const Bytes payload = randomBytes(10, 6);
        QVERIFY(!image::pe::stamp(smallPe(), {}).error.empty());
        QVERIFY(!image::pe::stamp(m_elf, payload).error.empty());
        const Bytes stamped = image::pe::stamp(smallPe(), payload).bytes;
        const std::vector<Mutation> cases = {
            {"empty file",
             [](Bytes &f) {
                 f.clear();
             }},
            {"MZ only",
             [](Bytes &f) {
                 f.resize(2);
             }},
            {"DOS header cut",
             [](Bytes &f) {
                 // Cuts through the field at 0x3c, whose four bytes say where the PE header
                 // stands.
                 f.resize(0x3e);
             }},
            {"PE header cut",
             [](Bytes &f) {
                 f.resize(kPeHeader + 10);
             }},
            {"optional header cut",
             [](Bytes &f) {
                 f.resize(kOptional + 100);
             }},
            {"section table cut",
             [](Bytes &f) {
                 f.resize(kSections + 50);
             }},
            {"section data cut",
             [](Bytes &f) {
                 // .data reaches from 0x600 to 0x800, so half of its block is missing while all
                 // the headers are whole.
                 f.resize(0x700);
             }},
            {"PE header far away",
             [](Bytes &f) {
                 // In 32 bits, adding the 24 bytes of signature and file header would wrap round
                 // to 8.
                 put(f, 0x3c, 4, 0xfffffff0);
             }},
            {"no PE signature",
             [](Bytes &f) {
                 f[kPeHeader] = 'X';
             }},
            {"optional header kind",
             [](Bytes &f) {
                 put(f, kOptional, 2, 0x107);
             }},
            {"optional header too short",
             [](Bytes &f) {
                 // Less than the 112 bytes of fixed fields that come before the data directories.
                 put(f, kPeHeader + 20, 2, 100);
             }},
            {"optional header past the end",
             [](Bytes &f) {
                 put(f, kPeHeader + 20, 2, 0xffff);
             }},
            {"data directories past the header",
             [](Bytes &f) {
                 put(f, kOptional + 108, 4, 0x10000);
             }},
            {"file alignment zero",
             [](Bytes &f) {
                 // The sizes are rounded up to this value, and rounding to a multiple of zero has
                 // no result.
                 put(f, kOptional + 36, 4, 0);
             }},
            {"file alignment odd",
             [](Bytes &f) {
                 put(f, kOptional + 36, 4, 0x300);
             }},
            {"file alignment huge",
             [](Bytes &f) {
                 // A power of two, unlike 0x300 above, so only an upper limit can refuse it.
                 put(f, kOptional + 36, 4, 0x80000000);
             }},
            {"section alignment below file alignment",
             [](Bytes &f) {
                 put(f, kOptional + 32, 4, 0x100);
             }},
            {"headers longer than the file",
             [](Bytes &f) {
                 put(f, kOptional + 60, 4, 0x10000);
             }},
            {"too many sections",
             [](Bytes &f) {
                 put(f, kPeHeader + 6, 2, 0xffff);
             }},
            {"section data past the end",
             [](Bytes &f) {
                 put(f, kSections + 40 + 20, 4, 0x7ff);
             }},
            {"section data huge",
             [](Bytes &f) {
                 // Together with the offset 0x400 this wraps round to 0x200 in 32 bits, which
                 // would seem to lie inside the file.
                 put(f, kSections + 16, 4, 0xfffffe00);
             }},
            {"section address wraps",
             [](Bytes &f) {
                 // One page further is exactly 2^32, so the section's end would come out as
                 // address 0.
                 put(f, kSections + 12, 4, 0xfffff000);
             }},
            {"signed",
             [](Bytes &f) {
                 put(f, kOptional + 112 + 4 * 8, 4, 0x800);
                 put(f, kOptional + 112 + 4 * 8 + 4, 4, 8);
             }},
            {"data after the last section",
             [](Bytes &f) {
                 f.resize(f.size() + 16, 1);
             }},
            {"symbols after the last section",
             [](Bytes &f) {
                 // The file header's pointer to a symbol table, and after the last section four
                 // entries of 18 bytes for it to point at.
                 put(f, kPeHeader + 12, 4, 0x800);
                 f.resize(f.size() + 18 * 4, 0);
             }},
            {"no room for another section header",
             [](Bytes &f) {
                 // The headers are said to end 20 bytes after the second section header, and a
                 // third one needs 40.
                 put(f, kOptional + 60, 4, kSections + 2 * 40 + 20);
             }},
            {"something after the section table",
             [](Bytes &f) {
                 // A single byte that is not zero where the third header would go: the room is in
                 // use, and a new header would overwrite what stands there.
                 f[kSections + 2 * 40 + 3] = 1;
             }},
        };
        expectRefused(smallPe(), cases, image::pe::stamp, image::pe::stampedPayload, false);
        // Stamped files whose payload section is out of place, doubled or cut.
        const std::size_t payloadHeader = kSections + 2 * 40;
        const std::vector<Mutation> stampedCases = {
            {"payload section not last",
             [&](Bytes &f) {
                 // Exchanges the headers of .data and the payload. The payload can still be found
                 // by its name, so reading works, but a new stamp needs its section to be the
                 // last.
                 std::swap_ranges(f.begin() + std::ptrdiff_t(payloadHeader),
                                  f.begin() + std::ptrdiff_t(payloadHeader + 40),
                                  f.begin() + std::ptrdiff_t(payloadHeader - 40));
             },
             false},
            {"two payload sections",
             [&](Bytes &f) {
                 // Gives .data the payload's name too, so neither the stamper nor the reader can
                 // tell which section is meant.
                 std::copy_n(".payload", 8, f.begin() + std::ptrdiff_t(payloadHeader - 40));
             }},
            {"payload section below another",
             [&](Bytes &f) { put(f, payloadHeader + 12, 4, 0x1800); }, false},
            {"payload data past the end",
             [&](Bytes &f) {
                 // The ten payload bytes are still whole; the lost byte belongs to the padding
                 // that fills the block. The section no longer fits in the file, and that is
                 // enough to refuse it.
                 f.resize(f.size() - 1);
             }},
        };
        for (const Mutation &m : stampedCases) {
            Bytes f = stamped;
            m.apply(f);
            const image::Stamped s = image::pe::stamp(f, payload);
            QVERIFY2(!s.error.empty(), m.what);
            QVERIFY2(s.bytes.empty(), m.what);
            // Checks both kinds of case at once: a payload must come back exactly when the case is
            // not marked unreadable.
            QVERIFY2(image::pe::stampedPayload(f).has_value() != m.unreadable, m.what);
        }
    }

    void peHeaderNoise()
    {
        // From the DOS header to the end of a third section header, which is empty room in the
        // stock image and the payload's header in the stamped one.
        const std::vector<std::pair<std::size_t, std::size_t>> headers = {{0, kSections + 3 * 40}};
        expectConsistentUnderNoise(smallPe(), headers, image::pe::stamp, image::pe::stampedPayload);
        const Bytes stamped = image::pe::stamp(smallPe(), randomBytes(100, 8)).bytes;
        expectConsistentUnderNoise(stamped, headers, image::pe::stamp, image::pe::stampedPayload);
    }
};

QTEST_GUILESS_MAIN(TestStamping)
#include "TestStamping.moc"
