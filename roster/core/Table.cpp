#include "roster/core/Table.h"

namespace roster {

void fillTable(Table &table, const SealedRoster &roster, Field field)
{
    for (int n = 1; n <= roster.recordCount; ++n) {
        const QByteArrayView entry = roster.entry(field, n);
        table[qint16(n)] = QByteArray(entry.data(), entry.size());
    }
}

} // namespace roster
