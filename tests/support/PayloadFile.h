// A payload file read as the programs read their payload: the bytes stay
// where they were loaded, and the roster's tables point into them.
#pragma once

#include "roster/core/Payload.h"

#include <QFile>

#include <memory>
#include <vector>

namespace testsupport {

struct PayloadFile
{
    std::vector<unsigned char> bytes;
    roster::Payload payload;
    roster::PayloadStatus status = roster::PayloadStatus::Missing;
};

// Not copied or moved once read: the tables point into `bytes`.
inline std::unique_ptr<const PayloadFile> readPayloadFile(const QString &path)
{
    auto file = std::make_unique<PayloadFile>();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray all = f.readAll();
        file->bytes.assign(all.begin(), all.end());
    }
    file->status = roster::readPayload(file->bytes, file->payload);
    return file;
}

} // namespace testsupport
