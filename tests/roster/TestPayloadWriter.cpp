// The host's half of the payload: payloadBytes lays out the known image as
// the known payload, byte for byte, and what it writes reads back to the
// same tables and values; rostergen payload writes exactly that, with the
// build values checked and the release version tagged from the tables.
#include "roster/core/Payload.h"
#include "roster/core/RosterDigest.h"
#include "roster/intake/PayloadWriter.h"
#include "roster/intake/RosterIntake.h"
#include "tests/roster/KnownPayload.h"
#include "tests/support/Tables.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace roster;
using namespace Qt::Literals::StringLiterals;

namespace {

// The known payload's image, built entry by entry from the known records.
SealedImage knownImage()
{
    SealedImage image;
    image.slotCount = std::int32_t(known::kPayloadSlots);
    image.kdf.opslimit = known::kOpslimit;
    image.kdf.memlimitBytes = known::kMemlimitBytes;
    for (int i = 0; i < kSaltBytes; ++i)
        image.kdf.salt[std::size_t(i)] = static_cast<unsigned char>(i);
    for (std::size_t c = 0; c < std::size_t(kColumnCount); ++c)
        image.entrySizes[c] = known::kEntrySizes[c];
    for (std::size_t n = 0; n < 2; ++n) {
        const known::Record &k = known::kRecords[n];
        const char *entries[] = {k.ticketDigest, k.nameSealed, k.idDigest, k.scoreSealed};
        for (std::size_t c = 0; c < std::size_t(kColumnCount); ++c) {
            const std::vector<unsigned char> e = known::unhex(entries[c]);
            image.columns[c].insert(image.columns[c].end(), e.begin(), e.end());
        }
    }
    for (std::size_t c = 0; c < std::size_t(kColumnCount); ++c)
        image.columns[c].insert(image.columns[c].end(), known::kEntrySizes[c], known::kPadding);
    return image;
}

const PayloadValues kKnownValues{std::u16string(known::kTitle), std::u16string(known::kPhone),
                                 std::u16string(known::kVersion)};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Run
{
    int exitCode = -1;
    QString err;
};

Run rostergenPayload(const QString &out, const QStringList &values)
{
    QProcess p;
    p.start(QStringLiteral(SQ_ROSTERGEN),
            QStringList{u"payload"_s, u"--in"_s, QStringLiteral(SQ_FIXTURE_SMALL_CSV), u"--out"_s,
                        out, u"--seed"_s, u"writer"_s, u"--test-fixture"_s,
                        u"--allow-duplicate-pairs"_s} +
                values);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestPayloadWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheKnownPayload();
    void refusesAnImageThatIsNotWhole();
    void readsBackWhatItWrote();
    void rostergenWritesTheSame();
    void rostergenChecksTheValues_data();
    void rostergenChecksTheValues();
};

void TestPayloadWriter::writesTheKnownPayload()
{
    QVERIFY(initCrypto());
    const std::vector<unsigned char> bytes = payloadBytes(knownImage(), kKnownValues);
    QCOMPARE(bytes, known::unhex(known::kPayload));
}

void TestPayloadWriter::refusesAnImageThatIsNotWhole()
{
    SealedImage image = knownImage();
    image.columns[1].pop_back();
    QVERIFY(payloadBytes(image, kKnownValues).empty());
    image = knownImage();
    image.slotCount = 0;
    QVERIFY(payloadBytes(image, kKnownValues).empty());
}

void TestPayloadWriter::readsBackWhatItWrote()
{
    const std::vector<RosterRecord> records =
        testsupport::fixtureRecords(QStringLiteral(SQ_FIXTURE_SMALL_CSV));
    const SealedImage image = sealRoster(records, fixtureSealOptions("writer"));
    // Longer texts than any build value, and a lone surrogate: kept as given.
    const PayloadValues values{std::u16string(300, u'标'), u"0551-1234567-8001",
                               std::u16string(u"1.0.0+") + char16_t(0xD800)};
    const std::vector<unsigned char> bytes = payloadBytes(image, values);
    Payload p;
    QCOMPARE(readPayload(bytes, p), PayloadStatus::Ok);
    QCOMPARE(p.appTitle, values.appTitle);
    QCOMPARE(p.contactPhone, values.contactPhone);
    QCOMPARE(p.releaseVersion, values.releaseVersion);
    QCOMPARE(rosterDigestHex(p.roster), rosterDigestHex(image.view()));
    for (std::size_t c = 0; c < std::size_t(kColumnCount); ++c)
        QVERIFY(
            std::equal(image.columns[c].begin(), image.columns[c].end(), p.roster.columns[c].data));
}

void TestPayloadWriter::rostergenWritesTheSame()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(u"roster.payload"_s);
    // Full-width digits and dash are taken as ASCII and said so.
    const Run r = rostergenPayload(
        out, {u"--title"_s, u"某县笔试成绩查询"_s, u"--phone"_s, u"０５５１－１２３４５６７"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.err.contains(u"0551-1234567"_s), qPrintable(r.err));

    const SealedImage image =
        sealRoster(testsupport::fixtureRecords(QStringLiteral(SQ_FIXTURE_SMALL_CSV)),
                   fixtureSealOptions("writer"));
    // Without --version: the project's, tagged from the sealed tables.
    const std::string version = SQ_PROJECT_VERSION "+" + rosterDigestHex(image.view()).substr(0, 8);
    const PayloadValues values{u"某县笔试成绩查询", u"0551-1234567",
                               std::u16string(version.begin(), version.end())};
    const std::vector<unsigned char> expected = payloadBytes(image, values);
    const QByteArray written = readAll(out);
    QCOMPARE(std::vector<unsigned char>(written.begin(), written.end()), expected);

    const Run given = rostergenPayload(out, {u"--title"_s, u"标题"_s, u"--phone"_s,
                                             u"13912345678"_s, u"--version"_s, u"2.1.0+b3"_s});
    QVERIFY2(given.exitCode == 0, qPrintable(given.err));
    const QByteArray bytes = readAll(out);
    const std::vector<unsigned char> copy(bytes.begin(), bytes.end());
    Payload p;
    QCOMPARE(readPayload(copy, p), PayloadStatus::Ok);
    QCOMPARE(p.releaseVersion, u"2.1.0+b3");
    QCOMPARE(p.contactPhone, u"13912345678");
}

void TestPayloadWriter::rostergenChecksTheValues_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("phrase");
    QTest::newRow("title with a quote")
        << QStringList{u"--title"_s, u"笔试\"查询"_s, u"--phone"_s, u"0551-1234567"_s} << 1
        << u"SCORE_QUERY_APP_TITLE（标题）中不能有英文双引号"_s;
    QTest::newRow("empty title") << QStringList{u"--title"_s, QString(), u"--phone"_s,
                                                u"0551-1234567"_s}
                                 << 1 << u"SCORE_QUERY_APP_TITLE（标题）不能为空"_s;
    QTest::newRow("phone of six digits")
        << QStringList{u"--title"_s, u"标题"_s, u"--phone"_s, u"123456"_s} << 1
        << u"SCORE_QUERY_CONTACT_PHONE（咨询电话）「123456」"_s;
    QTest::newRow("version of two numbers")
        << QStringList{u"--title"_s,      u"标题"_s,      u"--phone"_s,
                       u"0551-1234567"_s, u"--version"_s, u"1.0"_s}
        << 1 << u"SCORE_QUERY_VERSION（版本号）「1.0」"_s;
    QTest::newRow("no phone") << QStringList{u"--title"_s, u"标题"_s} << 2 << u"用法"_s;
}

void TestPayloadWriter::rostergenChecksTheValues()
{
    QFETCH(QStringList, values);
    QFETCH(int, exitCode);
    QFETCH(QString, phrase);
    QTemporaryDir dir;
    const QString out = dir.filePath(u"roster.payload"_s);
    QFile stale(out);
    QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write("stale") == 5);
    stale.close();
    const Run r = rostergenPayload(out, values);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(phrase), qPrintable(r.err));
    // Checked before any sealing; a refusal leaves nothing stale behind,
    // where a command line it cannot read touches nothing.
    QVERIFY2(!r.err.contains(u"条记录"_s), qPrintable(r.err));
    QCOMPARE(QFile::exists(out), exitCode == 2);
}

QTEST_GUILESS_MAIN(TestPayloadWriter)
#include "TestPayloadWriter.moc"
