#include "tools/rostergen/Release.h"

#include "image/StockPrograms.h"
#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"
#include "roster/core/RosterDigest.h"
#include "roster/intake/PayloadWriter.h"
#include "roster/intake/Proof.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/Sealer.h"
#include "tools/common/ProgressLine.h"
#include "tools/common/ToolArgs.h"

#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace roster::tools {

namespace {

using Bytes = std::vector<unsigned char>;
using View = std::span<const unsigned char>;

using image::kStockPrograms;
using image::StockProgram;

const QString kSums = QStringLiteral("SHA256SUMS");

// Standard output is flushed at each line, so that a log that takes both
// streams holds the lines in the order they were said.
void say(const QString &text)
{
    printLine(text, stdout);
    std::fflush(stdout);
}

// Prints "rostergen: …" on standard error; gives 1 for `return fail(…)`.
int fail(const QString &text)
{
    std::fflush(stdout);
    printLine(QStringLiteral("rostergen: ") + text);
    return 1;
}

// `a` and `b` run together, with a space where Chinese meets a Latin letter
// or digit ("没有 Windows 版程序", "没有网页版").
QString joined(const QString &a, const QString &b)
{
    const auto latin = [](QChar c) {
        return c.unicode() < 0x80 && c.isLetterOrNumber();
    };
    if (a.isEmpty() || b.isEmpty() || latin(a.back()) == latin(b.front()))
        return a + b;
    return a + u' ' + b;
}

View view(const QByteArray &bytes)
{
    return {reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size())};
}

QString hex(View bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())).toHex());
}

QString sha256Hex(View bytes)
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
    return hex(digest);
}

// "1,234,567 字节（1.2 MiB）"
QString sizeText(std::size_t bytes)
{
    QString digits = QString::number(qulonglong(bytes));
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    const double kib = double(bytes) / 1024;
    const QString rounded = kib < 1024 ? QStringLiteral("%1 KiB").arg(kib, 0, 'f', 0)
                                       : QStringLiteral("%1 MiB").arg(kib / 1024, 0, 'f', 1);
    return QStringLiteral("%1 字节（%2）").arg(digits, rounded);
}

QString fromUtf16(const std::u16string &text)
{
    return QString::fromStdU16String(text);
}

QString statusText(PayloadStatus status)
{
    switch (status) {
    case PayloadStatus::Ok:
        return QStringLiteral("完好");
    case PayloadStatus::Missing:
        return QStringLiteral("没有封存数据");
    case PayloadStatus::Truncated:
        return QStringLiteral("封存数据不完整");
    case PayloadStatus::UnknownVersion:
        return QStringLiteral("封存数据的格式版本不认识");
    case PayloadStatus::Damaged:
        return QStringLiteral("封存数据已损坏（摘要不符）");
    }
    return QString();
}

// Removes an earlier release from `dir`: what a release writes goes, and the
// folder with it, unless it holds something else, which stays (with the
// folder) and is named. Empty on success, else why the folder is still there.
QString removeEarlierRelease(const QString &dir)
{
    const QFileInfo info(dir);
    if (!info.exists() && !info.isSymLink())
        return QString();
    if (!info.isDir() || info.isSymLink())
        return QStringLiteral("输出位置「%1」已有一个文件，不是文件夹；请换一个输出位置").arg(dir);
    QStringList known{kSums};
    for (const StockProgram &k : kStockPrograms)
        known << QString::fromLatin1(k.file);
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList strangers;
    for (const QString &e : entries) {
        const QString path = dir + u'/' + e;
        if (!known.contains(e) || QFileInfo(path).isDir())
            strangers << e;
        else if (!QFile::remove(path))
            return QStringLiteral("无法删除以前发布的「%1」").arg(path);
    }
    if (!strangers.isEmpty())
        return QStringLiteral("输出文件夹「%1」里有不是发布结果的东西（%2）：以前发布的文件已删除，"
                              "这些没有动；请换一个输出文件夹，或者先把它们移走")
            .arg(dir, strangers.join(QStringLiteral("、")));
    if (!QDir().rmdir(dir))
        return QStringLiteral("无法删除以前发布的文件夹「%1」").arg(dir);
    return QString();
}

