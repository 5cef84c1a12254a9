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

constexpr int kMinPadded = 32;
constexpr int kPadBlock = 16;

// Every name (and every score) is padded to one length, the longest plus at
// least one byte of padding, so ciphertext lengths say nothing.
int paddedSizeFor(const std::vector<RosterRecord> &records, QString RosterRecord::*member)
{
    qsizetype longest = 0;
    for (const RosterRecord &r : records)
        longest = std::max(longest, (r.*member).toUtf8().size());
    const qsizetype needed = longest + 1;
    return int(std::max<qsizetype>(kMinPadded, (needed + kPadBlock - 1) / kPadBlock * kPadBlock));
}

void deriveSalt(const QByteArray &seed, std::array<unsigned char, kSaltBytes> &salt)
{
    const QByteArray msg = QByteArrayLiteral("score-query/salt/v1:") + seed;
    crypto_generichash(salt.data(), salt.size(),
                       reinterpret_cast<const unsigned char *>(msg.data()), std::size_t(msg.size()),
                       nullptr, 0);
}

void appendHexLiteral(QByteArray &out, const QByteArray &bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    constexpr int kPerLine = 32;
    for (qsizetype i = 0; i < bytes.size(); i += kPerLine) {
        out += "    \"";
        for (qsizetype j = i; j < std::min(bytes.size(), i + kPerLine); ++j) {
            const auto b = static_cast<unsigned char>(bytes[j]);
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
        options.memlimitBytes > quint64(4096) << 20)
        return QStringLiteral("key derivation strength above 4096 MiB or the Argon2id pass limit");
    if (!testFixture && (options.opslimit < 2 || options.memlimitBytes < (quint64(64) << 20)))
        return QStringLiteral("key derivation below opslimit 2 / 64 MiB is allowed for test "
                              "fixtures only (--test-fixture)");
    return {};
}

SealedRoster SealedTables::view() const
{
    SealedRoster r;
    r.recordCount = recordCount;
    r.kdf = kdf;
    for (int f = 0; f < kFieldCount; ++f)
        r.columns[f] = SealedColumn{columns[f].constData(), entrySizes[f]};
    return r;
}

SealedTables sealRoster(const std::vector<RosterRecord> &records, const SealOptions &options,
                        QString *error)
{
    SealedTables t;
    if (!initCrypto()) {
        if (error)
            *error = QStringLiteral("libsodium could not be initialised");
        return t;
    }
    const int count = int(records.size());
    const int namePadded = paddedSizeFor(records, &RosterRecord::name);
    const int scorePadded = paddedSizeFor(records, &RosterRecord::score);
    t.recordCount = count;
    t.kdf.opslimit = options.opslimit;
    t.kdf.memlimitBytes = options.memlimitBytes;
    deriveSalt(options.seed, t.kdf.salt);
    t.entrySizes[int(Field::Zhunkaozhenghao)] = kDigestBytes;
    t.entrySizes[int(Field::Shenfenzhenghao)] = kDigestBytes;
    t.entrySizes[int(Field::Xingming)] = PairKey::sealedSize(namePadded);
    t.entrySizes[int(Field::Chengji)] = PairKey::sealedSize(scorePadded);
    for (int f = 0; f < kFieldCount; ++f)
        t.columns[f] = QByteArray(qsizetype(count) * t.entrySizes[f], '\0');

    // Each worker takes the next record; every record writes only its own
    // entries, so the output does not depend on the number of workers.
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (int i = next++; i < count && !failed; i = next++) {
            const RosterRecord &r = records[std::size_t(i)];
            const int n = i + 1;
            const PairKey key = PairKey::derive(t.kdf, r.idCard, r.ticket);
            const QByteArray entries[kFieldCount] = {
                key.digest(Field::Zhunkaozhenghao, n),
                key.seal(Field::Xingming, n, r.name, namePadded),
                key.digest(Field::Shenfenzhenghao, n),
                key.seal(Field::Chengji, n, r.score, scorePadded),
            };
            for (int f = 0; f < kFieldCount; ++f) {
                if (entries[f].size() != t.entrySizes[f]) {
                    failed = true;
                    break;
                }
                std::copy(entries[f].begin(), entries[f].end(),
                          t.columns[f].data() + qsizetype(i) * t.entrySizes[f]);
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
        return SealedTables{};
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

QByteArray sealedSource(const SealedTables &t, const QString &function)
{
    QStringList parts = function.split(QStringLiteral("::"));
    const QByteArray name = parts.takeLast().toLatin1();

    QByteArray out;
    out += "// Generated by rostergen from the roster CSV. Do not edit.\n"
           "// Holds only the salt, digests and ciphertexts of the sealed roster.\n"
           "#include \"roster/core/SealedRoster.h\"\n\n"
           "namespace {\n\n";
    static const char *const kColumnNames[kFieldCount] = {"kZhunkaozhenghao", "kXingming",
                                                          "kShenfenzhenghao", "kChengji"};
    for (int f = 0; f < kFieldCount; ++f) {
        out += "alignas(16) const char ";
        out += kColumnNames[f];
        out += "[] =\n";
        if (t.columns[f].isEmpty())
            out += "    \"\"\n";
        appendHexLiteral(out, t.columns[f]);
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
    for (int f = 0; f < kFieldCount; ++f) {
        if (f)
            out += ", ";
        out += "{";
        out += kColumnNames[f];
        out += ", " + QByteArray::number(t.entrySizes[f]) + "}";
    }
    out += "}},\n    };\n    return r;\n}\n\n";
    for (qsizetype i = parts.size(); i > 0; --i)
        out += "} // namespace " + parts[i - 1].toLatin1() + "\n";
    return out;
}

} // namespace roster
