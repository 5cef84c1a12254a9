// What someone holding the program file gets out of guessing, measured the
// way they would guess: a process on every core this one may use, each
// keeping its Argon2id memory from one guess to the next, beside one lookup of
// the program in the same run. A guess is one key derivation and one number
// table's digest checked at every slot, which is what finding a record takes.
//
// Three guessers, each checked first on a record of the roster (its key must
// find the slot the program's own lookup finds, on memory a guess has already
// used), so a wrong parameter cannot make a flattering figure:
// - libsodium as the program calls it, which maps its memory afresh per guess;
// - Debian's libargon2 given its own allocation callbacks, one block a process;
// - libsodium again, with the mapping of that size kept by the process
//   (mmap and munmap below stand in for the C library's in this program).
// The fastest one gives the times of the guessing cases, for this machine's
// cores and for two; a graphics card's rate is estimated from a published
// measurement, not measured.
#include "bench/ReleaseRoster.h"
#include "roster/core/PairKey.h"
#include "roster/core/ScoreLookup.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/Workers.h"

#include <QFile>

#include <argon2.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace roster;

namespace {

// The block one guessing process keeps. Plain data, zero before main: mmap
// may be called before any constructor runs.
struct KeptBlock
{
    std::size_t armedSize; // mappings of this size are kept; 0: none
    void *base;
    std::size_t size;
    long reuses;
};
KeptBlock g_kept;

void *kernelMmap(void *addr, std::size_t length, int prot, int flags, int fd, off_t offset)
{
    return reinterpret_cast<void *>(syscall(SYS_mmap, addr, length, prot, flags, fd, offset));
}

void *keptBlock(std::size_t length, int prot, int flags)
{
    KeptBlock &k = g_kept;
    if (k.base) {
        ++k.reuses;
        return k.base;
    }
    void *p = kernelMmap(nullptr, length, prot, flags, -1, 0);
    if (p == MAP_FAILED)
        return MAP_FAILED;
    k.base = p;
    k.size = length;
    return p;
}

} // namespace

// libsodium maps Argon2id's memory with mmap and unmaps it after every
// derivation; in a worker that has armed g_kept, a mapping of the armed size
// is the worker's kept block instead and unmapping it does nothing. Every
// other call goes to the kernel as the C library's would.
extern "C" __attribute__((visibility("default"))) void *
mmap(void *addr, std::size_t length, int prot, int flags, int fd, off_t offset) noexcept
{
    if (g_kept.armedSize != 0 && length == g_kept.armedSize && fd == -1 && addr == nullptr)
        return keptBlock(length, prot, flags);
    return kernelMmap(addr, length, prot, flags, fd, offset);
}

extern "C" __attribute__((visibility("default"))) int munmap(void *addr,
                                                             std::size_t length) noexcept
{
    if (addr != nullptr && addr == g_kept.base)
        return 0;
    return int(syscall(SYS_munmap, addr, length));
}

