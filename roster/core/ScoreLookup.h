// The score lookup behind Form1's confirm button, free of any window: derive
// the pair key of the two typed texts once, walk records 1 to the record count
// comparing both number tables at every record, stop at the first record that
// matches both, and open only that record's name and score. The record cursor
// is the caller's (a member of Form1); it is left on the match, or one past
// the last record when nothing matched.
#pragma once

#include "roster/core/PairKey.h"
#include "roster/core/Table.h"

#include <QString>
#include <QStringView>

namespace roster {

struct RosterTables
{
    const Table &zhunkaozhenghao;
    const Table &xingming;
    const Table &shenfenzhenghao;
    const Table &chengji;
};

enum class LookupStatus {
    Found,
    NotFound,
    Failed, // the key derivation could not get its memory; nothing was scanned
};

struct LookupAnswer
{
    LookupStatus status = LookupStatus::NotFound;
    QString name;  // exactly as stored
    QString score; // exactly as stored; the absent marker is left to the window
};

// The scan alone: records 1..recordCount, first match wins. A record matches
// when both digests match and its name and score open under the key.
bool scan(const PairKey &key, const RosterTables &tables, int recordCount, qint16 &cursor,
          LookupAnswer *answer = nullptr);

LookupAnswer lookup(const SealedRoster &roster, const RosterTables &tables, QStringView idCard,
                    QStringView ticket, qint16 &cursor);

} // namespace roster
