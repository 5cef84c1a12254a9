// The roster the program was built on, read straight from its CSV (UTF-8,
// one header line naming the four columns, quotes allowed) so the driver
// knows which pairs must be found and what they must show. Kept apart from
// the program's own intake on purpose.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace driver {

struct Record
{
    int line = 0;
    std::wstring id, ticket, name, score;
};

struct RosterCsv
{
    std::vector<Record> records;
    std::string error; // empty when read

    static RosterCsv read(const std::wstring &path);

    // The first record whose ID card number ends in X, and the first marked
    // absent ("缺考"), if the roster has one.
    std::optional<Record> firstWithX() const;
    std::optional<Record> firstAbsent() const;
    // Whether any record holds both numbers: a miss must pair neither.
    bool holds(const std::wstring &id, const std::wstring &ticket) const;
};

} // namespace driver
