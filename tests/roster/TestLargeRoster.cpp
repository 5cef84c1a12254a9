// Rosters at the size limit: what the tables' limit lets in and what it
// refuses, said with how many records fit; and 100,000 records sealed at the
// test strength, written into a payload, read back and looked up from both
// ends, far past anything a 16-bit slot number could reach.
#include "roster/core/Payload.h"
#include "roster/core/ScoreLookup.h"
#include "roster/intake/PayloadWriter.h"
#include "roster/intake/Sealer.h"
#include "tests/support/Tables.h"

#include <QTest>

#include <algorithm>

using namespace roster;
using namespace Qt::Literals::StringLiterals;
using testsupport::qs;
using testsupport::u16;

namespace {

std::vector<RosterRecord> generated(int count)
{
    std::vector<RosterRecord> records;
    records.reserve(std::size_t(count));
    for (int i = 1; i <= count; ++i)
        records.push_back({u16(u"3401"_s + QString::number(i)), u16(u"24"_s + QString::number(i)),
                           u"张伟", u16(QString::number(i % 100)), i + 1});
    return records;
}

} // namespace

class TestLargeRoster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limitFollowsTheTablesSize();
    void longTextsLowerTheLimit();
    void hundredThousandRecordsAnswer();
};

void TestLargeRoster::limitFollowsTheTablesSize()
{
    // 208 bytes a slot at the shortest texts, 32 MiB of tables, whole
    // blocks of 256 slots: 630 blocks.
    QCOMPARE(kMinSlotBytes, std::size_t(208));
    QCOMPARE(kMaxRecords, 161280);
    QVERIFY(std::size_t(paddedSlotCount(kMaxRecords)) * kMinSlotBytes <= kMaxTableBytes);
    QVERIFY(std::size_t(paddedSlotCount(kMaxRecords + 1)) * kMinSlotBytes > kMaxTableBytes);

    std::string error;
    const SealedImage over =
        sealRoster(generated(kMaxRecords + 1), fixtureSealOptions("limit"), &error);
    QCOMPARE(over.slotCount, 0);
    QVERIFY2(
        qs(error).startsWith(u"名单有 161281 条记录，封存后的名单要占 32.04 MiB，超过了 32 MiB"_s),
        error.c_str());
    QVERIFY2(qs(error).contains(u"即使姓名和成绩都很短，一份名单最多 161280 条记录"_s),
             error.c_str());
}

void TestLargeRoster::longTextsLowerTheLimit()
{
    // One name of 200 characters pads every name to 416 bytes: 592 bytes a
    // slot, so 221 blocks fit.
    std::vector<RosterRecord> records = generated(60000);
    records[123].name = std::u16string(200, u'\u4E00');
    std::string error;
    const SealedImage over = sealRoster(records, fixtureSealOptions("long"), &error);
    QCOMPARE(over.slotCount, 0);
    QVERIFY2(qs(error).contains(u"按这份名单的姓名和成绩的长度，一份名单最多 56576 条记录"_s),
             error.c_str());
}

void TestLargeRoster::hundredThousandRecordsAnswer()
{
    const std::vector<RosterRecord> records = generated(100000);
    std::string error;
    const SealedImage image = sealRoster(records, fixtureSealOptions("large"), &error);
    QVERIFY2(error.empty(), error.c_str());
    QCOMPARE(image.slotCount, 100096); // 391 blocks

    // Through the payload, as the programs get it: the tables read in place.
    const std::vector<unsigned char> bytes =
        payloadBytes(image, {u"标题", u"0551-1234567", u"1.0.0"});
    Payload payload;
    QCOMPARE(readPayload(bytes, payload), PayloadStatus::Ok);
    const SealedRoster &r = payload.roster;
    QCOMPARE(r.slotCount, image.slotCount);
    const testsupport::FilledTables t(r);

    // The file's first and last records, and whichever drew the last slot.
    const auto inLastSlot =
        std::size_t(std::find(image.slotOf.begin(), image.slotOf.end(), image.slotCount) -
                    image.slotOf.begin());
    QVERIFY(inLastSlot < records.size());
    for (std::size_t i : {std::size_t(0), records.size() - 1, inLastSlot}) {
        const testsupport::TextAnswer a =
            testsupport::lookupText(r, t.refs(), records[i].idCard, records[i].ticket);
        QCOMPARE(a.status, LookupStatus::Found);
        QCOMPARE(a.slot, image.slotOf[i]);
        QCOMPARE(a.name, qs(records[i].name));
        QCOMPARE(a.score, qs(records[i].score));
    }
    const testsupport::TextAnswer miss =
        testsupport::lookupText(r, t.refs(), records[0].idCard, records[1].ticket);
    QCOMPARE(miss.status, LookupStatus::NotFound);
    QCOMPARE(miss.slot, 100097);
}

QTEST_GUILESS_MAIN(TestLargeRoster)
#include "TestLargeRoster.moc"
