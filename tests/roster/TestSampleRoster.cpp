// The sample roster is checked from its CSV bytes alone, with local rules,
// so a fault in the generator cannot hide behind the same fault in a check.
#include "roster/intake/SampleRoster.h"
#include "tests/support/IntakeQt.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Row
{
    QString idCard;
    QString ticket;
    QString name;
    QString score;
};

const QString kHeader = u"身份证号,准考证号,姓名,成绩"_s;

// Splits the sample's plain CSV form; anything else (BOM, CR, quotes, a
// missing final LF, a short line) is an error, not something to tolerate.
std::optional<std::vector<Row>> parseCsv(const QByteArray &csv, QString *error)
{
    const auto fail = [error](const QString &why) {
        *error = why;
        return std::nullopt;
    };
    if (csv.startsWith("\xEF\xBB\xBF"))
        return fail(u"starts with a BOM"_s);
    if (csv.contains('\r') || csv.contains('"'))
        return fail(u"holds CR or a quote"_s);
    if (!csv.endsWith('\n'))
        return fail(u"last line has no LF"_s);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(csv);
    if (decoder.hasError())
        return fail(u"not valid UTF-8"_s);
    QStringList lines = text.split(u'\n');
    lines.removeLast(); // after the final LF
    if (lines.isEmpty() || lines.front() != kHeader)
        return fail(u"wrong header"_s);
    std::vector<Row> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(u',');
        if (f.size() != 4)
            return fail(u"line %1 has %2 fields"_s.arg(i + 1).arg(f.size()));
        rows.push_back({f[0], f[1], f[2], f[3]});
    }
    return rows;
}

// ISO 7064 MOD 11-2 by its recursive definition rather than a weight table.
QChar mod112(QStringView digits)
{
    int p = 0;
    for (const QChar c : digits)
        p = (p + c.digitValue()) * 2 % 11;
    const int check = (12 - p) % 11;
    return check == 10 ? QChar(u'X') : QChar(u'0' + check);
}

int ageOn(const QDate &birth, const QDate &day)
{
    int age = day.year() - birth.year();
    if (day.month() < birth.month() || (day.month() == birth.month() && day.day() < birth.day()))
        --age;
    return age;
}

const QRegularExpression kScoreForm(u"^(?:0|[1-9][0-9]?(?:\\.[0-9]?[1-9])?)$"_s);

// Hundredths of a score already matched by kScoreForm.
int hundredths(const QString &score)
{
    const qsizetype dot = score.indexOf(u'.');
    if (dot < 0)
        return score.toInt() * 100;
    const QString fraction = score.mid(dot + 1);
    return score.left(dot).toInt() * 100 + fraction.toInt() * (fraction.size() == 1 ? 10 : 1);
}

} // namespace

class TestSampleRoster : public QObject
{
    Q_OBJECT

private:
    struct Seed
    {
        const char *tag;
        quint64 value;
    };
    static constexpr Seed kSeeds[] = {
        {"default", roster::kDefaultSampleSeed}, {"1", 1}, {"high bits", 0x9E3779B97F4A7C15ULL}};

    static void addSeeds()
    {
        QTest::addColumn<quint64>("seed");
        for (const Seed &s : kSeeds)
            QTest::newRow(s.tag) << s.value;
    }

    // Each seed's sample, generated and parsed once for all the tests.
    std::map<quint64, std::vector<Row>> m_rows;

private Q_SLOTS:
    void initTestCase()
    {
        for (const Seed &s : kSeeds) {
            QString error;
            auto parsed = parseCsv(testsupport::qbytes(roster::sampleRosterCsv(s.value)), &error);
            QVERIFY2(parsed, qPrintable(u"seed %1: %2"_s.arg(QLatin1StringView(s.tag), error)));
            m_rows.emplace(s.value, std::move(*parsed));
        }
    }

    void localCheckCharacter()
    {
        // Published examples, so the local MOD 11-2 is itself known good.
        QCOMPARE(mod112(u"11010519491231002"), QChar(u'X'));
        QCOMPARE(mod112(u"44052418800101001"), QChar(u'4'));
    }

