// An independent answer to a query, straight from the roster CSV: the first
// record holding both texts exactly, with the absent marker shown as "0".
// Kept apart from the program's own reader and lookup on purpose.
#pragma once

#include "tests/support/DesignQt.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace testsupport {

struct ReferenceRecord
{
    QString id, ticket, name, score;
};

class ReferenceRoster
{
public:
    // Plain CSV only: one header line, no quoting (the sample and fixtures).
    explicit ReferenceRoster(const QString &csvPath)
    {
        QFile f(csvPath);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList c = lines[i].split(u',');
            if (c.size() != 4)
                continue;
            m_records.push_back({c[0], c[1], c[2], c[3]});
            const std::pair<QString, QString> key(c[0], c[1]);
            if (!m_first.contains(key))
                m_first.insert(key, int(m_records.size()) - 1);
        }
    }

    const std::vector<ReferenceRecord> &records() const { return m_records; }

    // (name, score as the window shows it), or nothing.
    std::optional<std::pair<QString, QString>> answer(const QString &id,
                                                      const QString &ticket) const
    {
        const auto it = m_first.constFind(std::make_pair(id, ticket));
        if (it == m_first.constEnd())
            return std::nullopt;
        const ReferenceRecord &r = m_records[std::size_t(*it)];
        return std::make_pair(r.name, r.score == design::qs(design::kAbsentMarker)
                                          ? design::qs(design::kAbsentShownAs)
                                          : r.score);
    }

private:
    std::vector<ReferenceRecord> m_records;
    QHash<std::pair<QString, QString>, int> m_first; // pair -> first record holding it
};

} // namespace testsupport
