#include "tools/common/ToolArgs.h"

#include <QFile>

#include <cstdio>

namespace roster::tools {

void printLine(const QString &text, FILE *to)
{
    std::fprintf(to, "%s\n", text.toUtf8().constData());
}

Args::Args(const QStringList &list, const QSet<QString> &flagNames, const QSet<QString> &valueNames)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString &a = list[i];
        if (!a.startsWith(QStringLiteral("--"))) {
            positional << a;
        } else if (flagNames.contains(a)) {
            flags << a;
        } else if (valueNames.contains(a) && i + 1 < list.size()) {
            values[a] = list[++i];
            given.append({a, values[a]});
        } else {
            bad = a;
            return;
        }
    }
}

std::optional<quint64> Args::number(const QString &name) const
{
    bool ok = false;
    const quint64 v = values.value(name).toULongLong(&ok);
    return ok ? std::optional<quint64>(v) : std::nullopt;
}

const QSet<QString> kIntakeFlags = {QStringLiteral("--no-strict")};
const QSet<QString> kIntakeValues = {QStringLiteral("--score-decimals"),
                                     QStringLiteral("--score-max"), QStringLiteral("--confirm-id"),
                                     QStringLiteral("--confirm-file")};

namespace {

QStringList idList(const QByteArray &utf8)
{
    QStringList out;
    for (const std::string &id : values::splitIdList(utf8.toStdString()))
        out << QString::fromStdString(id);
    return out;
}

} // namespace

std::optional<IntakeOptions> intakeOptions(const Args &a, const QString &tool, int *exitCode)
{
    *exitCode = 2;
    IntakeOptions o;
    o.strict = !a.flags.contains(QStringLiteral("--no-strict"));
    const auto refused = [&tool](const std::string &message) {
        printLine(tool + QStringLiteral(": ") + QString::fromStdString(message));
        return std::nullopt;
    };
    if (a.values.contains(QStringLiteral("--score-decimals"))) {
        const auto n = values::checkScoreDecimals(
            a.values.value(QStringLiteral("--score-decimals")).toStdString(), values::kOptions);
        if (!n.ok())
            return refused(n.message);
        o.scoreDecimals = n.value;
    }
    if (a.values.contains(QStringLiteral("--score-max"))) {
        const auto n = values::checkScoreMax(
            a.values.value(QStringLiteral("--score-max")).toStdString(), values::kOptions);
        if (!n.ok())
            return refused(n.message);
        o.scoreMax = n.value;
    }
    // In the order given, so that "the second number" in a finding is the
    // second one the office wrote.
    for (const auto &[name, value] : a.given) {
        if (name == QStringLiteral("--confirm-id")) {
            o.confirmedIds << idList(value.toUtf8());
            continue;
        }
        if (name != QStringLiteral("--confirm-file"))
            continue;
        QFile f(value);
        if (!f.open(QIODevice::ReadOnly)) {
            printLine(
                QStringLiteral("%1: 错误: 无法读取确认的身份证号：%2").arg(value, f.errorString()));
            *exitCode = 1;
            return std::nullopt;
        }
        o.confirmedIds << idList(f.readAll());
    }
    return o;
}

std::optional<QByteArray> readInput(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        printLine(QStringLiteral("%1: 错误: 无法读取文件：%2").arg(path, f.errorString()));
        return std::nullopt;
    }
    return f.readAll();
}

bool reportIntake(const QString &file, const IntakeResult &result)
{
    for (const Finding &f : result.findings)
        printLine(formatFinding(file, f));
    if (result.unlistedErrors + result.unlistedWarnings > 0) {
        // So many that the list stops: the rest show once these are mended.
        printLine(QStringLiteral("%1: 以上只列出了前 %2 条；另有 %3 个错误、%4 个警告没有列出，"
                                 "改正以上各条后再检查一次，就会列出它们")
                      .arg(file, QString::number(result.findings.size()),
                           QString::number(result.unlistedErrors),
                           QString::number(result.unlistedWarnings)));
    }
    printLine(QStringLiteral("%1: %2 条记录，%3 个错误，%4 个警告%5")
                  .arg(file, QString::number(result.records.size()),
                       QString::number(result.errorCount()), QString::number(result.warningCount()),
                       result.encoding.isEmpty()
                           ? QString()
                           : QStringLiteral("（编码 %1）").arg(result.encoding)));
    return !result.hasErrors();
}

} // namespace roster::tools