    void matchesCommittedFile()
    {
        const QByteArray csv = testsupport::qbytes(roster::sampleRosterCsv());
        const QString path = QStringLiteral(SQ_SOURCE_DIR "/roster/sample-roster.csv");
        // SQ_REGENERATE=1 rewrites the committed file after a deliberate change
        // to the generator; review the diff before committing it.
        if (qEnvironmentVariable("SQ_REGENERATE") == u"1"_s) {
            QFile out(path);
            QVERIFY2(out.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
            QCOMPARE(out.write(csv), csv.size());
        }
        QFile in(path);
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(path));
        QCOMPARE(in.readAll(), csv);
    }

    void csvMatchesRecords_data() { addSeeds(); }
    void csvMatchesRecords()
    {
        QFETCH(quint64, seed);
        const std::vector<Row> &rows = m_rows.at(seed);
        const std::vector<roster::RosterRecord> records = roster::makeSampleRoster(seed);
        QCOMPARE(rows.size(), size_t(roster::kSampleRecordCount));
        QCOMPARE(records.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            QCOMPARE(testsupport::qs(records[i].idCard), rows[i].idCard);
            QCOMPARE(testsupport::qs(records[i].ticket), rows[i].ticket);
            QCOMPARE(testsupport::qs(records[i].name), rows[i].name);
            QCOMPARE(testsupport::qs(records[i].score), rows[i].score);
        }
    }