bool writeFile(const QString &path, View bytes, bool executable)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) !=
            qint64(bytes.size()) ||
        !f.commit()) {
        fail(QStringLiteral("无法写入文件「%1」：%2").arg(path, f.errorString()));
        return false;
    }
    QFile::Permissions p =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (executable)
        p |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QFile::setPermissions(path, p);
    return true;
}

// Functions, not constants: kIntakeFlags lives in another file, and static
// initialisation does not wait for it.
QSet<QString> releaseFlags()
{
    return kIntakeFlags + QSet<QString>{QStringLiteral("--test-fixture")};
}

QSet<QString> releaseValues()
{
    return kIntakeValues +
           QSet<QString>{QStringLiteral("--in"),           QStringLiteral("--programs"),
                         QStringLiteral("--out"),          QStringLiteral("--seed"),
                         QStringLiteral("--title"),        QStringLiteral("--phone"),
                         QStringLiteral("--version"),      QStringLiteral("--opslimit"),
                         QStringLiteral("--memlimit-mib"), QStringLiteral("--jobs"),
                         QStringLiteral("--version-file")};
}

std::optional<int> jobsOption(const Args &a)
{
    if (!a.values.contains(QStringLiteral("--jobs")))
        return 0;
    const auto n = a.number(QStringLiteral("--jobs"));
    if (!n || *n < 1 || *n > 1024)
        return std::nullopt;
    return int(*n);
}

// A stamped file found and read back.
struct Made
{
    const StockProgram *kind = nullptr;
    Bytes stamped;
    Bytes readBack;
};

// The roster's records, checked; nullopt after the findings.
std::optional<IntakeResult> readRoster(const QString &file, const IntakeOptions &options)
{
    const auto bytes = readInput(file);
    if (!bytes)
        return std::nullopt;
    IntakeResult result = checkRoster(*bytes, options);
    if (!reportIntake(file, result))
        return std::nullopt;
    return result;
}

// Proves the records against a payload read back, with a progress line; true if proven.
bool prove(const QString &file, const IntakeResult &intake, const Payload &payload, int jobs)
{
    ProofResult result;
    {
        ProgressLine progress(QStringLiteral("核对"));
        result = proveRoster(payload.roster, intake.records, jobs, progress.callback());
    }
    const QStringList lines = proofReport(file, intake.records, result);
    for (const QString &line : lines)
        printLine(line, result.failures.empty() ? stdout : stderr);
    return result.failures.empty();
}

} // namespace

QString releaseUsage()
{
    return QStringLiteral("  rostergen release --in FILE.csv --programs DIR --out DIR --seed SEED\n"
                          "                    --title 标题 --phone 电话 [--version V]\n"
                          "                    (--opslimit N --memlimit-mib N | --test-fixture)\n"
                          "                    [选项] [--jobs N] [--version-file FILE]\n"
                          "  rostergen verify --program 程序 [--in FILE.csv [选项]] [--jobs N]\n");
}

