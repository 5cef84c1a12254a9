// One roster table: a fixed row of text slots numbered 0 to slotCount + 1
// (1282 for a roster sealed into 1280 slots). The sealed slots stand in 1 to
// slotCount; slots 0 and slotCount + 1 stay empty for the whole run. Form1
// owns four of these and fills them once in Load with fillTable; only the
// lookup reads them. A slot points into the sealed roster compiled into the
// program, which lives as long as the program; nothing is copied.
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
    explicit Table(std::int32_t slotCount)
        : m_slots(std::size_t(slotCount) + 2)
    {}

    // slotCount + 2: the sealed slots and the two empty ends.
    std::size_t size() const { return m_slots.size(); }
    Entry operator[](std::int32_t slot) const { return m_slots[std::size_t(slot)]; }
    Entry &operator[](std::int32_t slot) { return m_slots[std::size_t(slot)]; }

private:
    std::vector<Entry> m_slots;
};

// Points slot n at the sealed entry n of `column`, for n = 1, 2, ...,
// slotCount in ascending order; no other slot is touched.
void fillTable(Table &table, const SealedRoster &roster, Column column);

} // namespace roster
