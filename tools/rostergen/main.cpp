// rostergen: the build's roster tool.
//   rostergen sample [--seed N] [--out FILE]
//   rostergen check [INTAKE...] FILE
//   rostergen payload --in FILE --out FILE.payload --seed SEED --title TITLE --phone PHONE
//                  [--version V] (--opslimit N --memlimit-mib N | --test-fixture
//                  [--allow-duplicate-pairs]) [INTAKE...] [--jobs N]
// payload writes the sealed roster with the build values to a file, as the
// release step stamps it (for tests and scripts). Without --version the
// release's version follows the build's rule (roster/values).
// release and verify: see tools/rostergen/Release.h.
// INTAKE: --no-strict, --score-decimals N, --score-max N, and the confirmed
// ID-card numbers ending in 000 as --confirm-id ID[;ID...] (repeatable) or
// --confirm-file FILE. The build passes a file, so that no full number
// stands on a command line that a failing build prints.
// Findings go to standard error, one per line; exit 1 on any error, 2 on bad usage.
#include "roster/core/RosterDigest.h"
#include "roster/intake/PayloadWriter.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/SampleRoster.h"
#include "roster/intake/Sealer.h"
#include "tools/common/ToolArgs.h"
#include "tools/rostergen/Release.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <optional>

using namespace roster;
using namespace roster::tools;

namespace {

void err(const QString &text)
{
    printLine(text);
}

int usage()
{
    err(QStringLiteral("用法:\n"
                       "  rostergen sample [--seed N] [--out FILE]\n"
                       "  rostergen check [选项] FILE\n"
                       "  rostergen payload --in FILE --out FILE.payload --seed SEED --title 标题\n"
                       "                 --phone 电话 [--version 版本号]\n"
                       "                 (--opslimit N --memlimit-mib N | --test-fixture "
                       "[--allow-duplicate-pairs])\n"
                       "                 [选项] [--jobs N]\n") +
        releaseUsage() +
        QStringLiteral("选项:\n"
                       "  --no-strict             姓名和准考证号的写法问题只作警告\n"
                       "  --score-decimals N      成绩最多 N 位小数（0 到 %1，默认 %2）\n"
                       "  --score-max N           满分（%3 到 %4，默认 %5）\n"
                       "  --confirm-id ID[;ID…]   已核对的、末尾为 000 的身份证号（可重复）\n"
                       "  --confirm-file FILE     同上，号码写在文件里")
            .arg(values::kMaxScoreDecimals)
            .arg(values::kDefaultScoreDecimals)
            .arg(values::kMinScoreMax)
            .arg(values::kMaxScoreMax)
            .arg(values::kDefaultScoreMax));
    return 2;
}

std::optional<QByteArray> readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("%1: 错误: 无法读取文件：%2").arg(path, f.errorString()));
        return std::nullopt;
    }
    return f.readAll();
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    // The same seed seals the same bytes: leaving them untouched spares the
    // three build trees recompiling and relinking after rostergen changes.
    if (QFile old(path);
        old.open(QIODevice::ReadOnly) && old.size() == bytes.size() && old.readAll() == bytes)
        return true;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        err(QStringLiteral("%1: 错误: 无法写入文件：%2").arg(path, f.errorString()));
        return false;
    }
    return true;
}

int cmdSample(const QStringList &list)
{
    const Args a(list, {}, {QStringLiteral("--seed"), QStringLiteral("--out")});
    if (!a.bad.isEmpty() || !a.positional.isEmpty())
        return usage();
    quint64 seed = kDefaultSampleSeed;
    if (a.values.contains(QStringLiteral("--seed"))) {
        const auto s = a.number(QStringLiteral("--seed"));
        if (!s)
            return usage();
        seed = *s;
    }
    const QByteArray csv = sampleRosterCsv(seed);
    const QString out = a.values.value(QStringLiteral("--out"));
    if (out.isEmpty()) {
        std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout);
        return 0;
    }
    return writeAtomically(out, csv) ? 0 : 1;
}

int cmdCheck(const QStringList &list)
{
    const Args a(list, kIntakeFlags, kIntakeValues);
    if (!a.bad.isEmpty() || a.positional.size() != 1)
        return usage();
    int failed = 0;
    const auto options = intakeOptions(a, QStringLiteral("rostergen"), &failed);
    if (!options)
        return failed;
    const QString file = a.positional.first();
    const auto bytes = readFile(file);
    if (!bytes)
        return 1;
    return reportIntake(file, checkRoster(*bytes, *options)) ? 0 : 1;
}

// Functions, not constants: kIntakeFlags lives in another file, and static
// initialisation does not wait for it.
QSet<QString> sealFlags()
{
    return kIntakeFlags + QSet<QString>{QStringLiteral("--test-fixture"),
                                        QStringLiteral("--allow-duplicate-pairs")};
}

QSet<QString> sealValues()
{
    return kIntakeValues +
           QSet<QString>{QStringLiteral("--in"),           QStringLiteral("--out"),
                         QStringLiteral("--seed"),         QStringLiteral("--opslimit"),
                         QStringLiteral("--memlimit-mib"), QStringLiteral("--jobs")};
}

// Whatever happens, no stale or half-written output survives a failure.
struct RemoveUnlessKept
{
    QString path;
    bool keep = false;
    ~RemoveUnlessKept()
    {
        if (!keep)
            QFile::remove(path);
    }
};