int releaseCommand(const QStringList &list)
{
    const Args a(list, releaseFlags(), releaseValues());
    const auto value = [&a](const char *name) {
        return a.values.value(QString::fromLatin1(name));
    };
    const QString in = value("--in");
    const QString programs = value("--programs");
    const QString out = value("--out");
    const QString versionFile = value("--version-file");
    const bool fixture = a.flags.contains(QStringLiteral("--test-fixture"));
    const bool strengthGiven = a.values.contains(QStringLiteral("--opslimit")) &&
                               a.values.contains(QStringLiteral("--memlimit-mib"));
    const auto jobs = jobsOption(a);
    if (!a.bad.isEmpty() || !a.positional.isEmpty() || in.isEmpty() || programs.isEmpty() ||
        out.isEmpty() || !a.values.contains(QStringLiteral("--seed")) ||
        !a.values.contains(QStringLiteral("--title")) ||
        !a.values.contains(QStringLiteral("--phone")) || fixture == strengthGiven || !jobs)
        return -1;

    // Nothing of an earlier release survives this one, whatever happens below.
    if (!versionFile.isEmpty() && QFileInfo::exists(versionFile) && !QFile::remove(versionFile))
        return fail(QStringLiteral("无法删除以前的「%1」").arg(versionFile));
    if (const QString why = removeEarlierRelease(out); !why.isEmpty())
        return fail(why);

    // The build values, every wrong one named at once, as the configure step does.
    QStringList problems;
    const auto note = [&problems](const std::string &message) {
        if (!message.empty())
            problems << QString::fromStdString(message);
    };
    const std::string projectVersion = SQ_PROJECT_VERSION;
    const std::string officeVersion = value("--version").toStdString();
    note(values::versionProblem(officeVersion, projectVersion));
    note(values::titleProblem(value("--title").toStdString()));
    const values::Checked<std::string> phone = values::checkPhone(value("--phone").toStdString());
    note(phone.message);
    note(values::seedProblem(value("--seed").toStdString(), values::kOptions));
    values::Checked<values::Strength> strength;
    if (!fixture) {
        strength = values::checkStrength(value("--opslimit").toStdString(),
                                         value("--memlimit-mib").toStdString(), values::kOptions);
        note(strength.message);
    }
    if (!problems.isEmpty()) {
        for (const QString &p : std::as_const(problems))
            fail(p);
        return 1;
    }
    if (!phone.note.empty())
        say(QString::fromStdString(phone.note));
    const QString testOnly =
        QStringLiteral("注意：这是测试用的最低强度，做出的程序只供测试，不能发给考生");
    if (fixture)
        say(testOnly);
    int failed = 0;
    auto intakeOpts = intakeOptions(a, QStringLiteral("rostergen"), &failed);
    if (!intakeOpts)
        return failed;
    if (!initCrypto())
        return fail(QStringLiteral("无法初始化 libsodium"));

    // The stock programs: each one there must be ours.
    std::vector<std::pair<const StockProgram *, QByteArray>> stock;
    for (const StockProgram &k : kStockPrograms) {
        const QString path = programs + u'/' + QString::fromLatin1(k.file);
        if (!QFileInfo::exists(path)) {
            say(joined(QStringLiteral("没有"), QString::fromUtf8(k.what)) +
                QStringLiteral("「%1」，跳过").arg(path));
            continue;
        }
        const auto bytes = readInput(path);
        if (!bytes)
            return 1;
        if (!k.isStockProgram(view(*bytes)))
            return fail(joined(QStringLiteral("「%1」不是本查询程序的").arg(path),
                               QString::fromUtf8(k.what)) +
                        QStringLiteral("，无法写入名单"));
        stock.emplace_back(&k, *bytes);
    }
    if (stock.empty())
        return fail(QStringLiteral("「%1」里没有可以写入名单的程序（score-query、score-query.exe、"
                                   "score-query.html）")
                        .arg(programs));

    const std::optional<IntakeResult> intake = readRoster(in, *intakeOpts);
    if (!intake)
        return 1;

    SealOptions options = fixtureSealOptions(value("--seed").toUtf8());
    if (!fixture) {
        options.opslimit = strength.value.opslimit;
        options.memlimitBytes = strength.value.memlimitMib << 20;
    }
    options.jobs = *jobs;
    QString error;
    SealedImage image;
    {
        ProgressLine progress(QStringLiteral("封装"));
        options.progress = progress.callback();
        image = sealRoster(intake->records, options, &error);
    }
    if (!error.isEmpty())
        return fail(error);
    const std::string version =
        values::releaseVersion(officeVersion, projectVersion, rosterDigestHex(image.view()));
    const QString title = value("--title");
    const QString phoneText = QString::fromStdString(phone.value);
    const Bytes payload = payloadBytes(image, {title.toStdU16String(), phoneText.toStdU16String(),
                                               QString::fromStdString(version).toStdU16String()});
    if (payload.empty())
        return fail(QStringLiteral("封存的名单不完整，无法写成封存数据"));

    // Stamped, then read back the way each program will find it.
    std::vector<Made> made;
    for (const auto &[kind, bytes] : stock) {
        image::Stamped s = kind->stamp(view(bytes), payload);
        if (!s.error.empty())
            return fail(joined(QStringLiteral("无法把名单写入"), QString::fromUtf8(kind->what)) +
                        u'：' + QString::fromStdString(s.error));
        std::optional<Bytes> back = kind->stampedPayload(s.bytes);
        if (!back)
            return fail(joined(QStringLiteral("写入名单后的"), QString::fromUtf8(kind->what)) +
                        QStringLiteral("里读不出封存数据"));
        made.push_back({kind, std::move(s.bytes), std::move(*back)});
    }
    // What each program will read is what was written: the reader stops where
    // the header says, so bytes of padding after it do not count.
    for (const Made &m : made) {
        if (m.readBack.size() < payload.size() ||
            !std::equal(payload.begin(), payload.end(), m.readBack.begin()))
            return fail(joined(QStringLiteral("从"), QString::fromUtf8(m.kind->what)) +
                        QStringLiteral("读回的封存数据与写入的不同"));
    }
    Payload proven;
    const PayloadStatus status = readPayload(made.front().readBack, proven);
    if (status != PayloadStatus::Ok)
        return fail(joined(QStringLiteral("从"), QString::fromUtf8(made.front().kind->what)) +
                    QStringLiteral("读回的封存数据无法读取：") + statusText(status));
    if (fromUtf16(proven.appTitle) != title || fromUtf16(proven.contactPhone) != phoneText ||
        fromUtf16(proven.releaseVersion) != QString::fromStdString(version))
        return fail(QStringLiteral("读回的标题、电话或版本号与给定的不同"));
    say(made.size() == 1
            ? joined(QStringLiteral("从"), QString::fromUtf8(made.front().kind->what)) +
                  QStringLiteral("读回了封存数据")
            : QStringLiteral("从 %1 个程序文件读回的封存数据一字节不差").arg(made.size()));
    if (!prove(in, *intake, proven, *jobs))
        return 1;

    // Written beside the target, renamed into place once complete.
    const QFileInfo target(out);
    QDir().mkpath(target.absolutePath());
    QTemporaryDir tmp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                      QStringLiteral(".tmp-XXXXXX"));
    if (!tmp.isValid())
        return fail(QStringLiteral("无法在「%1」里建立临时文件夹：%2")
                        .arg(target.absolutePath(), tmp.errorString()));
    std::vector<std::pair<QString, QString>> sums; // name, SHA-256
    for (const Made &m : made) {
        if (!writeFile(tmp.filePath(QString::fromLatin1(m.kind->file)), m.stamped,
                       m.kind == &kStockPrograms[0]))
            return 1;
        sums.emplace_back(QString::fromLatin1(m.kind->file), sha256Hex(m.stamped));
    }
    std::sort(sums.begin(), sums.end());
    QByteArray sumsText;
    for (const auto &[name, sum] : sums)
        sumsText += sum.toLatin1() + "  " + name.toUtf8() + '\n';
    if (!writeFile(tmp.filePath(kSums), view(sumsText), false))
        return 1;
    // A temporary folder is the owner's alone; the release is for anyone to read.
    QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther);
    if (!QDir().rename(tmp.path(), target.absoluteFilePath()))
        return fail(QStringLiteral("无法把临时文件夹改名为「%1」").arg(out));
    tmp.setAutoRemove(false);
    if (!versionFile.isEmpty() &&
        !writeFile(versionFile, view(QByteArray::fromStdString(version + '\n')), false)) {
        removeEarlierRelease(out);
        return 1;
    }

    say(QStringLiteral("发布完毕：%1/").arg(QDir::cleanPath(out)));
    for (const Made &m : made)
        say(QStringLiteral("  %1：%2，%3")
                .arg(QString::fromLatin1(m.kind->file), QString::fromUtf8(m.kind->what),
                     sizeText(m.stamped.size())));
    say(QStringLiteral("  %1：以上文件的校验值").arg(kSums));
    say(QStringLiteral("版本号 %1，标题「%2」，咨询电话 %3，%4 名考生占 %5 个位置")
            .arg(QString::fromStdString(version), title, phoneText,
                 QString::number(intake->records.size()), QString::number(image.slotCount)));
    say(QStringLiteral("请公布的 SHA-256 校验值（与 %1 相同）：").arg(kSums));
    for (const auto &[name, sum] : sums)
        say(QStringLiteral("  %1  %2").arg(sum, name));
    if (fixture)
        say(testOnly);
    return 0;
}

