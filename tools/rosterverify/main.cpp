// rosterverify: proves the roster built into this build against the office's
// file, through the same tables and lookup as the programs.
//   rosterverify [--no-strict] [--allow-duplicate-pairs] [--jobs N]
//                [--score-decimals N] [--score-max N] [--confirm-file F] FILE
// The intake options are those the roster was sealed with.
// Prints one line when every record answers right; otherwise every row that
// does not, then a closing line. Exit 0 if proven, 1 if not, 2 on bad usage.
//   rosterverify --tables-digest
// Prints the digest of the sealed tables it proves, which another build of
// the same tables (the web page's) must show too.
#include "roster/core/BuiltInRoster.h"
#include "roster/core/PairKey.h"
#include "roster/core/RosterDigest.h"
#include "roster/intake/Proof.h"
#include "roster/intake/RosterIntake.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

using namespace roster;

namespace {

void say(const QString &text, FILE *to = stdout)
{
    std::fprintf(to, "%s\n", text.toUtf8().constData());
}

int usage()
{
    say(QStringLiteral(
            "用法: rosterverify [--no-strict] [--allow-duplicate-pairs] [--jobs N] 名单.csv\n"
            "      rosterverify --tables-digest"),
        stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args == QStringList{QStringLiteral("--tables-digest")}) {
        if (!initCrypto())
            return 1;
        std::printf("%s\n", rosterDigestHex(builtInRoster()).c_str());
        return 0;
    }
    IntakeOptions options;
    int jobs = 0;
    QString file;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--no-strict")) {
            options.strict = false;
        } else if (a == QLatin1String("--allow-duplicate-pairs")) {
            options.allowDuplicatePairs = true;
        } else if ((a == QLatin1String("--score-decimals") || a == QLatin1String("--score-max")) &&
                   i + 1 < args.size()) {
            bool ok = false;
            const int n = args[++i].toInt(&ok);
            if (!ok)
                return usage();
            (a == QLatin1String("--score-decimals") ? options.scoreDecimals : options.scoreMax) = n;
        } else if (a == QLatin1String("--confirm-file") && i + 1 < args.size()) {
            QFile confirmed(args[++i]);
            if (!confirmed.open(QIODevice::ReadOnly)) {
                say(QStringLiteral("%1: 错误: 无法读取确认的身份证号：%2")
                        .arg(confirmed.fileName(), confirmed.errorString()),
                    stderr);
                return 1;
            }
            options.confirmedIds << splitIdList(QString::fromUtf8(confirmed.readAll()));
        } else if (a == QLatin1String("--jobs") && i + 1 < args.size()) {
            bool ok = false;
            jobs = args[++i].toInt(&ok);
            if (!ok || jobs < 1)
                return usage();
        } else if (!a.startsWith(QLatin1String("--")) && file.isEmpty()) {
            file = a;
        } else {
            return usage();
        }
    }
    if (file.isEmpty())
        return usage();

    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("%1: 错误: 无法读取文件：%2").arg(file, f.errorString()), stderr);
        return 1;
    }
    const IntakeResult intake = checkRoster(f.readAll(), options);
    if (intake.hasErrors()) {
        say(QStringLiteral("%1: 错误: 名单检查未通过，无法核对；请先运行 rostergen check %1")
                .arg(file),
            stderr);
        return 1;
    }
    const ProofResult result = proveRoster(builtInRoster(), intake.records, jobs);
    const QStringList lines = proofReport(file, intake.records, result);
    for (const QString &line : lines)
        say(line, result.failures.empty() ? stdout : stderr);
    return result.failures.empty() ? 0 : 1;
}
