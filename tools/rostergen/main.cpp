// rostergen: the build's roster tool.
//   rostergen sample [--seed N] [--out FILE]
//   rostergen check [INTAKE...] FILE
//   rostergen seal --in FILE --out FILE.cpp --function NAME --seed SEED
//                  (--opslimit N --memlimit-mib N | --test-fixture [--allow-duplicate-pairs])
//                  [INTAKE...] [--jobs N]
// INTAKE: --no-strict, --score-decimals N, --score-max N, and the confirmed
// ID-card numbers ending in 000 as --confirm-id ID[;ID...] (repeatable) or
// --confirm-file FILE. The build passes a file, so that no full number
// stands on a command line that a failing build prints.
// Findings go to standard error, one per line; exit 1 on any error, 2 on bad usage.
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
                       "  rostergen seal --in FILE --out FILE.cpp --function NAME --seed SEED\n"
                       "                 (--opslimit N --memlimit-mib N | --test-fixture "
                       "[--allow-duplicate-pairs])\n"
                       "                 [选项] [--jobs N]\n"
                       "选项:\n"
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

// Prints the findings and a summary line; true if there was no error.
bool report(const QString &file, const IntakeResult &result)
{
    for (const Finding &f : result.findings)
        err(formatFinding(file, f));
    if (result.unlistedErrors + result.unlistedWarnings > 0) {
        // So many that the list stops: the rest show once these are mended.
        err(QStringLiteral("%1: 以上只列出了前 %2 条；另有 %3 个错误、%4 个警告没有列出，"
                           "改正以上各条后再检查一次，就会列出它们")
                .arg(file)
                .arg(result.findings.size())
                .arg(result.unlistedErrors)
                .arg(result.unlistedWarnings));
    }
    err(QStringLiteral("%1: %2 条记录，%3 个错误，%4 个警告%5")
            .arg(file)
            .arg(result.records.size())
            .arg(result.errorCount())
            .arg(result.warningCount())
            .arg(result.encoding.isEmpty() ? QString()
                                           : QStringLiteral("（编码 %1）").arg(result.encoding)));
    return !result.hasErrors();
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
    return report(file, checkRoster(*bytes, *options)) ? 0 : 1;
}

int cmdSeal(const QStringList &list)
{
    const Args a(list,
                 kIntakeFlags + QSet<QString>{QStringLiteral("--test-fixture"),
                                              QStringLiteral("--allow-duplicate-pairs")},
                 kIntakeValues +
                     QSet<QString>{QStringLiteral("--in"), QStringLiteral("--out"),
                                   QStringLiteral("--function"), QStringLiteral("--seed"),
                                   QStringLiteral("--opslimit"), QStringLiteral("--memlimit-mib"),
                                   QStringLiteral("--jobs")});
    const QString in = a.values.value(QStringLiteral("--in"));
    const QString out = a.values.value(QStringLiteral("--out"));
    const QString function = a.values.value(QStringLiteral("--function"));
    const QString seed = a.values.value(QStringLiteral("--seed"));
    const bool fixture = a.flags.contains(QStringLiteral("--test-fixture"));
    if (!a.bad.isEmpty() || !a.positional.isEmpty() || in.isEmpty() || out.isEmpty() ||
        seed.isEmpty() || !isQualifiedIdentifier(function))
        return usage();
    if (a.flags.contains(QStringLiteral("--allow-duplicate-pairs")) && !fixture) {
        err(QStringLiteral(
            "rostergen: --allow-duplicate-pairs 只能与 --test-fixture 一起用于测试名单"));
        return 2;
    }

    // Whatever happens below, no stale or half-written output survives a failure.
    struct RemoveUnlessKept
    {
        QString path;
        bool keep = false;
        ~RemoveUnlessKept()
        {
            if (!keep)
                QFile::remove(path);
        }
    } output{out};
    int failed = 0;
    auto intake = intakeOptions(a, QStringLiteral("rostergen"), &failed);
    if (!intake)
        return failed;

    const std::string seedProblem = values::seedProblem(seed.toStdString(), values::kOptions);
    if (!seedProblem.empty()) {
        err(QStringLiteral("rostergen: ") + QString::fromStdString(seedProblem));
        return 1;
    }
    // A test fixture takes the weakest strength libsodium allows; a roster
    // for candidates takes a strength the build values allow.
    SealOptions options = fixtureSealOptions(seed.toUtf8());
    if (!fixture) {
        if (!a.values.contains(QStringLiteral("--opslimit")) ||
            !a.values.contains(QStringLiteral("--memlimit-mib")))
            return usage();
        const values::Checked<values::Strength> strength = values::checkStrength(
            a.values.value(QStringLiteral("--opslimit")).toStdString(),
            a.values.value(QStringLiteral("--memlimit-mib")).toStdString(), values::kOptions);
        if (!strength.ok()) {
            err(QStringLiteral("rostergen: ") + QString::fromStdString(strength.message));
            return 1;
        }
        options.opslimit = strength.value.opslimit;
        options.memlimitBytes = strength.value.memlimitMib << 20;
    }
    if (a.values.contains(QStringLiteral("--jobs")))
        options.jobs = int(a.number(QStringLiteral("--jobs")).value_or(0));

    const auto bytes = readFile(in);
    if (!bytes)
        return 1;
    intake->allowDuplicatePairs = a.flags.contains(QStringLiteral("--allow-duplicate-pairs"));
    const IntakeResult result = checkRoster(*bytes, *intake);
    if (!report(in, result))
        return 1;

    QString error;
    const SealedImage image = sealRoster(result.records, options, &error);
    if (!error.isEmpty()) {
        err(QStringLiteral("rostergen: ") + error);
        return 1;
    }
    QDir().mkpath(QFileInfo(out).absolutePath());
    output.keep = writeAtomically(out, sealedSource(image, function));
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
    if (cmd == QStringLiteral("seal"))
        return cmdSeal(args);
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
