// The lookup over sealed tables: what is found, what is not, and that the
// sealing keeps the exact-text, first-match behaviour of a plain scan.
#include "roster/core/ScoreLookup.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/Sealer.h"
#include "tests/support/Tables.h"

#include <QFile>
#include <QTest>

namespace fixtures {
const roster::SealedRoster &smallRoster();
}

using namespace roster;

namespace {

using Filled = testsupport::FilledTables;
using testsupport::kColumns;

std::vector<RosterRecord> fixtureRecords()
{
    return testsupport::fixtureRecords(QStringLiteral(SQ_FIXTURE_SMALL_CSV));
}

// The fixture sealed again in memory, as rostergen sealed it for the build:
// the same bytes, and with them the slot each record of the file went to.
const SealedImage &fixtureImage()
{
    static const SealedImage image =
        sealRoster(fixtureRecords(), fixtureSealOptions("fixture-small"));
    return image;
}

int slotOf(int fileRecord)
{
    return fixtureImage().slotOf[std::size_t(fileRecord - 1)];
}

const QString kId1 = QStringLiteral("340822199001010018");
const QString kTicket1 = QStringLiteral("24030100101");
const QString kId2 = QStringLiteral("34082619950615002X");
const QString kTicket2 = QStringLiteral("24030100102");

} // namespace

class TestLookup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compiledFixtureIsTheInMemorySeal();
    void fillLeavesEndSlotsEmpty();
    void found_data();
    void found();
    void everyRecordFoundByItsOwnPair();
    void notFound_data();
    void notFound();
    void lookupsLeaveTablesUnchanged();
    void textsAreComparedCodeUnitForCodeUnit();
    void entriesAreBoundToTheirSlot();
    void damagedEntryIsNoAnswer();
    void failedDerivationIsReported();
    void ciphertextLengthsHideTextLengths();

private:
    const SealedRoster &m_roster = fixtures::smallRoster();
};

void TestLookup::compiledFixtureIsTheInMemorySeal()
{
    const SealedRoster image = fixtureImage().view();
    QCOMPARE(image.recordCount, m_roster.recordCount);
    QVERIFY(image.kdf.salt == m_roster.kdf.salt);
    for (Column c : kColumns)
        for (int n = 1; n <= m_roster.recordCount; ++n)
            QVERIFY(std::ranges::equal(image.entry(c, n), m_roster.entry(c, n)));
}

void TestLookup::fillLeavesEndSlotsEmpty()
{
    const Filled t(m_roster);
    const int count = m_roster.recordCount;
    QCOMPARE(count, kSlotBlock); // 8 records, padded
    for (Column c : kColumns) {
        const Table &table = t[c];
        QCOMPARE(table.slotCount(), count + 2);
        QVERIFY(table[0].empty());
        QVERIFY(table[qint16(count + 1)].empty());
        for (int n = 1; n <= count; ++n) {
            // Each slot points at its record's entry in the compiled-in data.
            QCOMPARE(table[qint16(n)].data(), m_roster.entry(c, n).data());
            QCOMPARE(table[qint16(n)].size(), m_roster.entry(c, n).size());
        }
    }
}

void TestLookup::found_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("score");

    QTest::newRow("first record") << kId1 << kTicket1 << 1 << "张伟"
                                  << "85.5";
    QTest::newRow("X number, four-character name, two decimals")
        << kId2 << kTicket2 << 2 << "欧阳明月"
        << "72.25";
    QTest::newRow("score 0") << "340803198512310019"
                             << "24030100103" << 3 << "李娜"
                             << "0";
    QTest::newRow("absent marker returned as stored") << "340881200002290010"
                                                      << "24030100104" << 4 << "王芳"
                                                      << "缺考";
    QTest::newRow("shared name keeps its own score") << "340828198811110014"
                                                     << "24030100105" << 5 << "张伟"
                                                     << "64";
    QTest::newRow("last record, one decimal") << "34081119970707003X"
                                              << "24030100108" << 8 << "赵磊"
                                              << "77.1";
}

void TestLookup::found()
{
    QFETCH(QString, id);
    QFETCH(QString, ticket);
    QFETCH(int, record);
    QFETCH(QString, name);
    QFETCH(QString, score);

    const Filled t(m_roster);
    qint16 cursor = -5;
    const testsupport::TextAnswer a =
        testsupport::lookupText(m_roster, t.refs(), id, ticket, cursor);
    QCOMPARE(a.status, LookupStatus::Found);
    QCOMPARE(int(cursor), slotOf(record));
    QCOMPARE(a.name, name);
    QCOMPARE(a.score, score);
}

