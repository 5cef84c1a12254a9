// What the sealing leaves in the build: a roster sealed at full strength
// answers, no roster value can be read out of a payload or a program stamped
// with one, and rostergen refuses weak or broken input.
#include "roster/core/ScoreLookup.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/Sealer.h"
#include "tests/support/Tables.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace roster;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<RosterRecord> recordsOf(const QString &csv)
{
    IntakeOptions o;
    o.allowDuplicatePairs = true;
    return checkRoster(testsupport::bytesOf(readAll(csv)), o).records;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray utf16Bytes(const QString &s)
{
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

struct Run
{
    int exitCode = -1;
    QString err;
};

// What rostergen payload needs besides the roster, the seed and the strength.
QStringList outputArgs(const QString &)
{
    return {QStringLiteral("--title"), QStringLiteral("标题"), QStringLiteral("--phone"),
            QStringLiteral("0551-1234567")};
}

// The commands that write a sealed roster.
const QStringList kWriting = {QStringLiteral("payload")};

Run rostergen(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(SQ_ROSTERGEN), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestSealing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullStrength();
    void noRosterValueInBuildOutput_data();
    void noRosterValueInBuildOutput();
    void sealingIsReproducible();
    void weakStrengthRefused_data();
    void weakStrengthRefused();
    void badRosterLeavesNoOutput();
    void longReportSaysWhatIsNotListed();
    void findingIsPrintedWhole();
};

void TestSealing::fullStrength()
{
    // The default strength, as a release seals: forty records cost a few
    // seconds where the whole sample would take a minute.
    const std::vector<RosterRecord> records = recordsOf(QStringLiteral(SQ_FULL_STRENGTH_CSV));
    QCOMPARE(records.size(), std::size_t(40));
    SealOptions options;
    options.seed = "full-strength";
    std::string error;
    const SealedImage image = sealRoster(records, options, &error);
    QVERIFY2(error.empty(), error.c_str());
    const SealedRoster r = image.view();
    // Padded to the next multiple of 256 slots.
    QCOMPARE(r.slotCount, (int(records.size()) + kSlotBlock - 1) / kSlotBlock * kSlotBlock);
    QCOMPARE(r.kdf.opslimit, values::kDefaultOpslimit);
    QCOMPARE(r.kdf.memlimitBytes, values::kDefaultMemlimitMib << 20);

    const testsupport::FilledTables filled(r);
    const RosterTables tables = filled.refs();

    for (std::size_t n : {std::size_t(1), records.size() / 2, records.size()}) {
        const RosterRecord &rec = records[n - 1];
        const testsupport::TextAnswer a =
            testsupport::lookupText(r, tables, rec.idCard, rec.ticket);
        QCOMPARE(a.status, LookupStatus::Found);
        QVERIFY(a.slot >= 1 && a.slot <= r.slotCount);
        QCOMPARE(a.name, testsupport::qs(rec.name));
        QCOMPARE(a.score, testsupport::qs(rec.score));
    }
    QCOMPARE(testsupport::lookupText(r, tables, records[0].idCard, records[1].ticket).status,
             LookupStatus::NotFound);
}

void TestSealing::noRosterValueInBuildOutput_data()
{
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("file");
    QTest::newRow("sample, payload") << SQ_SAMPLE_CSV << SQ_SAMPLE_PAYLOAD;
    QTest::newRow("sample, stamped program") << SQ_SAMPLE_CSV << SQ_STAMPED_SAMPLE;
    QTest::newRow("fixture, payload") << SQ_FIXTURE_SMALL_CSV << SQ_FIXTURE_PAYLOAD;
}

void TestSealing::noRosterValueInBuildOutput()
{
    QFETCH(QString, csv);
    QFETCH(QString, file);

    const QByteArray haystack = readAll(file);
    QVERIFY2(haystack.size() > 1000, qPrintable(file));
    const std::vector<RosterRecord> records = recordsOf(csv);
    QVERIFY(!records.empty());
    // A two-character name is four bytes in UTF-16, and half a megabyte of
    // ciphertext holds a given four bytes about once in 8000 tries: with a few
    // hundred such names, one chance hit in 25 builds. A leak would show them
    // all, so short needles are judged by how many are found.
    constexpr qsizetype kShortNeedle = 6;
    QStringList shortHits;
    for (const RosterRecord &record : records) {
        const testsupport::QtRecord r = testsupport::qtRecord(record);
        for (const QString &v : {r.idCard, r.ticket, r.name}) {
            for (const QByteArray &needle : {v.toUtf8(), utf16Bytes(v), v.toLocal8Bit()}) {
                if (!haystack.contains(needle))
                    continue;
                QVERIFY2(needle.size() < kShortNeedle, qPrintable(QString::number(r.line)));
                shortHits << QString::number(r.line);
            }
        }
        // Short scores like "64" stand in any file by chance; five bytes
        // with a decimal point hardly.
        if (r.score.contains(u'.') && r.score.size() >= 5)
            QVERIFY2(!haystack.contains(r.score.toUtf8()), qPrintable(QString::number(r.line)));
        if (r.score == QStringLiteral("缺考"))
            QVERIFY(!haystack.contains(r.score.toUtf8()));
    }
    QVERIFY2(shortHits.size() <= 2, qPrintable(shortHits.join(u' ')));
}

void TestSealing::sealingIsReproducible()
{
    for (const QString &command : kWriting) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto seal = [&](const QString &out, const QString &seed, const QStringList &extra) {
            return rostergen(QStringList{command, QStringLiteral("--in"),
                                         QStringLiteral(SQ_FIXTURE_SMALL_CSV),
                                         QStringLiteral("--out"), dir.filePath(out),
                                         QStringLiteral("--seed"), seed,
                                         QStringLiteral("--test-fixture"),
                                         QStringLiteral("--allow-duplicate-pairs")} +
                             outputArgs(command) + extra)
                .exitCode;
        };
        QCOMPARE(seal(QStringLiteral("a"), QStringLiteral("s1"), {}), 0);
        QCOMPARE(seal(QStringLiteral("b"), QStringLiteral("s1"),
                      {QStringLiteral("--jobs"), QStringLiteral("1")}),
                 0);
        QCOMPARE(seal(QStringLiteral("c"), QStringLiteral("s2"), {}), 0);
        const QByteArray a = readAll(dir.filePath(QStringLiteral("a")));
        QVERIFY(a.startsWith("SQ-PAYLD"));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("b"))), a);
        QVERIFY(readAll(dir.filePath(QStringLiteral("c"))) != a);

        // Sealing the same again leaves the file as it was, so that the
        // build does not compile it again; other bytes replace it.
        const QString aPath = dir.filePath(QStringLiteral("a"));
        const QDateTime before = QDateTime::currentDateTimeUtc().addDays(-1);
        {
            QFile f(aPath);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(before, QFileDevice::FileModificationTime));
        }
        QCOMPARE(seal(QStringLiteral("a"), QStringLiteral("s1"), {}), 0);
        QCOMPARE(QFileInfo(aPath).lastModified().toUTC(), before);
        QCOMPARE(seal(QStringLiteral("a"), QStringLiteral("s2"), {}), 0);
        QCOMPARE(readAll(aPath), readAll(dir.filePath(QStringLiteral("c"))));
    }
}

