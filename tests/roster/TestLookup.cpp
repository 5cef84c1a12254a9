// The lookup over sealed tables: every kind of query in one table (what is
// found, each kind of miss), and that the sealing keeps the exact-text,
// first-match behaviour of a plain scan.
#include "roster/core/ScoreLookup.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/Sealer.h"
#include "tests/support/PayloadFile.h"
#include "tests/support/Tables.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdint>

using namespace roster;
using namespace Qt::Literals::StringLiterals;

namespace {

using Filled = testsupport::FilledTables;
using testsupport::kColumns;

std::vector<RosterRecord> fixtureRecords()
{
    return testsupport::fixtureRecords(QStringLiteral(SQ_FIXTURE_SMALL_CSV));
}

// The fixture sealed again in memory, as rostergen sealed it into the
// build's payload: the same bytes, and with them the slot each record of the
// file went to.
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
const QString kIdAbsent = QStringLiteral("340881200002290010");
const QString kTicketAbsent = QStringLiteral("24030100104");

} // namespace

class TestLookup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void payloadFixtureIsTheInMemorySeal();
    void fillLeavesEndSlotsEmpty();
    void query_data();
    void query();
    void everyRecordFoundByItsOwnPair();
    void lookupsLeaveTablesUnchanged();
    void textsAreComparedCodeUnitForCodeUnit();
    void entriesAreBoundToTheirSlot();
    void damagedEntryIsNoAnswer();
    void failedDerivationIsReported();
    void ciphertextLengthsHideTextLengths();

private:
    const std::unique_ptr<const testsupport::PayloadFile> m_file =
        testsupport::readPayloadFile(QStringLiteral(SQ_FIXTURE_SMALL_PAYLOAD));
    const SealedRoster &m_roster = m_file->payload.roster;
};

void TestLookup::payloadFixtureIsTheInMemorySeal()
{
    QCOMPARE(m_file->status, PayloadStatus::Ok);
    QCOMPARE(m_file->payload.appTitle, u"测试标题");
    const SealedRoster image = fixtureImage().view();
    QCOMPARE(image.slotCount, m_roster.slotCount);
    QVERIFY(image.kdf.salt == m_roster.kdf.salt);
    for (Column c : kColumns)
        for (int n = 1; n <= m_roster.slotCount; ++n)
            QVERIFY(std::ranges::equal(image.entry(c, n), m_roster.entry(c, n)));
}

void TestLookup::fillLeavesEndSlotsEmpty()
{
    const Filled t(m_roster);
    const int count = m_roster.slotCount;
    QCOMPARE(count, kSlotBlock); // 8 records, padded
    for (Column c : kColumns) {
        const Table &table = t[c];
        QCOMPARE(table.size(), std::size_t(count) + 2);
        QVERIFY(table[0].empty());
        QVERIFY(table[count + 1].empty());
        for (int n = 1; n <= count; ++n) {
            // Each slot points at its entry in the payload's bytes.
            QCOMPARE(table[n].data(), m_roster.entry(c, n).data());
            QCOMPARE(table[n].size(), m_roster.entry(c, n).size());
        }
    }
}