void TestLookup::everyRecordFoundByItsOwnPair()
{
    const std::vector<RosterRecord> records = fixtureRecords();
    QCOMPARE(records.size(), std::size_t(8));
    const Filled t(m_roster);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The first record holding the same pair is the one that answers.
        std::size_t first = 0;
        while (records[first].idCard != records[i].idCard ||
               records[first].ticket != records[i].ticket)
            ++first;
        qint16 cursor = 0;
        const testsupport::TextAnswer a = testsupport::lookupText(
            m_roster, t.refs(), records[i].idCard, records[i].ticket, cursor);
        QCOMPARE(a.status, LookupStatus::Found);
        QCOMPARE(int(cursor), slotOf(int(first) + 1));
        QCOMPARE(a.name, records[first].name);
        QCOMPARE(a.score, records[first].score);
    }
    // The duplicated pair in the fixture really is there, with other values.
    QCOMPARE(records[6].idCard, records[3].idCard);
    QCOMPARE(records[6].ticket, records[3].ticket);
    QVERIFY(records[6].name != records[3].name);
}

void TestLookup::notFound_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("ticket");

    QString id1x = kId2;
    id1x.back() = u'x';
    QString fullWidthDigit = kId1;
    fullWidthDigit[3] = QChar(0xFF18); // "８"
    QString fullWidthX = kId2;
    fullWidthX.back() = QChar(0xFF38); // "Ｘ"

    QTest::newRow("wrong ID-card number") << "340822199001010026" << kTicket1;
    QTest::newRow("wrong ticket") << kId1 << "24030100109";
    QTest::newRow("ID of one record, ticket of another") << kId1 << kTicket2;
    QTest::newRow("numbers swapped") << kTicket1 << kId1;
    QTest::newRow("lower-case x") << id1x << kTicket2;
    QTest::newRow("space before") << " " + kId1 << kTicket1;
    QTest::newRow("space after") << kId1 << kTicket1 + " ";
    QTest::newRow("space inside") << kId1.left(6) + " " + kId1.mid(6) << kTicket1;
    QTest::newRow("full-width digit") << fullWidthDigit << kTicket1;
    QTest::newRow("full-width X") << fullWidthX << kTicket2;
    QTest::newRow("one character more") << kId1 + "0" << kTicket1;
    QTest::newRow("one character less") << kId1 << kTicket1.chopped(1);
    QTest::newRow("both empty") << QString() << QString();
    QTest::newRow("ID empty") << QString() << kTicket1;
    QTest::newRow("ticket empty") << kId1 << QString();
}

void TestLookup::notFound()
{
    QFETCH(QString, id);
    QFETCH(QString, ticket);

    const Filled t(m_roster);
    qint16 cursor = 0;
    const testsupport::TextAnswer a =
        testsupport::lookupText(m_roster, t.refs(), id, ticket, cursor);
    QCOMPARE(a.status, LookupStatus::NotFound);
    QCOMPARE(int(cursor), m_roster.recordCount + 1);
    QVERIFY(a.name.isEmpty());
    QVERIFY(a.score.isEmpty());
}

void TestLookup::lookupsLeaveTablesUnchanged()
{
    const Filled t(m_roster);
    const Filled fresh(m_roster);
    qint16 cursor = 0;
    for (int i = 0; i < 3; ++i) {
        testsupport::lookupText(m_roster, t.refs(), kId1, kTicket1, cursor);
        testsupport::lookupText(m_roster, t.refs(), kId1, kTicket2, cursor);
    }
    for (Column c : kColumns)
        for (int n = 0; n < t[c].slotCount(); ++n)
            QVERIFY(std::ranges::equal(t[c][qint16(n)], fresh[c][qint16(n)]));
}