void TestSealing::weakStrengthRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    for (const QString &command : kWriting) {
        const QByteArray c = command.toLatin1();
        QTest::addRow("%s, opslimit 1", c.constData())
            << command << QStringList{"--opslimit", "1", "--memlimit-mib", "64"} << 1;
        QTest::addRow("%s, 32 MiB", c.constData())
            << command << QStringList{"--opslimit", "3", "--memlimit-mib", "32"} << 1;
        QTest::addRow("%s, no strength at all", c.constData()) << command << QStringList{} << 2;
        QTest::addRow("%s, duplicates outside a fixture", c.constData())
            << command
            << QStringList{"--opslimit", "2", "--memlimit-mib", "64", "--allow-duplicate-pairs"}
            << 2;
    }
}

void TestSealing::weakStrengthRefused()
{
    QFETCH(QString, command);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    const Run r = rostergen(
        QStringList{command, QStringLiteral("--in"), QStringLiteral(SQ_FIXTURE_SMALL_CSV),
                    QStringLiteral("--out"), out, QStringLiteral("--seed"), QStringLiteral("x")} +
        outputArgs(command) + args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(!QFile::exists(out));
}

void TestSealing::badRosterLeavesNoOutput()
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("bad.csv"));
    QByteArray bytes = readAll(QStringLiteral(SQ_FIXTURE_SMALL_CSV));
    bytes.replace("340822199001010018", "340822199001010019"); // wrong check character
    QVERIFY(writeFile(csv, bytes));

    const Run check = rostergen({QStringLiteral("check"), csv});
    QCOMPARE(check.exitCode, 1);
    QVERIFY2(check.err.contains(csv + QStringLiteral(":2:")), qPrintable(check.err));
    QVERIFY(check.err.contains(QStringLiteral("错误")));
    QVERIFY(!check.err.contains(QStringLiteral("340822199001010019")));

    // A stale output from an earlier good run must not survive either.
    for (const QString &command : kWriting) {
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(writeFile(out, "stale"));
        const Run seal =
            rostergen(QStringList{command, QStringLiteral("--in"), csv, QStringLiteral("--out"),
                                  out, QStringLiteral("--seed"), QStringLiteral("x"),
                                  QStringLiteral("--test-fixture"),
                                  QStringLiteral("--allow-duplicate-pairs")} +
                      outputArgs(command));
        QCOMPARE(seal.exitCode, 1);
        QVERIFY(!QFile::exists(out));
    }
}

