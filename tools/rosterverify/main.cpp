// rosterverify: proves the roster built into this build against the office's
// file, through the same tables and lookup as the programs.
//   rosterverify [INTAKE...] [--allow-duplicate-pairs] [--jobs N] FILE
// INTAKE as for rostergen; without any, the file is read with the options the
// roster was sealed with.
// Prints one line when every record answers right; otherwise every row that
// does not, then a closing line. Exit 0 if proven, 1 if not, 2 on bad usage.
//   rosterverify --tables-digest
// Prints the digest of the sealed tables it proves, which another build of
// the same tables (the web page's) must show too.
//   rosterverify --release-version GIVEN OUT
// Writes the release's version to OUT (unless it holds it already): GIVEN
// holds the project's version on its first line and the office's, possibly
// empty, on its second; without the office's, the tag comes from the tables.
#include "roster/core/PairKey.h"
#include "roster/core/RosterDigest.h"
#include "roster/intake/Proof.h"
#include "roster/intake/RosterIntake.h"
#include "tools/common/ToolArgs.h"
#include "tools/rosterverify/ProvenRoster.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>

using namespace roster;
using namespace roster::tools;

namespace {

int usage()
{
    printLine(QStringLiteral("用法: rosterverify [选项] [--jobs N] 名单.csv\n"
                             "      rosterverify --tables-digest\n"
                             "      rosterverify --release-version GIVEN OUT\n"
                             "选项与 rostergen check 的相同；不写时按封存名单时的设置读名单"));
    return 2;
}

int writeReleaseVersion(const QString &givenFile, const QString &out)
{
    QFile given(givenFile);
    if (!given.open(QIODevice::ReadOnly)) {
        printLine(QStringLiteral("%1: 错误: 无法读取文件：%2").arg(givenFile, given.errorString()));
        return 1;
    }
    const QStringList lines = QString::fromUtf8(given.readAll()).split(u'\n');
    const std::string project = lines.value(0).toStdString();
    const std::string office = lines.value(1).toStdString();
    const std::string problem = values::versionProblem(office, project);
    if (project.empty() || !problem.empty()) {
        printLine(QStringLiteral("rosterverify: ") + QString::fromStdString(problem));
        return 1;
    }
    if (!initCrypto())
        return 1;
    const QByteArray version =
        QByteArray::fromStdString(values::releaseVersion(
            office, project, rosterDigestHex(rosterverify::provenRoster()))) +
        '\n';
    // Rewritten only when it changes: the other trees configure again then.
    if (QFile old(out); old.open(QIODevice::ReadOnly) && old.readAll() == version)
        return 0;
    QSaveFile f(out);
    if (!f.open(QIODevice::WriteOnly) || f.write(version) != version.size() || !f.commit()) {
        printLine(QStringLiteral("%1: 错误: 无法写入文件：%2").arg(out, f.errorString()));
        return 1;
    }
    printLine(QStringLiteral("发行的版本号：%1").arg(QString::fromUtf8(version.trimmed())), stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.size() == 3 && args[0] == QStringLiteral("--release-version"))
        return writeReleaseVersion(args[1], args[2]);
    if (args == QStringList{QStringLiteral("--tables-digest")}) {
        if (!initCrypto())
            return 1;
        std::printf("%s\n", rosterDigestHex(rosterverify::provenRoster()).c_str());
        return 0;
    }
    const bool intakeGiven = std::any_of(args.cbegin(), args.cend(), [](const QString &x) {
        return kIntakeFlags.contains(x) || kIntakeValues.contains(x);
    });
    if (!intakeGiven)
        args = rosterverify::sealedWith() + args;
    const Args a(args, kIntakeFlags + QSet<QString>{QStringLiteral("--allow-duplicate-pairs")},
                 kIntakeValues + QSet<QString>{QStringLiteral("--jobs")});
    if (!a.bad.isEmpty() || a.positional.size() != 1)
        return usage();
    int failed = 0;
    auto options = intakeOptions(a, QStringLiteral("rosterverify"), &failed);
    if (!options)
        return failed;
    options->allowDuplicatePairs = a.flags.contains(QStringLiteral("--allow-duplicate-pairs"));
    int jobs = 0;
    if (a.values.contains(QStringLiteral("--jobs"))) {
        const auto n = a.number(QStringLiteral("--jobs"));
        if (!n || *n < 1 || *n > 1024)
            return usage();
        jobs = int(*n);
    }
    const QString file = a.positional.first();

    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        printLine(QStringLiteral("%1: 错误: 无法读取文件：%2").arg(file, f.errorString()));
        return 1;
    }
    const IntakeResult intake = checkRoster(f.readAll(), *options);
    if (intake.hasErrors()) {
        printLine(QStringLiteral("%1: 错误: 名单检查未通过，无法核对；请先运行 rostergen check %1")
                      .arg(file));
        return 1;
    }
    const ProofResult result = proveRoster(rosterverify::provenRoster(), intake.records, jobs);
    const QStringList lines = proofReport(file, intake.records, result);
    for (const QString &line : lines)
        printLine(line, result.failures.empty() ? stdout : stderr);
    return result.failures.empty() ? 0 : 1;
}