void TestLookup::query_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<int>("record"); // the file's record that answers; 0 for none
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("score");

    const auto found = [](const char *row, const QString &id, const QString &ticket, int record,
                          const QString &name, const QString &score) {
        QTest::newRow(row) << id << ticket << record << name << score;
    };
    const auto miss = [](const char *row, const QString &id, const QString &ticket) {
        QTest::newRow(row) << id << ticket << 0 << QString() << QString();
    };

    found("first record", kId1, kTicket1, 1, u"张伟"_s, u"85.5"_s);
    found("X number, four-character name, two decimals", kId2, kTicket2, 2, u"欧阳明月"_s,
          u"72.25"_s);
    found("score 0", u"340803198512310019"_s, u"24030100103"_s, 3, u"李娜"_s, u"0"_s);
    // Records 4 and 7 hold the same pair: the first in the file answers,
    // and its absent marker comes back as stored.
    found("duplicated pair: its first record, absent marker as stored", kIdAbsent, kTicketAbsent, 4,
          u"王芳"_s, u"缺考"_s);
    found("shared name keeps its own score", u"340828198811110014"_s, u"24030100105"_s, 5,
          u"张伟"_s, u"64"_s);
    found("last record, X number, one decimal", u"34081119970707003X"_s, u"24030100108"_s, 8,
          u"赵磊"_s, u"77.1"_s);

    QString lowerX = kId2;
    lowerX.back() = u'x';
    QString fullWidthDigit = kId1;
    fullWidthDigit[3] = QChar(0xFF18); // "８"
    QString fullWidthX = kId2;
    fullWidthX.back() = QChar(0xFF38); // "Ｘ"

    miss("wrong ID-card number", u"340822199001010026"_s, kTicket1);
    miss("wrong ticket", kId1, u"24030100109"_s);
    miss("ID of one record, ticket of another", kId1, kTicket2);
    miss("numbers swapped", kTicket1, kId1);
    miss("lower-case x", lowerX, kTicket2);
    miss("space before", u" "_s + kId1, kTicket1);
    miss("space after", kId1, kTicket1 + u" "_s);
    miss("space inside", kId1.left(6) + u" "_s + kId1.mid(6), kTicket1);
    miss("full-width space after", kId1 + QChar(0x3000), kTicket1);
    miss("full-width digit", fullWidthDigit, kTicket1);
    miss("full-width X", fullWidthX, kTicket2);
    miss("ID one character too many", kId1 + u"0"_s, kTicket1);
    miss("ID one character too few", kId1.chopped(1), kTicket1);
    miss("ticket one character too many", kId1, kTicket1 + u"1"_s);
    miss("ticket one character too few", kId1, kTicket1.chopped(1));
    miss("both empty", QString(), QString());
    miss("ID empty", QString(), kTicket1);
    miss("ticket empty", kId1, QString());
    miss("both numbers in the ID box", kId1 + kTicket1, QString());
}

void TestLookup::query()
{
    QFETCH(QString, id);
    QFETCH(QString, ticket);
    QFETCH(int, record);
    QFETCH(QString, name);
    QFETCH(QString, score);

    const Filled t(m_roster);
    const testsupport::TextAnswer a = testsupport::lookupText(m_roster, t.refs(), id, ticket);
    QCOMPARE(a.status, record ? LookupStatus::Found : LookupStatus::NotFound);
    // Where the walk stopped: the record's slot, or one past the last slot.
    QCOMPARE(a.slot, record ? slotOf(record) : m_roster.slotCount + 1);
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
        const testsupport::TextAnswer a =
            testsupport::lookupText(m_roster, t.refs(), records[i].idCard, records[i].ticket);
        QCOMPARE(a.status, LookupStatus::Found);
        QCOMPARE(a.slot, slotOf(int(first) + 1));
        QCOMPARE(a.name, testsupport::qs(records[first].name));
        QCOMPARE(a.score, testsupport::qs(records[first].score));
    }
    // The duplicated pair in the fixture really is there, with other values.
    QCOMPARE(records[6].idCard, records[3].idCard);
    QCOMPARE(records[6].ticket, records[3].ticket);
    QVERIFY(records[6].name != records[3].name);
}

void TestLookup::lookupsLeaveTablesUnchanged()
{
    const Filled t(m_roster);
    const Filled fresh(m_roster);
    for (int i = 0; i < 3; ++i) {
        testsupport::lookupText(m_roster, t.refs(), kId1, kTicket1);
        testsupport::lookupText(m_roster, t.refs(), kId1, kTicket2);
    }
    for (Column c : kColumns)
        for (std::size_t n = 0; n < t[c].size(); ++n)
            QVERIFY(std::ranges::equal(t[c][std::int32_t(n)], fresh[c][std::int32_t(n)]));
}