// The roster of --in checked and sealed as the options say. Nothing, after saying why, with *status
// the exit status.
std::optional<SealedImage> sealAsGiven(const Args &a, int *status)
{
    *status = 2;
    const QString in = a.values.value(QStringLiteral("--in"));
    const QString seed = a.values.value(QStringLiteral("--seed"));
    const bool fixture = a.flags.contains(QStringLiteral("--test-fixture"));
    if (a.flags.contains(QStringLiteral("--allow-duplicate-pairs")) && !fixture) {
        err(QStringLiteral(
            "rostergen: --allow-duplicate-pairs 只能与 --test-fixture 一起用于测试名单"));
        return std::nullopt;
    }
    auto intake = intakeOptions(a, QStringLiteral("rostergen"), status);
    if (!intake)
        return std::nullopt;

    *status = 1;
    const std::string seedProblem = values::seedProblem(seed.toStdString(), values::kOptions);
    if (!seedProblem.empty()) {
        err(QStringLiteral("rostergen: ") + QString::fromStdString(seedProblem));
        return std::nullopt;
    }
    // A test fixture takes the weakest strength libsodium allows; a roster
    // for candidates takes a strength the build values allow.
    SealOptions options = fixtureSealOptions(seed.toUtf8());
    if (!fixture) {
        if (!a.values.contains(QStringLiteral("--opslimit")) ||
            !a.values.contains(QStringLiteral("--memlimit-mib"))) {
            *status = usage();
            return std::nullopt;
        }
        const values::Checked<values::Strength> strength = values::checkStrength(
            a.values.value(QStringLiteral("--opslimit")).toStdString(),
            a.values.value(QStringLiteral("--memlimit-mib")).toStdString(), values::kOptions);
        if (!strength.ok()) {
            err(QStringLiteral("rostergen: ") + QString::fromStdString(strength.message));
            return std::nullopt;
        }
        options.opslimit = strength.value.opslimit;
        options.memlimitBytes = strength.value.memlimitMib << 20;
    }
    if (a.values.contains(QStringLiteral("--jobs")))
        options.jobs = int(a.number(QStringLiteral("--jobs")).value_or(0));

    const auto bytes = readFile(in);
    if (!bytes)
        return std::nullopt;
    intake->allowDuplicatePairs = a.flags.contains(QStringLiteral("--allow-duplicate-pairs"));
    const IntakeResult result = checkRoster(*bytes, *intake);
    if (!reportIntake(in, result))
        return std::nullopt;

    QString error;
    SealedImage image = sealRoster(result.records, options, &error);
    if (!error.isEmpty()) {
        err(QStringLiteral("rostergen: ") + error);
        return std::nullopt;
    }
    *status = 0;
    return image;
}

bool writeOutput(const QString &out, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(out).absolutePath());
    return writeAtomically(out, bytes);
}

std::u16string utf16Of(const std::string &utf8)
{
    return std::u16string(utf16(QString::fromStdString(utf8)));
}

int cmdPayload(const QStringList &list)
{
    const Args a(list, sealFlags(),
                 sealValues() + QSet<QString>{QStringLiteral("--title"), QStringLiteral("--phone"),
                                              QStringLiteral("--version")});
    const QString out = a.values.value(QStringLiteral("--out"));
    if (!a.bad.isEmpty() || !a.positional.isEmpty() ||
        a.values.value(QStringLiteral("--in")).isEmpty() || out.isEmpty() ||
        a.values.value(QStringLiteral("--seed")).isEmpty() ||
        !a.values.contains(QStringLiteral("--title")) ||
        !a.values.contains(QStringLiteral("--phone")))
        return usage();
    RemoveUnlessKept output{out};

    // The build values first: a wrong one should not cost a sealing.
    const std::string title = a.values.value(QStringLiteral("--title")).toStdString();
    const values::Checked<std::string> phone =
        values::checkPhone(a.values.value(QStringLiteral("--phone")).toStdString());
    const std::string version = a.values.value(QStringLiteral("--version")).toStdString();
    QStringList problems;
    for (const std::string &problem : {values::titleProblem(title), phone.message,
                                       values::versionProblem(version, SQ_PROJECT_VERSION)}) {
        if (!problem.empty())
            problems << QStringLiteral("rostergen: ") + QString::fromStdString(problem);
    }
    if (!problems.isEmpty()) {
        err(problems.join(u'\n'));
        return 1;
    }
    if (!phone.note.empty())
        err(QStringLiteral("rostergen: ") + QString::fromStdString(phone.note));

    int status = 0;
    const std::optional<SealedImage> image = sealAsGiven(a, &status);
    if (!image)
        return status;
    const PayloadValues values{utf16Of(title), utf16Of(phone.value),
                               utf16Of(values::releaseVersion(version, SQ_PROJECT_VERSION,
                                                              rosterDigestHex(image->view())))};
    const std::vector<unsigned char> bytes = payloadBytes(*image, values);
    output.keep =
        !bytes.empty() && writeOutput(out, QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                                      qsizetype(bytes.size())));
    return output.keep ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    const QString cmd = args.takeFirst();
    if (cmd == QStringLiteral("sample"))
        return cmdSample(args);
    if (cmd == QStringLiteral("check"))
        return cmdCheck(args);
    if (cmd == QStringLiteral("payload"))
        return cmdPayload(args);
    if (cmd == QStringLiteral("release")) {
        const int rc = releaseCommand(args);
        return rc < 0 ? usage() : rc;
    }
    if (cmd == QStringLiteral("verify")) {
        const int rc = verifyCommand(args);
        return rc < 0 ? usage() : rc;
    }
    return usage();
}
