// One roster table: a fixed row of text slots numbered 0 to recordCount + 1
// (1279 slots for a roster of 1277). Records stand in slots 1 to recordCount;
// slots 0 and recordCount + 1 stay empty for the whole run. Form1 owns four of
// these and fills them once in Load with fillTable; only the lookup reads them.
#pragma once

#include "roster/core/SealedRoster.h"

#include <QByteArray>

#include <vector>

namespace roster {

class Table
{
public:
    explicit Table(int recordCount)
        : m_slots(std::size_t(recordCount) + 2)
    {}

    int slotCount() const { return int(m_slots.size()); }
    const QByteArray &operator[](qint16 slot) const { return m_slots[std::size_t(slot)]; }
    QByteArray &operator[](qint16 slot) { return m_slots[std::size_t(slot)]; }

private:
    std::vector<QByteArray> m_slots;
};

// Copies record n's sealed entry of `field` into slot n, for n = 1, 2, ...,
// recordCount in ascending order; no other slot is touched.
void fillTable(Table &table, const SealedRoster &roster, Field field);

} // namespace roster
