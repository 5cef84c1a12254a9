// The intake's texts in Qt's terms, for the QtTest suites: the intake speaks
// std::u16string (records) and UTF-8 std::string (messages, file names),
// the tests build their cases as QString and QByteArray. The conversions
// live here, once: qs() and u16() for single texts, intake() for a whole
// result with every text a QString.
#pragma once

#include "roster/intake/RosterIntake.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Unit for unit: QString::fromUtf16 would drop a leading U+FEFF as a
// byte-order mark.
inline QString qs(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}
inline QString qs(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
inline QStringList qs(const std::vector<std::string> &lines)
{
    QStringList out;
    for (const std::string &line : lines)
        out << qs(line);
    return out;
}
inline std::u16string u16(const QString &text)
{
    return text.toStdU16String();
}
inline std::vector<std::u16string> u16(const QStringList &texts)
{
    std::vector<std::u16string> out;
    for (const QString &t : texts)
        out.push_back(u16(t));
    return out;
}
inline std::string_view bytesOf(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}
inline QByteArray qbytes(std::string_view bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

struct QtRecord
{
    QString idCard, ticket, name, score;
    int line = 0;
};

struct QtFinding
{
    roster::Severity severity = roster::Severity::Error;
    int line = 0;
    int column = 0;
    QString message;
};

// An IntakeResult with every text a QString.
struct QtIntake
{
    std::vector<QtRecord> records;
    std::vector<QtFinding> findings;
    QString encoding;
    int unlistedErrors = 0;
    int unlistedWarnings = 0;
    int errors = 0;
    int warnings = 0;

    bool hasErrors() const { return errors > 0; }
    int errorCount() const { return errors; }
    int warningCount() const { return warnings; }
};

inline QtRecord qtRecord(const roster::RosterRecord &r)
{
    return {qs(r.idCard), qs(r.ticket), qs(r.name), qs(r.score), r.line};
}

inline QtFinding qtFinding(const roster::Finding &f)
{
    return {f.severity, f.line, f.column, qs(f.message)};
}

inline QtIntake qtIntake(const roster::IntakeResult &r)
{
    QtIntake out;
    for (const roster::RosterRecord &rec : r.records)
        out.records.push_back(qtRecord(rec));
    for (const roster::Finding &f : r.findings)
        out.findings.push_back(qtFinding(f));
    out.encoding = qs(r.encoding);
    out.unlistedErrors = r.unlistedErrors;
    out.unlistedWarnings = r.unlistedWarnings;
    out.errors = r.errorCount();
    out.warnings = r.warningCount();
    return out;
}

// The file's bytes through the intake.
inline QtIntake intake(const QByteArray &csv, const roster::IntakeOptions &options = {})
{
    return qtIntake(roster::checkRoster(bytesOf(csv), options));
}

inline QString formatFinding(const QString &fileName, const QtFinding &f)
{
    return qs(roster::formatFinding(fileName.toStdString(),
                                    {f.severity, f.line, f.column, f.message.toStdString()}));
}

} // namespace testsupport