    void idCards_data() { addSeeds(); }
    void idCards()
    {
        QFETCH(quint64, seed);
        const std::vector<Row> &rows = m_rows.at(seed);
        QCOMPARE(rows.size(), size_t(1277));
        const QSet<QString> areas = {u"340802"_s, u"340803"_s, u"340811"_s,
                                     u"340822"_s, u"340825"_s, u"340826"_s,
                                     u"340827"_s, u"340828"_s, u"340881"_s};
        const QRegularExpression form(u"^[0-9]{17}[0-9X]$"_s);
        QSet<QString> seen;
        int endsInX = 0;
        for (const Row &r : rows) {
            const QString &id = r.idCard;
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            QVERIFY2(areas.contains(id.left(6)), qPrintable(id));
            const QDate birth(id.mid(6, 4).toInt(), id.mid(10, 2).toInt(), id.mid(12, 2).toInt());
            QVERIFY2(birth.isValid(), qPrintable(id));
            QVERIFY2(ageOn(birth, QDate(2024, 1, 1)) >= 20, qPrintable(id));
            QVERIFY2(ageOn(birth, QDate(2024, 12, 31)) <= 45, qPrintable(id));
            QCOMPARE(id.back(), mod112(QStringView(id).left(17)));
            endsInX += id.endsWith(u'X');
            // What the intake would refuse without a confirmation.
            QVERIFY2(!id.endsWith(u"000"_s), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(endsInX, 105);
        QCOMPARE(seen.size(), 1277);
    }

    void tickets_data() { addSeeds(); }
    void tickets()
    {
        QFETCH(quint64, seed);
        const std::vector<Row> &rows = m_rows.at(seed);
        QVERIFY(!rows.empty());
        const QString prefix = rows.front().ticket.left(6);
        const QRegularExpression form(u"^[0-9]{11}$"_s);
        QSet<QString> seen;
        for (const Row &r : rows) {
            QVERIFY2(form.match(r.ticket).hasMatch(), qPrintable(r.ticket));
            QVERIFY2(r.ticket.startsWith(prefix), qPrintable(r.ticket));
            seen.insert(r.ticket);
        }
        QCOMPARE(seen.size(), 1277);
    }

    void names_data() { addSeeds(); }
    void names()
    {
        QFETCH(quint64, seed);
        const std::vector<Row> &rows = m_rows.at(seed);
        const QStringList compound = {u"欧阳"_s, u"司马"_s, u"诸葛"_s, u"上官"_s,
                                      u"东方"_s, u"皇甫"_s, u"尉迟"_s, u"公孙"_s};
        QHash<qsizetype, int> byLength;
        QHash<QString, int> uses;
        for (const Row &r : rows) {
            for (const QChar c : r.name)
                QVERIFY2(c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF, qPrintable(r.name));
            ++byLength[r.name.size()];
            if (r.name.size() == 4)
                QVERIFY2(compound.contains(r.name.left(2)), qPrintable(r.name));
            ++uses[r.name];
        }
        QCOMPARE(byLength.size(), 3);
        QCOMPARE(byLength.value(2), 283);
        QCOMPARE(byLength.value(3), 990);
        QCOMPARE(byLength.value(4), 4);

        int repeated = 0;
        QSet<int> repeatCounts;
        for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
            if (it.value() == 1)
                continue;
            QVERIFY2(it.value() == 2 || it.value() == 3, qPrintable(it.key()));
            ++repeated;
            repeatCounts.insert(it.value());
        }
        QCOMPARE(repeated, 22);
        QCOMPARE(repeatCounts, (QSet<int>{2, 3}));
    }

    void scores_data() { addSeeds(); }
    void scores()
    {
        QFETCH(quint64, seed);
        const std::vector<Row> &rows = m_rows.at(seed);
        int zeros = 0;
        QSet<qsizetype> fractionLengths;
        for (const Row &r : rows) {
            QVERIFY2(kScoreForm.match(r.score).hasMatch(), qPrintable(r.score));
            zeros += r.score == u"0"_s;
            if (const qsizetype dot = r.score.indexOf(u'.'); dot >= 0)
                fractionLengths.insert(r.score.size() - dot - 1);
        }
        QCOMPARE(zeros, 231);
        QCOMPARE(fractionLengths, (QSet<qsizetype>{1, 2}));
    }

    void scoreLists_data() { addSeeds(); }
    void scoreLists()
    {
        QFETCH(quint64, seed);
        const std::vector<Row> &rows = m_rows.at(seed);
        QVERIFY(!rows.empty());

        // A list starts at the first record and wherever the score rises.
        std::vector<std::vector<const Row *>> lists;
        int previous = -1;
        for (const Row &r : rows) {
            QVERIFY2(kScoreForm.match(r.score).hasMatch(), qPrintable(r.score));
            const int score = hundredths(r.score);
            if (lists.empty() || score > previous)
                lists.emplace_back();
            lists.back().push_back(&r);
            previous = score;
        }
        QCOMPARE(lists.size(), size_t(43));

        int endingInZero = 0;
        int positiveTies = 0;
        QSet<size_t> sizes;
        for (const auto &list : lists) {
            QVERIFY(list.size() >= 5 && list.size() <= 80);
            sizes.insert(list.size());
            QVERIFY2(hundredths(list.front()->score) > 0, "a list of zeros only");
            endingInZero += list.back()->score == u"0"_s;
            for (size_t i = 1; i < list.size(); ++i) {
                if (list[i]->score != list[i - 1]->score)
                    continue;
                QVERIFY2(list[i - 1]->ticket < list[i]->ticket, qPrintable(list[i]->ticket));
                positiveTies += list[i]->score != u"0"_s;
            }
        }
        QCOMPARE(endingInZero, 35);
        QVERIFY(positiveTies > 0);
        QVERIFY(sizes.size() > 10);
    }

    void deterministic()
    {
        QVERIFY(roster::sampleRosterCsv() == roster::sampleRosterCsv(roster::kDefaultSampleSeed));
        QVERIFY(roster::sampleRosterCsv(77) == roster::sampleRosterCsv(77));
        QVERIFY(roster::sampleRosterCsv(77) != roster::sampleRosterCsv(78));
        QVERIFY(roster::sampleRosterCsv(1) != roster::sampleRosterCsv());
    }
};

QTEST_APPLESS_MAIN(TestSampleRoster)
#include "TestSampleRoster.moc"
