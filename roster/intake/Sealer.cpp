#include "roster/intake/Sealer.h"

#include "roster/core/PairKey.h"

#include <sodium.h>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <thread>

namespace roster {

namespace {

constexpr std::size_t kMinPadded = 32;
constexpr std::size_t kPadBlock = 16;

// Every name (and every score) is padded to one length, the longest plus at
// least one byte of padding, so ciphertext lengths say nothing.
std::size_t paddedSizeFor(const std::vector<RosterRecord> &records, QString RosterRecord::*member)
{
    std::size_t longest = 0;
    for (const RosterRecord &r : records)
        longest = std::max(longest, PairKey::plainSize(utf16(r.*member)));
    const std::size_t needed = longest + 1;
    return std::max(kMinPadded, (needed + kPadBlock - 1) / kPadBlock * kPadBlock);
}

void deriveSalt(const QByteArray &seed, std::array<unsigned char, kSaltBytes> &salt)
{
    const QByteArray msg = QByteArrayLiteral("score-query/salt/v1:") + seed;
    crypto_generichash(salt.data(), salt.size(),
                       reinterpret_cast<const unsigned char *>(msg.data()), std::size_t(msg.size()),
                       nullptr, 0);
}

void appendHexLiteral(QByteArray &out, const std::vector<unsigned char> &bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    constexpr std::size_t kPerLine = 32;
    for (std::size_t i = 0; i < bytes.size(); i += kPerLine) {
        out += "    \"";
        for (std::size_t j = i; j < std::min(bytes.size(), i + kPerLine); ++j) {
            const unsigned char b = bytes[j];
            out += '\\';
            out += 'x';
            out += kHex[b >> 4];
            out += kHex[b & 0xf];
        }
        out += "\"\n";
    }
}

} // namespace

SealOptions fixtureSealOptions(const QByteArray &seed)
{
    SealOptions o;
    o.opslimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
    o.memlimitBytes = crypto_pwhash_argon2id_MEMLIMIT_MIN;
    o.seed = seed;
    return o;
}

QString checkStrength(const SealOptions &options, bool testFixture)
{
    if (options.opslimit < crypto_pwhash_argon2id_OPSLIMIT_MIN ||
        options.memlimitBytes < crypto_pwhash_argon2id_MEMLIMIT_MIN)
        return QStringLiteral("key derivation strength below what Argon2id allows");
    if (options.opslimit > crypto_pwhash_argon2id_OPSLIMIT_MAX ||
        options.memlimitBytes > std::uint64_t(4096) << 20)
        return QStringLiteral("key derivation strength above 4096 MiB or the Argon2id pass limit");
    if (!testFixture && (options.opslimit < 2 || options.memlimitBytes < (std::uint64_t(64) << 20)))
        return QStringLiteral("key derivation below opslimit 2 / 64 MiB is allowed for test "
                              "fixtures only (--test-fixture)");
    return {};
}

SealedRoster SealedImage::view() const
{
    SealedRoster r;
    r.recordCount = recordCount;
    r.kdf = kdf;
    for (std::size_t c = 0; c < columns.size(); ++c)
        r.columns[c] = SealedColumn{columns[c].data(), entrySizes[c]};
    return r;
}

SealedImage sealRoster(const std::vector<RosterRecord> &records, const SealOptions &options,
                        QString *error)
{
    SealedImage t;
    if (!initCrypto()) {
        if (error)
            *error = QStringLiteral("libsodium could not be initialised");
        return t;
    }
    const int count = int(records.size());
    const std::size_t namePadded = paddedSizeFor(records, &RosterRecord::name);
    const std::size_t scorePadded = paddedSizeFor(records, &RosterRecord::score);
    t.recordCount = count;
    t.kdf.opslimit = options.opslimit;
    t.kdf.memlimitBytes = options.memlimitBytes;
    deriveSalt(options.seed, t.kdf.salt);
    t.entrySizes[std::size_t(Column::Zhunkaozhenghao)] = kDigestBytes;
    t.entrySizes[std::size_t(Column::Shenfenzhenghao)] = kDigestBytes;
    t.entrySizes[std::size_t(Column::Xingming)] = PairKey::sealedSize(namePadded);
    t.entrySizes[std::size_t(Column::Chengji)] = PairKey::sealedSize(scorePadded);
    for (std::size_t c = 0; c < t.columns.size(); ++c)
        t.columns[c].assign(std::size_t(count) * t.entrySizes[c], 0);

    // Each worker takes the next record; every record writes only its own
    // entries, so the output does not depend on the number of workers.
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (int i = next++; i < count && !failed; i = next++) {
            const RosterRecord &r = records[std::size_t(i)];
            const int n = i + 1;
            const PairKey key = PairKey::derive(t.kdf, utf16(r.idCard), utf16(r.ticket));
            const std::vector<unsigned char> entries[kColumnCount] = {
                key.digest(Column::Zhunkaozhenghao, n),
                key.seal(Column::Xingming, n, utf16(r.name), namePadded),
                key.digest(Column::Shenfenzhenghao, n),
                key.seal(Column::Chengji, n, utf16(r.score), scorePadded),
            };
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                if (entries[c].size() != t.entrySizes[c]) {
                    failed = true;
                    break;
                }
                std::copy(entries[c].begin(), entries[c].end(),
                          t.columns[c].begin() + std::ptrdiff_t(std::size_t(i) * t.entrySizes[c]));
            }
        }
    };
    int jobs = options.jobs > 0 ? options.jobs : int(std::thread::hardware_concurrency());
    jobs = std::clamp(jobs, 1, std::max(1, count));
    std::vector<std::thread> workers;
    for (int j = 1; j < jobs; ++j)
        workers.emplace_back(work);
    work();
    for (std::thread &w : workers)
        w.join();

    if (failed) {
        if (error)
            *error = QStringLiteral("sealing failed: the key derivation could not get its memory");
        return SealedImage{};
    }
    if (error)
        error->clear();
    return t;
}

