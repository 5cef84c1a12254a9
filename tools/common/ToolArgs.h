// The command line of the roster tools. rostergen checks and seals a roster,
// rosterverify proves the sealed one; both take the same intake options
//   --no-strict, --score-decimals N, --score-max N,
//   --confirm-id ID[;ID...] (repeatable), --confirm-file FILE
// and must read them alike, or the proof would check the file otherwise than
// the sealing did.
#pragma once

#include "roster/intake/RosterIntake.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace roster::tools {

// One line of text in UTF-8 to the given stream.
void printLine(const QString &text, FILE *to = stderr);

// Simple "--name value" / "--flag" parser; positional arguments collected.
// A value option given twice keeps the last value in `values`; `given` has
// every name and value in command-line order. `bad` is the first argument
// that is neither a known flag nor a known option with its value.
struct Args
{
    QStringList positional;
    QHash<QString, QString> values;
    QList<std::pair<QString, QString>> given;
    QSet<QString> flags;
    QString bad;

    Args(const QStringList &list, const QSet<QString> &flagNames, const QSet<QString> &valueNames);
    std::optional<quint64> number(const QString &name) const;
};

extern const QSet<QString> kIntakeFlags;
extern const QSet<QString> kIntakeValues;

// The intake options in `a`; nullopt after a message prefixed with `tool`
// when a value is out of range (*exitCode 2) or a confirmation file cannot be
// read (*exitCode 1).
std::optional<IntakeOptions> intakeOptions(const Args &a, const QString &tool, int *exitCode);

// The whole file, or nullopt after "FILE: 错误: 无法读取文件：…".
std::optional<QByteArray> readInput(const QString &path);

// Prints the intake's findings and its summary line; true if there was no error.
bool reportIntake(const QString &file, const IntakeResult &result);

} // namespace roster::tools