void TestSealing::longReportSaysWhatIsNotListed()
{
    // An ID column a spreadsheet turned into numbers: one error a row, more
    // rows than the report lists.
    const int rows = kMaxListedFindings + 200;
    QByteArray bytes = "身份证号,准考证号,姓名,成绩\n";
    for (int i = 0; i < rows; ++i)
        bytes += "3.40826E+17,240301" + QByteArray::number(10000 + i) + ",张伟,80\n";
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("numbers.csv"));
    QVERIFY(writeFile(csv, bytes));

    const Run check = rostergen({QStringLiteral("check"), csv});
    QCOMPARE(check.exitCode, 1);
    QCOMPARE(check.err.count(QStringLiteral(": 错误: ")), kMaxListedFindings);
    QVERIFY2(
        check.err.contains(QStringLiteral("以上只列出了前 %1 条；另有 200 个错误、0 个警告没有列出")
                               .arg(kMaxListedFindings)),
        qPrintable(check.err.right(400)));
    QVERIFY(check.err.contains(QStringLiteral("%1 条记录，%2 个错误").arg(rows).arg(rows)));
}

void TestSealing::findingIsPrintedWhole()
{
    // A header shown as it stands may hold a NUL, which once ended the line;
    // in a value the NUL is named instead.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("nul.csv"));
    static const char kCsv[] = "身份证号,准考证号,姓名,成绩,备\000注\n"
                               "340822199001010018,24030100101,张伟,8\0005,x\n";
    QVERIFY(writeFile(csv, QByteArray(kCsv, sizeof kCsv - 1)));
    const Run check = rostergen({QStringLiteral("check"), csv});
    QCOMPARE(check.exitCode, 1);
    QVERIFY2(check.err.contains(QStringLiteral("第 5 列「备") + QChar(0) +
                                QStringLiteral("注」不是需要的列，已忽略\n")),
             qPrintable(check.err));
    QVERIFY2(
        check.err.contains(QStringLiteral("成绩中间第 2 个字符是U+0000（空字符）；这个字符看不见，"
                                          "多半是复制文字时带进来的，请删去\n")),
        qPrintable(check.err));
}

QTEST_GUILESS_MAIN(TestSealing)
#include "TestSealing.moc"
