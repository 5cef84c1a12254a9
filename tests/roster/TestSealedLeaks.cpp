// What the sealed tables give away beyond one record per right pair: not the
// office's order (which is rank order), not the exact number of candidates,
// not which records changed between two releases. The sample roster is sealed
// in memory at the fixture strength, so every record can be looked up.
#include "roster/core/ScoreLookup.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/Sealer.h"
#include "tests/support/Tables.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

using namespace roster;
using testsupport::kColumns;

namespace {

// A file that cannot be opened gives an empty vector, which the size check in initTestCase turns
// into a failure. The intake runs with its default options, and of its result just the records are
// kept.
std::vector<RosterRecord> sampleRecords()
{
    QFile f(QStringLiteral(SQ_SAMPLE_CSV));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return checkRoster(testsupport::bytesOf(f.readAll())).records;
}

// Spearman's rank correlation of file position and slot.
double rankCorrelation(const std::vector<int> &slots)
{
    // Needs at least two slots, as one or none would make the divisor below zero, and distinct
    // ones, since the formula has no correction for ties.
    const double n = double(slots.size());
    double sum = 0;
    std::vector<std::size_t> order(slots.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Sorting positions by slot turns slots with gaps into plain ranks. Slots {30, 10, 20} give
    // the order {1, 2, 0}, differences 1, 1 and -2, a sum of 6 and a result of 1 - 36/24 = -0.5.
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return slots[a] < slots[b]; });
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const double d = double(order[rank]) - double(rank);
        sum += d * d;
    }
    return 1 - 6 * sum / (n * (n * n - 1));
}

} // namespace

class TestSealedLeaks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void orderIsNotTheFileOrder();
    void everyRecordStillAnswers();
    void countIsRoundedUp_data();
    void countIsRoundedUp();
    void changedRosterChangesEveryEntry();
    void unchangedRosterResealsIdentically();

private:
    // In file order: record i belongs to m_image.slotOf[i].
    std::vector<RosterRecord> m_records;
    SealedImage m_image;
};

void TestSealedLeaks::initTestCase()
{
    m_records = sampleRecords();
    // When initTestCase fails, Qt Test runs none of the tests, so they may rely on this size for
    // fixed positions such as 700 and for taking the first 1277 records.
    QCOMPARE(m_records.size(), std::size_t(1277));
    m_image = sealRoster(m_records, fixtureSealOptions("leaks"));
    // Five blocks of 256 slots, which leaves three slots of padding.
    QCOMPARE(m_image.slotCount, 1280);
}

void TestSealedLeaks::orderIsNotTheFileOrder()
{
    const std::vector<int> &slots = m_image.slotOf;
    QCOMPARE(slots.size(), m_records.size());
    const std::set<int> distinct(slots.begin(), slots.end());
    QCOMPARE(distinct.size(), slots.size());
    // Slots count from 1, and the ordered set has the smallest at its front and the largest at its
    // back.
    QVERIFY(*distinct.begin() >= 1 && *distinct.rbegin() <= m_image.slotCount);
    // The file is in score order within each post; the slots must not be.
    const double rho = rankCorrelation(slots);
    // For 1277 records in random order the correlation scatters by about 0.03 around zero, so 0.1
    // leaves ample room. The same roster reseals identically, so the figure does not vary from run
    // to run.
    QVERIFY2(std::abs(rho) < 0.1, qPrintable(QString::number(rho)));
    int inPlace = 0;
    for (std::size_t i = 0; i < slots.size(); ++i)
        inPlace += slots[i] == int(i) + 1;
    // A random order leaves about one record in its own place on average.
    QVERIFY2(inPlace < 10, qPrintable(QString::number(inPlace)));
}