bool isQualifiedIdentifier(const QString &name)
{
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*$"));
    return re.match(name).hasMatch();
}

QByteArray sealedSource(const SealedImage &t, const QString &function)
{
    QStringList parts = function.split(QStringLiteral("::"));
    const QByteArray name = parts.takeLast().toLatin1();

    QByteArray out;
    out += "// Generated by rostergen from the roster CSV. Do not edit.\n"
           "// Holds only the salt, digests and ciphertexts of the sealed roster.\n"
           "#include \"roster/core/SealedRoster.h\"\n\n"
           "namespace {\n\n";
    static const char *const kColumnNames[kColumnCount] = {"kZhunkaozhenghao", "kXingming",
                                                          "kShenfenzhenghao", "kChengji"};
    for (int c = 0; c < kColumnCount; ++c) {
        out += "alignas(16) const char ";
        out += kColumnNames[c];
        out += "[] =\n";
        if (t.columns[c].empty())
            out += "    \"\"\n";
        appendHexLiteral(out, t.columns[c]);
        out += "    ;\n\n";
    }
    out += "} // namespace\n\n";
    for (const QString &ns : parts)
        out += "namespace " + ns.toLatin1() + " {\n";
    out += "\nconst roster::SealedRoster &" + name + "()\n{\n";
    out += "    static const roster::SealedRoster r{\n";
    out += "        " + QByteArray::number(t.recordCount) + ",\n";
    out += "        {" + QByteArray::number(t.kdf.opslimit) + "u, " +
           QByteArray::number(t.kdf.memlimitBytes) + "u, {";
    for (std::size_t i = 0; i < t.kdf.salt.size(); ++i) {
        if (i)
            out += ", ";
        out += QByteArray::number(t.kdf.salt[i]);
    }
    out += "}},\n        {{";
    for (int c = 0; c < kColumnCount; ++c) {
        if (c)
            out += ", ";
        out += "{reinterpret_cast<const unsigned char *>(";
        out += kColumnNames[c];
        out += "), " + QByteArray::number(qulonglong(t.entrySizes[c])) + "u}";
    }
    out += "}},\n    };\n    return r;\n}\n\n";
    for (qsizetype i = parts.size(); i > 0; --i)
        out += "} // namespace " + parts[i - 1].toLatin1() + "\n";
    return out;
}

} // namespace roster
