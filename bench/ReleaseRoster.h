// The office's release as the benchmarks measure it: the payload stamped into
// the release's Linux program (the release step's, at the build's strength;
// ./dev bench makes the release first) and the records of the roster file it
// was made from, named by the build tree at run time, so that a new roster
// compiles nothing.
#pragma once

#include "image/elf/ElfStamp.h"
#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"
#include "roster/intake/RosterIntake.h"

#include <QFile>

#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

struct ReleaseRoster
{
    std::vector<unsigned char> bytes; // the payload, which `payload` points into
    roster::Payload payload;
    std::vector<roster::RosterRecord> records;
};

// Nothing, after a line on standard error saying why.
inline std::unique_ptr<ReleaseRoster> loadRelease(const char *tool)
{
    const auto refuse = [tool](const QString &why) {
        std::fprintf(stderr, "%s: %s\n", tool, why.toUtf8().constData());
        return nullptr;
    };
    if (!roster::initCrypto())
        return refuse(QStringLiteral("libsodium does not start"));
    QFile program(QStringLiteral(SQ_RELEASE_PROGRAM));
    if (!program.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("no release at %1: run ./dev bench").arg(program.fileName()));
    const QByteArray file = program.readAll();
    auto stamped = image::elf::stampedPayload(
        {reinterpret_cast<const unsigned char *>(file.constData()), std::size_t(file.size())});
    if (!stamped)
        return refuse(QStringLiteral("%1 carries no payload").arg(program.fileName()));
    auto r = std::make_unique<ReleaseRoster>();
    r->bytes = std::move(*stamped);
    if (roster::readPayload(r->bytes, r->payload) != roster::PayloadStatus::Ok)
        return refuse(QStringLiteral("%1: the payload does not read").arg(program.fileName()));
    QFile rosterPath(QStringLiteral(SQ_RELEASE_ROSTER_PATH));
    if (!rosterPath.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot read %1").arg(rosterPath.fileName()));
    QFile csv(QString::fromUtf8(rosterPath.readAll().trimmed()));
    if (!csv.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot read the roster %1").arg(csv.fileName()));
    const QByteArray text = csv.readAll();
    r->records = roster::checkRoster({text.constData(), std::size_t(text.size())}).records;
    if (r->records.empty())
        return refuse(QStringLiteral("no records in %1").arg(csv.fileName()));
    return r;
}

} // namespace bench
