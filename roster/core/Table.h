// One roster table: a fixed row of text slots numbered 0 to recordCount + 1
// (1279 slots for a roster of 1277). Records stand in slots 1 to recordCount;
// slots 0 and recordCount + 1 stay empty for the whole run. Form1 owns four of
// these and fills them once in Load with fillTable; only the lookup reads them.
// A slot points into the sealed roster compiled into the program, which lives
// as long as the program; nothing is copied.
#pragma once

#include "roster/core/SealedRoster.h"

#include <cstdint>
#include <span>
#include <vector>

namespace roster {

using Entry = std::span<const unsigned char>;

class Table
{
public:
    explicit Table(int recordCount)
        : m_slots(std::size_t(recordCount) + 2)
    {}

    int slotCount() const { return int(m_slots.size()); }
    Entry operator[](std::int16_t slot) const { return m_slots[std::size_t(slot)]; }
    Entry &operator[](std::int16_t slot) { return m_slots[std::size_t(slot)]; }

private:
    std::vector<Entry> m_slots;
};

// Points slot n at record n's sealed entry of `column`, for n = 1, 2, ...,
// recordCount in ascending order; no other slot is touched.
void fillTable(Table &table, const SealedRoster &roster, Column column);

} // namespace roster