namespace {

enum class Guesser { SodiumAsCalled, Argon2Kept, SodiumKept };

const char *describe(Guesser g)
{
    switch (g) {
    case Guesser::SodiumAsCalled:
        return "libsodium as the program calls it (memory mapped afresh per guess)";
    case Guesser::Argon2Kept:
        return "Debian's libargon2, its own allocation, one block per process kept";
    case Guesser::SodiumKept:
        return "libsodium, one block per process kept";
    }
    return "";
}

// The slot whose ticket digest the key gives, 0 for none: every slot is
// derived and compared, as a guesser must (the digest depends on the slot).
int ticketSlot(const PairKey &key, const SealedRoster &r)
{
    int found = 0;
    std::vector<unsigned char> digests(std::size_t(r.slotCount) * PairKey::kSlotDigestBytes);
    if (!key.slotDigests(1, std::size_t(r.slotCount), digests.data()))
        return 0;
    const std::size_t at = PairKey::digestOffset(Column::Zhunkaozhenghao);
    for (int n = 1; n <= r.slotCount; ++n)
        if (PairKey::sameDigest(digests.data() + std::size_t(n - 1) * PairKey::kSlotDigestBytes +
                                    at,
                                r.entry(Column::Zhunkaozhenghao, n)) &&
            !found)
            found = n;
    return found;
}

// The same from a bare key, as a guesser working from the README's sealed
// format would write it: the context and the stream are the format's, not
// taken from the core, so that the check below also proves the format as
// documented.
int ticketSlot(const unsigned char (&key)[kKeyBytes], const SealedRoster &r)
{
    int found = 0;
    unsigned char streamKey[crypto_stream_chacha20_ietf_KEYBYTES];
    crypto_kdf_derive_from_key(streamKey, sizeof streamKey, 0, "SQdg-key", key);
    static const unsigned char nonce[crypto_stream_chacha20_ietf_NONCEBYTES] = {};
    std::vector<unsigned char> stream(std::size_t(r.slotCount) * 64, 0);
    crypto_stream_chacha20_ietf_xor_ic(stream.data(), stream.data(), stream.size(), nonce, 1,
                                       streamKey);
    for (int n = 1; n <= r.slotCount; ++n) {
        // Block n: the ticket digest, then the ID-card digest.
        const unsigned char *d = stream.data() + std::size_t(n - 1) * 64;
        if (sodium_memcmp(d, r.entry(Column::Zhunkaozhenghao, n).data(), kDigestBytes) == 0 &&
            !found)
            found = n;
    }
    return found;
}

int argon2KeepBlock(std::uint8_t **memory, std::size_t bytes)
{
    void *p = keptBlock(bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS);
    if (p == MAP_FAILED)
        return ARGON2_MEMORY_ALLOCATION_ERROR;
    *memory = static_cast<std::uint8_t *>(p);
    return ARGON2_OK;
}

void argon2KeepFree(std::uint8_t *, std::size_t) {}

// crypto_pwhash's Argon2id13 through libargon2: one lane, memory in KiB.
bool argon2Key(const KdfParams &kdf, std::u16string_view id, std::u16string_view ticket,
               unsigned char (&key)[kKeyBytes])
{
    std::vector<unsigned char> pwd(PairKey::lengthPrefixedSize(id) +
                                   PairKey::lengthPrefixedSize(ticket));
    PairKey::putLengthPrefixed(PairKey::putLengthPrefixed(pwd.data(), id), ticket);
    std::array<unsigned char, kSaltBytes> salt = kdf.salt;
    argon2_context c{};
    c.out = key;
    c.outlen = kKeyBytes;
    c.pwd = pwd.data();
    c.pwdlen = std::uint32_t(pwd.size());
    c.salt = salt.data();
    c.saltlen = kSaltBytes;
    c.t_cost = std::uint32_t(kdf.opslimit);
    c.m_cost = std::uint32_t(kdf.memlimitBytes / 1024);
    c.lanes = 1;
    c.threads = 1;
    c.version = ARGON2_VERSION_13;
    c.allocate_cbk = argon2KeepBlock;
    c.free_cbk = argon2KeepFree;
    c.flags = ARGON2_DEFAULT_FLAGS;
    return argon2id_ctx(&c) == ARGON2_OK;
}

// One guess at strength `kdf` against the roster's tables.
int guess(Guesser g, const KdfParams &kdf, const SealedRoster &r, std::u16string_view id,
          std::u16string_view ticket)
{
    if (g == Guesser::Argon2Kept) {
        unsigned char key[kKeyBytes];
        return argon2Key(kdf, id, ticket, key) ? ticketSlot(key, r) : -1;
    }
    const PairKey key = PairKey::derive(kdf, id, ticket);
    return key.isValid() ? ticketSlot(key, r) : -1;
}

struct Target
{
    std::u16string id;
    std::u16string ticket;
    int slot = 0; // where the program's lookup finds it
};

struct Rate
{
    double perSecond = 0;
    bool checked = true; // every worker's key found the target's slot
    bool kept = true;    // every worker that keeps its block reused it
};

// What one worker sends back to the measuring process.
struct WorkerResult
{
    long guesses = 0;
    double busy = 0; // seconds from the start to its last finished guess
    bool checked = false;
    bool kept = false;
};

bool readAll(int fd, void *data, std::size_t size)
{
    auto *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// One worker, in a process of its own: checked on the target (at the roster's
// own strength; at another one no key finds a record), then ready, then
// guessing from the moment `go` closes until `seconds` have passed.
WorkerResult work(Guesser g, const KdfParams &kdf, const SealedRoster &r, const Target &target,
                  int index, double seconds, int readyFd, int goFd)
{
    using Clock = std::chrono::steady_clock;
    WorkerResult out;
    if (g == Guesser::SodiumKept)
        g_kept.armedSize = std::size_t(kdf.memlimitBytes);
    // Another pair first, so that the check runs on memory already used.
    guess(g, kdf, r, u"110101190001010000", u"0");
    const bool own = kdf.opslimit == r.kdf.opslimit && kdf.memlimitBytes == r.kdf.memlimitBytes;
    out.checked = !own || guess(g, kdf, r, target.id, target.ticket) == target.slot;
    const char ready = 1;
    char go = 0;
    if (write(readyFd, &ready, 1) != 1 || read(goFd, &go, 1) != 0)
        return out;
    // Tickets nobody holds; the ID differs per worker.
    const std::u16string id = u"11010119000101" + std::u16string(1, char16_t(u'0' + index % 10));
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    while (std::chrono::duration<double>(last - start).count() < seconds) {
        guess(g, kdf, r, id, u"9" + std::u16string(1, char16_t(u'0' + out.guesses % 10)));
        ++out.guesses;
        last = Clock::now();
    }
    out.busy = std::chrono::duration<double>(last - start).count();
    out.kept = g == Guesser::SodiumAsCalled || g_kept.reuses >= out.guesses;
    return out;
}

// `workers` processes guessing at once. Processes rather than threads: the
// guesser that maps its memory afresh would otherwise queue on the one
// address space's lock, a handicap a real guesser does not take on.
Rate measure(Guesser g, const KdfParams &kdf, const SealedRoster &r, const Target &target,
             int workers, double seconds)
{
    Rate rate;
    int goPipe[2];
    if (pipe(goPipe) != 0)
        return {0, false, false};
    std::vector<int> results;
    std::vector<pid_t> children;
    for (int w = 0; w < workers; ++w) {
        int result[2];
        if (pipe(result) != 0)
            break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(goPipe[1]);
            close(result[0]);
            const WorkerResult out = work(g, kdf, r, target, w, seconds, result[1], goPipe[0]);
            const bool sent = write(result[1], &out, sizeof out) == ssize_t(sizeof out);
            _exit(sent ? 0 : 1);
        }
        close(result[1]);
        if (pid < 0) {
            close(result[0]);
            break;
        }
        results.push_back(result[0]);
        children.push_back(pid);
    }
    close(goPipe[0]);
    // Every worker says it is ready; closing the pipe starts them all.
    for (int fd : results) {
        char ready = 0;
        readAll(fd, &ready, 1);
    }
    close(goPipe[1]);
    rate.checked = rate.kept = int(results.size()) == workers;
    for (int fd : results) {
        WorkerResult out;
        const bool got = readAll(fd, &out, sizeof out);
        close(fd);
        // A worker's guesses over the time to its last finished one, so the
        // guess cut off at the end does not count against the rate.
        if (got && out.busy > 0)
            rate.perSecond += double(out.guesses) / out.busy;
        rate.checked = rate.checked && got && out.checked;
        rate.kept = rate.kept && got && out.kept;
    }
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
    return rate;
}

template <typename F> double medianSeconds(int runs, F &&f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        t.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

std::string duration(double seconds)
{
    char buf[64];
    if (seconds < 10)
        std::snprintf(buf, sizeof buf, "%.1f s", seconds);
    else if (seconds < 120)
        std::snprintf(buf, sizeof buf, "%.0f s", seconds);
    else if (seconds < 7200)
        std::snprintf(buf, sizeof buf, "%.0f min", seconds / 60);
    else if (seconds < 3 * 86400)
        std::snprintf(buf, sizeof buf, "%.1f h", seconds / 3600);
    else
        std::snprintf(buf, sizeof buf, "%.0f days", seconds / 86400);
    return buf;
}

// A graphics card, estimated: there is none here to measure. hashcat's
// Argon2id (mode 34000) made 1667 guesses/s on an RTX 4090 with 24 GiB at
// 64 MiB, 3 passes, 1 lane (github.com/hashcat/hashcat/pull/4284, 2025-07-02;
// about 10% below its authors' earlier figure). Scaled to this build's
// strength two ways, which bound it:
// - by memory traffic, for a card held back by its memory bandwidth: the
//   first pass writes each block and reads one other, later passes also read
//   the block they overwrite, so a guess moves (3 passes - 1) x memory;
// - by instances, for a card held back by how many guesses fit in its memory
//   at once: as many fewer as each takes more memory, each finishing in time
//   with the blocks it computes (passes x memory).
struct Estimate
{
    double low = 0;
    double high = 0;
};

Estimate graphicsCard(const KdfParams &kdf)
{
    constexpr double kRate = 1667, kMiB = 64, kPasses = 3;
    const double mib = double(kdf.memlimitBytes) / (1 << 20);
    const double passes = double(kdf.opslimit);
    const double byTraffic = kRate * ((3 * kPasses - 1) * kMiB) / ((3 * passes - 1) * mib);
    const double byInstances = kRate * (kMiB / mib) * (kPasses * kMiB / (passes * mib));
    return {std::min(byTraffic, byInstances), std::max(byTraffic, byInstances)};
}

} // namespace

int main()
{
    if (!initCrypto())
        return 1;
    const auto release = bench::loadRelease("bench_attacker");
    if (!release)
        return 1;
    const SealedRoster &r = release->payload.roster;
    const std::vector<RosterRecord> &records = release->records;

    // The defender: one lookup of the program, of the last record.
    const FilledTables filled(r);
    const RosterTables tables = filled.refs();
    const RosterRecord &last = records.back();
    int found = 0;
    const double defender =
        medianSeconds(5, [&] { found = lookup(r, tables, last.idCard, last.ticket).slot; });
    const Target target{std::u16string(last.idCard), std::u16string(last.ticket), found};
    if (target.slot < 1 || target.slot > r.slotCount) {
        std::printf("bench_attacker: the program's lookup did not find the last record\n");
        return 1;
    }
    std::printf("defender: one lookup of the program: %.1f ms (opslimit %llu, %llu MiB, %d "
                "slots)\n",
                defender * 1e3, static_cast<unsigned long long>(r.kdf.opslimit),
                static_cast<unsigned long long>(r.kdf.memlimitBytes >> 20), r.slotCount);

    const int cores = usableCores();
    constexpr double kSeconds = 3;
    std::printf("attacker on %d cores, one process each:\n", cores);
    bool failed = false;
    double best = 0, asCalled = 0;
    Guesser fastest = Guesser::SodiumAsCalled;
    for (Guesser g : {Guesser::SodiumAsCalled, Guesser::Argon2Kept, Guesser::SodiumKept}) {
        const Rate rate = measure(g, r.kdf, r, target, cores, kSeconds);
        std::printf("  %-68s %6.1f guesses/s%s%s\n", describe(g), rate.perSecond,
                    rate.checked ? "" : "  FAILED: its key missed the record",
                    rate.kept ? "" : "  FAILED: the block was not kept");
        if (!rate.checked || !rate.kept) {
            failed = true;
            continue;
        }
        if (g == Guesser::SodiumAsCalled)
            asCalled = rate.perSecond;
        if (rate.perSecond > best) {
            best = rate.perSecond;
            fastest = g;
        }
    }
    if (failed || best <= 0)
        return 1;
    const double perCore = cores / best;
    std::printf("  fastest: %s; %.2f x the guesses of libsodium as called; a guess takes a core "
                "%.1f ms, %.2f x the defender's lookup\n",
                describe(fastest), best / asCalled, perCore * 1e3, perCore / defender);

    const Rate two = measure(fastest, r.kdf, r, target, 2, kSeconds);
    if (!two.checked || !two.kept)
        return 1;
    std::printf("attacker on 2 cores, the fastest: %.1f guesses/s\n", two.perSecond);
    // The same guesser at the strengths the guide weighs, back to back (this
    // build's again too), so that a change of strength is weighed by what it
    // costs the guesser as well; not 512 MiB, which on every core at once
    // would take more memory than a shared machine may have free.
    std::printf("the fastest guesser on %d cores at the guide's strengths:\n", cores);
    const std::pair<unsigned, unsigned> strengths[] = {
        {3, 64}, {1, 128}, {2, 128}, {1, 192}, {1, 256}};
    std::vector<double> rates;
    double own = 0;
    for (const auto &[ops, mib] : strengths) {
        KdfParams kdf = r.kdf;
        kdf.opslimit = ops;
        kdf.memlimitBytes = std::uint64_t(mib) << 20;
        const Rate rate = measure(fastest, kdf, r, target, cores, 2);
        failed = failed || !rate.checked || !rate.kept;
        rates.push_back(rate.perSecond);
        if (kdf.opslimit == r.kdf.opslimit && kdf.memlimitBytes == r.kdf.memlimitBytes)
            own = rate.perSecond;
    }
    for (std::size_t i = 0; i < rates.size(); ++i) {
        std::printf("  %u x %4u MiB: %6.1f guesses/s", strengths[i].first, strengths[i].second,
                    rates[i]);
        if (own > 0)
            std::printf(", %.2f x this build's", rates[i] / own);
        std::printf("\n");
    }
    if (failed)
        std::printf("  FAILED: a guesser's key missed the record or its block was not kept\n");
    const Estimate card = graphicsCard(r.kdf);
    std::printf("graphics card, estimated from hashcat on an RTX 4090 (not measured): %.0f-%.0f "
                "guesses/s\n",
                card.low, card.high);

    // Tickets of one examination are dense: prefix, room, seat. About as
    // many as there are candidates, rounded up to whole rooms of 30. Of an
    // ID number with area, birth date and sex known, the three-digit
    // sequence remains: 500 of each sex; the check character follows.
    const double tickets = std::ceil(double(records.size()) / 30) * 30;
    const double sequences = 500;
    struct Case
    {
        std::string what;
        double guesses;
    };
    char buf[3][96];
    std::snprintf(buf[0], sizeof buf[0], "the ID number: every ticket (%.0f)", tickets);
    std::snprintf(buf[1], sizeof buf[1], "area, birth date and sex: %.0f IDs x %.0f tickets",
                  sequences, tickets);
    std::snprintf(buf[2], sizeof buf[2], "a class of 40: their IDs, not their tickets (40 x %.0f)",
                  tickets);
    const Case cases[] = {
        {buf[0], tickets},
        {buf[1], sequences * tickets},
        {buf[2], 40 * tickets},
        {"area, sex and birth year only (x 366 days)", 366 * sequences * tickets}};
    std::printf("%-64s %10s %10s   %s\n", "the guesser knows (the time at most; half on average)",
                (std::to_string(cores) + " cores").c_str(), "2 cores", "graphics card, estimated");
    for (const Case &c : cases)
        std::printf("  %-62s %10s %10s   %s to %s\n", c.what.c_str(),
                    duration(c.guesses / best).c_str(), duration(c.guesses / two.perSecond).c_str(),
                    duration(c.guesses / card.high).c_str(),
                    duration(c.guesses / card.low).c_str());
    return failed ? 1 : 0;
}