int verifyCommand(const QStringList &list)
{
    const Args a(list, kIntakeFlags + QSet<QString>{QStringLiteral("--allow-duplicate-pairs")},
                 kIntakeValues + QSet<QString>{QStringLiteral("--program"), QStringLiteral("--in"),
                                               QStringLiteral("--jobs")});
    const QString program = a.values.value(QStringLiteral("--program"));
    const QString in = a.values.value(QStringLiteral("--in"));
    const auto jobs = jobsOption(a);
    if (!a.bad.isEmpty() || !a.positional.isEmpty() || program.isEmpty() || !jobs)
        return -1;
    int failed = 0;
    auto intakeOpts = intakeOptions(a, QStringLiteral("rostergen"), &failed);
    if (!intakeOpts)
        return failed;
    if (!initCrypto())
        return fail(QStringLiteral("无法初始化 libsodium"));
    const auto bytes = readInput(program);
    if (!bytes)
        return 1;
    const StockProgram *kind = image::stockProgramOf(view(*bytes));
    if (!kind)
        return fail(
            QStringLiteral("「%1」不是本查询程序（Linux 版、Windows 版或网页版）").arg(program));
    const std::optional<Bytes> back = kind->stampedPayload(view(*bytes));
    Payload payload;
    const PayloadStatus status = back ? readPayload(*back, payload) : PayloadStatus::Missing;
    if (status != PayloadStatus::Ok)
        return fail(QStringLiteral("「%1」（%2）：%3")
                        .arg(program, QString::fromUtf8(kind->what), statusText(status)));
    say(QStringLiteral("%1：%2，版本号 %3，标题「%4」，咨询电话 %5，%6 个位置")
            .arg(program, QString::fromUtf8(kind->what), fromUtf16(payload.releaseVersion),
                 fromUtf16(payload.appTitle), fromUtf16(payload.contactPhone),
                 QString::number(payload.roster.slotCount)));
    say(QStringLiteral("封存数据的摘要：%1")
            .arg(QString::fromStdString(rosterDigestHex(payload.roster))));
    if (in.isEmpty())
        return 0;
    intakeOpts->allowDuplicatePairs = a.flags.contains(QStringLiteral("--allow-duplicate-pairs"));
    const std::optional<IntakeResult> intake = readRoster(in, *intakeOpts);
    if (!intake) {
        printLine(QStringLiteral("%1: 错误: 名单检查未通过，无法核对；请先运行 rostergen check %1")
                      .arg(in));
        return 1;
    }
    return prove(in, *intake, payload, *jobs) ? 0 : 1;
}

} // namespace roster::tools
