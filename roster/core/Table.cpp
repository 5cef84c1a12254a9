/*
 * Points table slots into the roster; writes are unchecked, so size must exceed slotCount.
 */
#include "roster/core/Table.h"

namespace roster {

void fillTable(Table &table, const SealedRoster &roster, Column column)
{
    for (std::int32_t n = 1; n <= roster.slotCount; ++n)
        table[n] = roster.entry(column, n);
}

} // namespace roster