void TestLookup::textsAreComparedCodeUnitForCodeUnit()
{
    // Sealed in memory, with texts no CSV would give: lone surrogates and a
    // pair that differs from another only by the split between the two texts.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("12");
    std::vector<RosterRecord> records = {
        {testsupport::u16(lone), u"1", u"甲乙", u"1", 0},
        {u"ab", u"c", u"丙丁", u"2", 0},
    };
    const SealedImage sealed = sealRoster(records, fixtureSealOptions("code-units"));
    const SealedRoster r = sealed.view();
    const Filled t(r);

    QCOMPARE(testsupport::lookupText(r, t.refs(), lone, QStringLiteral("1")).name,
             QStringLiteral("甲乙"));
    const QString replaced = QString(QChar(0xFFFD)) + QStringLiteral("12");
    QCOMPARE(testsupport::lookupText(r, t.refs(), replaced, QStringLiteral("1")).status,
             LookupStatus::NotFound);
    QCOMPARE(testsupport::lookupText(r, t.refs(), QStringLiteral("ab"), QStringLiteral("c")).name,
             QStringLiteral("丙丁"));
    QCOMPARE(testsupport::lookupText(r, t.refs(), QStringLiteral("a"), QStringLiteral("bc")).status,
             LookupStatus::NotFound);
    QCOMPARE(testsupport::lookupText(r, t.refs(), QStringLiteral("abc"), QString()).status,
             LookupStatus::NotFound);
}

void TestLookup::entriesAreBoundToTheirSlot()
{
    // Swapping the entries of records 1 and 2 must not let either be found
    // in the other's slot.
    Filled t(m_roster);
    for (Table *table : {&t.zhunkaozhenghao, &t.xingming, &t.shenfenzhenghao, &t.chengji})
        std::swap((*table)[slotOf(1)], (*table)[slotOf(2)]);
    QCOMPARE(testsupport::lookupText(m_roster, t.refs(), kId1, kTicket1).status,
             LookupStatus::NotFound);
    QCOMPARE(testsupport::lookupText(m_roster, t.refs(), kId2, kTicket2).status,
             LookupStatus::NotFound);
}

void TestLookup::damagedEntryIsNoAnswer()
{
    // Record 4 and 7 hold the same pair: with record 4's name damaged, the
    // scan goes on to record 7 instead of showing garbage.
    Filled t(m_roster);
    const int slot4 = slotOf(4);
    QVERIFY(slotOf(4) < slotOf(7));
    std::vector<unsigned char> name(t.xingming[slot4].begin(), t.xingming[slot4].end());
    name[30] ^= 0x01;
    t.xingming[slot4] = name;
    const testsupport::TextAnswer a =
        testsupport::lookupText(m_roster, t.refs(), kIdAbsent, kTicketAbsent);
    QCOMPARE(a.status, LookupStatus::Found);
    QCOMPARE(a.slot, slotOf(7));
    QCOMPARE(a.name, QStringLiteral("刘洋"));

    const int slot1 = slotOf(1);
    std::vector<unsigned char> score(t.chengji[slot1].begin(), t.chengji[slot1].end());
    score[40] ^= 0x80;
    t.chengji[slot1] = score;
    QCOMPARE(testsupport::lookupText(m_roster, t.refs(), kId1, kTicket1).status,
             LookupStatus::NotFound);
}

void TestLookup::failedDerivationIsReported()
{
    SealedRoster r = m_roster;
    r.kdf.memlimitBytes = ~std::uint64_t(0); // more than Argon2id may ask for
    const Filled t(m_roster);
    const testsupport::TextAnswer a = testsupport::lookupText(r, t.refs(), kId1, kTicket1);
    QCOMPARE(a.status, LookupStatus::Failed);
    QCOMPARE(a.slot, 0); // nothing was scanned
}

void TestLookup::ciphertextLengthsHideTextLengths()
{
    for (Column c : {Column::Xingming, Column::Chengji}) {
        const std::size_t size = m_roster.columns[std::size_t(c)].entrySize;
        QVERIFY(size > 0);
        const Filled t(m_roster);
        const Table &table = t[c];
        for (int n = 1; n <= m_roster.slotCount; ++n)
            QCOMPARE(table[n].size(), size);
    }
    // Names of two and four characters, scores of one and five: one length each.
    QCOMPARE(m_roster.columns[std::size_t(Column::Xingming)].entrySize,
             m_roster.columns[std::size_t(Column::Chengji)].entrySize);
}

QTEST_GUILESS_MAIN(TestLookup)
#include "TestLookup.moc"