void TestLookup::textsAreComparedCodeUnitForCodeUnit()
{
    // Sealed in memory, with texts no CSV would give: lone surrogates and a
    // pair that differs from another only by the split between the two texts.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("12");
    std::vector<RosterRecord> records = {
        {lone, QStringLiteral("1"), QStringLiteral("甲乙"), QStringLiteral("1"), 0},
        {QStringLiteral("ab"), QStringLiteral("c"), QStringLiteral("丙丁"), QStringLiteral("2"), 0},
    };
    const SealedImage sealed = sealRoster(records, fixtureSealOptions("code-units"));
    const SealedRoster r = sealed.view();
    const Filled t(r);
    qint16 cursor = 0;

    QCOMPARE(testsupport::lookupText(r, t.refs(), lone, QStringLiteral("1"), cursor).name,
             QStringLiteral("甲乙"));
    const QString replaced = QString(QChar(0xFFFD)) + QStringLiteral("12");
    QCOMPARE(testsupport::lookupText(r, t.refs(), replaced, QStringLiteral("1"), cursor).status,
             LookupStatus::NotFound);
    QCOMPARE(testsupport::lookupText(r, t.refs(), QStringLiteral("ab"), QStringLiteral("c"), cursor)
                 .name,
             QStringLiteral("丙丁"));
    QCOMPARE(testsupport::lookupText(r, t.refs(), QStringLiteral("a"), QStringLiteral("bc"), cursor)
                 .status,
             LookupStatus::NotFound);
    QCOMPARE(testsupport::lookupText(r, t.refs(), QStringLiteral("abc"), QString(), cursor).status,
             LookupStatus::NotFound);
}

void TestLookup::entriesAreBoundToTheirSlot()
{
    // Swapping the entries of records 1 and 2 must not let either be found
    // in the other's slot.
    Filled t(m_roster);
    for (Table *table : {&t.zhunkaozhenghao, &t.xingming, &t.shenfenzhenghao, &t.chengji})
        std::swap((*table)[qint16(slotOf(1))], (*table)[qint16(slotOf(2))]);
    qint16 cursor = 0;
    QCOMPARE(testsupport::lookupText(m_roster, t.refs(), kId1, kTicket1, cursor).status,
             LookupStatus::NotFound);
    QCOMPARE(testsupport::lookupText(m_roster, t.refs(), kId2, kTicket2, cursor).status,
             LookupStatus::NotFound);
}

void TestLookup::damagedEntryIsNoAnswer()
{
    // Record 4 and 7 hold the same pair: with record 4's name damaged, the
    // scan goes on to record 7 instead of showing garbage.
    Filled t(m_roster);
    const auto slot4 = qint16(slotOf(4));
    QVERIFY(slotOf(4) < slotOf(7));
    std::vector<unsigned char> name(t.xingming[slot4].begin(), t.xingming[slot4].end());
    name[30] ^= 0x01;
    t.xingming[slot4] = name;
    qint16 cursor = 0;
    const testsupport::TextAnswer a =
        testsupport::lookupText(m_roster, t.refs(), QStringLiteral("340881200002290010"),
                                QStringLiteral("24030100104"), cursor);
    QCOMPARE(a.status, LookupStatus::Found);
    QCOMPARE(int(cursor), slotOf(7));
    QCOMPARE(a.name, QStringLiteral("刘洋"));

    const auto slot1 = qint16(slotOf(1));
    std::vector<unsigned char> score(t.chengji[slot1].begin(), t.chengji[slot1].end());
    score[40] ^= 0x80;
    t.chengji[slot1] = score;
    QCOMPARE(testsupport::lookupText(m_roster, t.refs(), kId1, kTicket1, cursor).status,
             LookupStatus::NotFound);
}

void TestLookup::failedDerivationIsReported()
{
    SealedRoster r = m_roster;
    r.kdf.memlimitBytes = ~std::uint64_t(0); // more than Argon2id may ask for
    const Filled t(m_roster);
    qint16 cursor = 42;
    QCOMPARE(testsupport::lookupText(r, t.refs(), kId1, kTicket1, cursor).status,
             LookupStatus::Failed);
    QCOMPARE(int(cursor), 42);
}

void TestLookup::ciphertextLengthsHideTextLengths()
{
    for (Column c : {Column::Xingming, Column::Chengji}) {
        const std::size_t size = m_roster.columns[std::size_t(c)].entrySize;
        QVERIFY(size > 0);
        const Filled t(m_roster);
        const Table &table = t[c];
        for (int n = 1; n <= m_roster.recordCount; ++n)
            QCOMPARE(table[qint16(n)].size(), size);
    }
    // Names of two and four characters, scores of one and five: one length each.
    QCOMPARE(m_roster.columns[std::size_t(Column::Xingming)].entrySize,
             m_roster.columns[std::size_t(Column::Chengji)].entrySize);
}

QTEST_GUILESS_MAIN(TestLookup)
#include "TestLookup.moc"
