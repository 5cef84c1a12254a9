// The proof that the release step runs on what it read back: it passes on a
// right seal and names the rows of a wrong one, without printing a roster
// value. (rostergen verify, which runs it on a stamped program, is
// test_release's.)
#include "roster/intake/Masking.h"
#include "roster/intake/Proof.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/Sealer.h"
#include "tests/support/Tables.h"

#include <QFile>
#include <QTest>

using namespace roster;
using testsupport::qs;
using testsupport::u16;

namespace {

std::vector<RosterRecord> fixtureRecords()
{
    return testsupport::fixtureRecords(QStringLiteral(SQ_FIXTURE_SMALL_CSV));
}

RosterRecord record(const char *id, const char *ticket, const char *name, const char *score,
                    int line)
{
    return {u16(QString::fromUtf8(id)), u16(QString::fromUtf8(ticket)),
            u16(QString::fromUtf8(name)), u16(QString::fromUtf8(score)), line};
}

} // namespace

class TestProof : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rightSealIsProven();
    void wrongSealNamesItsRows_data();
    void wrongSealNamesItsRows();
    void crossedPairThatAnswersIsCaught();
};

void TestProof::rightSealIsProven()
{
    const std::vector<RosterRecord> records = fixtureRecords();
    QCOMPARE(records.size(), std::size_t(8));
    const SealedImage image = sealRoster(records, fixtureSealOptions("proof"));
    const ProofResult result = proveRoster(image.view(), records, 2);
    QVERIFY(result.failures.empty());
    QCOMPARE(result.records, records.size());
    // Every record once, and the first also crossed both ways.
    QCOMPARE(result.lookups, records.size() + 2);
    const QStringList report = qs(proofReport("名单.csv", records, result));
    QCOMPARE(report.size(), 1);
    QVERIFY2(report[0].startsWith(QStringLiteral("核对完毕：8 名考生全部查询正确（用时 ")),
             qPrintable(report[0]));
}

void TestProof::wrongSealNamesItsRows_data()
{
    QTest::addColumn<int>("row");     // index of the record that goes wrong
    QTest::addColumn<QString>("how"); // what is done to it
    QTest::addColumn<QString>("what");
    QTest::newRow("file's name differs from the sealed one")
        << 2 << "name" << QStringLiteral("查到的姓名与名单不符");
    QTest::newRow("file's score differs from the sealed one")
        << 5 << "score" << QStringLiteral("查到的成绩与名单不符");
    QTest::newRow("sealed entry damaged")
        << 1 << "damage" << QStringLiteral("用本行的身份证号和准考证号查不到");
}

void TestProof::wrongSealNamesItsRows()
{
    QFETCH(int, row);
    QFETCH(QString, how);
    QFETCH(QString, what);
    std::vector<RosterRecord> records = fixtureRecords();
    SealedImage image = sealRoster(records, fixtureSealOptions("proof"));
    const auto i = std::size_t(row);
    if (how == QLatin1String("name"))
        records[i].name = u"王五";
    else if (how == QLatin1String("score"))
        records[i].score = u"60";
    else {
        const std::size_t c = std::size_t(Column::Chengji);
        image.columns[c][std::size_t(image.slotOf[i] - 1) * image.entrySizes[c] + 30] ^= 0x01;
    }
    const ProofResult result = proveRoster(image.view(), records, 2);
    QCOMPARE(result.failures.size(), std::size_t(1));
    QCOMPARE(result.failures[0].record, i);
    QCOMPARE(qs(result.failures[0].what), what);

    const QStringList report = qs(proofReport("名单.csv", records, result));
    QCOMPARE(report.size(), 2);
    QVERIFY2(report[0].startsWith(QStringLiteral("名单.csv:%1: 错误: ").arg(records[i].line)),
             qPrintable(report[0]));
    QVERIFY(report[0].contains(qs(maskIdCard(records[i].idCard))));
    QVERIFY(!report[0].contains(qs(records[i].idCard)));
    QVERIFY(report[1].startsWith(QStringLiteral("核对未通过：8 名考生中有 1 处查询不正确")));
}

void TestProof::crossedPairThatAnswersIsCaught()
{
    // Row 3 holds row 1's ID with row 2's ticket: the crossed lookup of
    // row 1 finds it, which a right roster never allows.
    const std::vector<RosterRecord> records = {
        record("340822199001010018", "24030100101", "张伟", "85.5", 2),
        record("34082619950615002X", "24030100102", "欧阳明月", "72.25", 3),
        record("340822199001010018", "24030100102", "李娜", "60", 4),
    };
    const SealedImage image = sealRoster(records, fixtureSealOptions("crossed"));
    const ProofResult result = proveRoster(image.view(), records, 1);
    QCOMPARE(result.failures.size(), std::size_t(1));
    QCOMPARE(result.failures[0].record, std::size_t(0));
    QCOMPARE(qs(result.failures[0].what),
             QStringLiteral("本行的身份证号配上第 3 行的准考证号也能查到"));
}

QTEST_GUILESS_MAIN(TestProof)
#include "TestProof.moc"