void TestSealedLeaks::everyRecordStillAnswers()
{
    const SealedRoster r = m_image.view();
    const testsupport::FilledTables tables(r);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const RosterRecord &rec = m_records[i];
        const testsupport::TextAnswer a =
            testsupport::lookupText(r, tables.refs(), rec.idCard, rec.ticket);
        QCOMPARE(a.status, LookupStatus::Found);
        QCOMPARE(a.slot, m_image.slotOf[i]);
        QCOMPARE(a.name, testsupport::qs(rec.name));
        QCOMPARE(a.score, testsupport::qs(rec.score));
    }
    // A pair of two records matches neither, nor any padding slot.
    const testsupport::TextAnswer miss =
        testsupport::lookupText(r, tables.refs(), m_records[0].idCard, m_records[1].ticket);
    QCOMPARE(miss.status, LookupStatus::NotFound);
    // A miss reports the number after the last slot, here 1281, which no record can hold.
    QCOMPARE(miss.slot, r.slotCount + 1);
}

void TestSealedLeaks::countIsRoundedUp_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("slots");
    // The rows stand at the edges of a block: 256 still fits in one, 257 needs a second, and 1025
    // and 1277 both come to 1280.
    QTest::newRow("1") << 1 << 256;
    QTest::newRow("256") << 256 << 256;
    QTest::newRow("257") << 257 << 512;
    QTest::newRow("1025") << 1025 << 1280;
    QTest::newRow("1277") << 1277 << 1280;
}

void TestSealedLeaks::countIsRoundedUp()
{
    QFETCH(int, records);
    QFETCH(int, slots);
    const std::vector<RosterRecord> part(m_records.begin(), m_records.begin() + records);
    const SealedImage image = sealRoster(part, fixtureSealOptions("leaks"));
    QCOMPARE(image.slotCount, slots);
    // A column is one flat run of equally long entries, so its length too tells no more than the
    // rounded count.
    for (std::size_t c = 0; c < image.columns.size(); ++c)
        QCOMPARE(image.columns[c].size(), std::size_t(slots) * image.entrySizes[c]);
    // Padding looks like any entry: no slot is left zero or repeated.
    std::set<std::vector<unsigned char>> digests;
    const SealedRoster view = image.view();
    for (int n = 1; n <= slots; ++n) {
        const auto e = view.entry(Column::Shenfenzhenghao, n);
        QVERIFY(std::any_of(e.begin(), e.end(), [](unsigned char b) { return b != 0; }));
        digests.insert(std::vector<unsigned char>(e.begin(), e.end()));
    }
    // The set drops repeats, so two slots with the same bytes would make it smaller. In the row
    // with one record, 255 of the 256 entries are padding.
    QCOMPARE(int(digests.size()), slots);
}

void TestSealedLeaks::changedRosterChangesEveryEntry()
{
    std::vector<RosterRecord> corrected = m_records;
    corrected[700].score = u"66.5";
    const SealedImage again = sealRoster(corrected, fixtureSealOptions("leaks"));
    // The options are the same, so the new salt comes from the one changed score.
    QVERIFY(again.kdf.salt != m_image.kdf.salt);
    const SealedRoster a = m_image.view(), b = again.view();
    for (Column c : kColumns) {
        int same = 0;
        // Padding slots are compared too. A single entry equal at the same slot number would show
        // that it was left untouched.
        for (int n = 1; n <= a.slotCount; ++n)
            same += std::ranges::equal(a.entry(c, n), b.entry(c, n));
        QCOMPARE(same, 0);
    }
}

void TestSealedLeaks::unchangedRosterResealsIdentically()
{
    // Backs up the test before this one: if sealing drew fresh randomness on each run, entries
    // would differ there without any change to the roster.
    const SealedImage again = sealRoster(m_records, fixtureSealOptions("leaks"));
    QVERIFY(again.kdf.salt == m_image.kdf.salt);
    QVERIFY(again.slotOf == m_image.slotOf);
    for (std::size_t c = 0; c < again.columns.size(); ++c)
        QVERIFY(again.columns[c] == m_image.columns[c]);
}

QTEST_GUILESS_MAIN(TestSealedLeaks)
#include "TestSealedLeaks.moc"
