// The four roster tables as Form1 holds them, filled in Form1's order, for
// tests and benchmarks that run the lookup without a window; and the lookup
// in QString terms for tests that compare with records read by the intake.
#pragma once

#include "roster/core/ScoreLookup.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/RosterRecord.h"
#include "tests/support/IntakeQt.h"

#include <QFile>

namespace testsupport {

// The core's tables, also by column.
struct FilledTables : roster::FilledTables
{
    using roster::FilledTables::FilledTables;

    roster::Table &operator[](roster::Column c)
    {
        roster::Table *all[] = {&zhunkaozhenghao, &xingming, &shenfenzhenghao, &chengji};
        return *all[std::size_t(c)];
    }
    const roster::Table &operator[](roster::Column c) const
    {
        return const_cast<FilledTables &>(*this)[c];
    }
};

inline constexpr roster::Column kColumns[] = {
    roster::Column::Zhunkaozhenghao, roster::Column::Xingming, roster::Column::Shenfenzhenghao,
    roster::Column::Chengji};

struct TextAnswer
{
    roster::LookupStatus status = roster::LookupStatus::NotFound;
    int slot = 0;
    QString name;
    QString score;
};

inline TextAnswer lookupText(const roster::SealedRoster &r, const roster::RosterTables &tables,
                             std::u16string_view id, std::u16string_view ticket)
{
    const roster::LookupAnswer a = roster::lookup(r, tables, id, ticket);
    return {a.status, a.slot, qs(a.name.view()), qs(a.score.view())};
}
inline TextAnswer lookupText(const roster::SealedRoster &r, const roster::RosterTables &tables,
                             const QString &id, const QString &ticket)
{
    return lookupText(r, tables, u16(id), u16(ticket));
}

// The records of a fixture CSV as the build read them (duplicated pairs
// allowed, as fixtures may hold them).
inline std::vector<roster::RosterRecord> fixtureRecords(const QString &csv)
{
    QFile f(csv);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    roster::IntakeOptions o;
    o.allowDuplicatePairs = true;
    return roster::checkRoster(bytesOf(f.readAll()), o).records;
}

} // namespace testsupport
