// A roster with an ID-card number ending in 000 that the office confirmed,
// and scores out of 150 with three decimals, sealed into a payload by the
// build: the record is found, and rostergen refuses the same file without
// the values or with a wrong confirmation, never printing a number in full.
#include "roster/core/ScoreLookup.h"
#include "tests/support/PayloadFile.h"
#include "tests/support/Tables.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace roster;

namespace {

// The confirmed number, the second record of the fixture's roster. The file of confirmations must
// hold exactly this and nothing else, which confirmationsStayOffCommandLines() checks.
const QString kConfirmed = QStringLiteral("340828199208151000");

// A file that can't be opened reads as empty. An empty result holds no number either, so the
// payload is checked for content before it is searched.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The fixture is tested from three sides: found() looks records up in the payload the build
// sealed, rostergenAnswers() runs the program afresh on the same roster with good and bad values,
// and confirmationsStayOffCommandLines() searches the build tree and the payload for the number
// itself.
class TestConfirmedRoster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void found_data();
    void found();
    void rostergenAnswers_data();
    void rostergenAnswers();
    void confirmationsStayOffCommandLines();

private:
    // m_roster refers into what m_file owns. Members are initialised in the order they are
    // declared, so m_file has to stay first.
    const std::unique_ptr<const testsupport::PayloadFile> m_file =
        testsupport::readPayloadFile(QStringLiteral(SQ_FIXTURE_CONFIRMED_PAYLOAD));
    const SealedRoster &m_roster = m_file->payload.roster;
};

void TestConfirmedRoster::found_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("score");

    // The statuses are stored as int, and found() casts the answer the same way before comparing.
    const int found = int(LookupStatus::Found);
    const int notFound = int(LookupStatus::NotFound);
    // This score is over the default full mark of 100 and the next has more than the default two
    // decimals, so both records depend on the values the build was given. 150 then equals the full
    // mark and must still be accepted.
    QTest::newRow("above 100") << "340822199102140030"
                               << "24030200101" << found << "周文"
                               << "128.5";
    QTest::newRow("confirmed 000, three decimals") << kConfirmed << "24030200102" << found << "吴敏"
                                                   << "99.125";
    QTest::newRow("full mark of 150") << "340827199309180058"
                                      << "24030200104" << found << "孙丽"
                                      << "150";
    // The number and the ticket are both in the roster, but in different records. Only a pair from
    // one record is an answer.
    QTest::newRow("confirmed number, other ticket")
        << kConfirmed << "24030200101" << notFound << QString() << QString();
    // What the number would have been had a spreadsheet not rounded it.
    QTest::newRow("neighbour of the confirmed number")
        << "340828199208151018"
        << "24030200102" << notFound << QString() << QString();
}

void TestConfirmedRoster::found()
{
    QFETCH(QString, id);
    QFETCH(QString, ticket);
    QFETCH(int, status);
    QFETCH(QString, name);
    QFETCH(QString, score);

    // Checked before the lookup, so that a payload that didn't open is reported as that and not as
    // a candidate who wasn't found.
    QCOMPARE(m_file->status, PayloadStatus::Ok);
    const testsupport::FilledTables t(m_roster);
    const testsupport::TextAnswer a = testsupport::lookupText(m_roster, t.refs(), id, ticket);
    QCOMPARE(int(a.status), status);
    QCOMPARE(a.name, name);
    QCOMPARE(a.score, score);
}

// The exit codes expected are 0 for success, 1 when the roster or its confirmations are refused,
// and 2 when an option's value is out of range.
void TestConfirmedRoster::rostergenAnswers_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("phrase");

    const QStringList values{QStringLiteral("--score-max"), QStringLiteral("150"),
                             QStringLiteral("--score-decimals"), QStringLiteral("3")};
    const QString confirmFile = QStringLiteral(SQ_FIXTURE_CONFIRMED_IDS);
    QTest::newRow("as the build passes it")
        << values + QStringList{QStringLiteral("--confirm-file"), confirmFile} << 0
        << QStringLiteral("4 条记录，0 个错误，0 个警告");
    QTest::newRow("confirmed on the command line")
        << values + QStringList{QStringLiteral("--confirm-id"), kConfirmed} << 0
        << QStringLiteral("0 个错误");
    // The separators around the number, full-width before and ASCII after, must not count as
    // confirmations of their own.
    QTest::newRow("confirmed among others")
        << values +
               QStringList{QStringLiteral("--confirm-id"), QStringLiteral("；") + kConfirmed + u';'}
        << 0 << QStringLiteral("0 个错误");
    QTest::newRow("relaxed, unconfirmed")
        << values + QStringList{QStringLiteral("--no-strict")} << 1
        << QStringLiteral(":3:1: 错误: 身份证号「340828********1000」末尾是 000");
    // A well-formed number that no record has. Masked to its first six and last four digits it
    // looks just like the confirmed one, so the message also gives its place in the list.
    QTest::newRow("mistyped confirmation")
        << values +
               QStringList{QStringLiteral("--confirm-id"), QStringLiteral("340828199208161000")}
        << 1 << QStringLiteral("中的第 1 个「340828********1000」不在名单中");
    // The file and the option add up to one list: the file's number comes first, so the needless
    // one is the second.
    QTest::newRow("needless confirmation")
        << values + QStringList{QStringLiteral("--confirm-file"), confirmFile,
                                QStringLiteral("--confirm-id"),
                                QStringLiteral("340822199102140030")}
        << 1
        << QStringLiteral(
               "中的第 2 个「340822********0030」（18 个字符）不是末尾为 000 的 18 位身份证号");
    QTest::newRow("full mark left at 100")
        << QStringList{QStringLiteral("--score-decimals"), QStringLiteral("3"),
                       QStringLiteral("--confirm-file"), confirmFile}
        << 1 << QStringLiteral(":2:35: 错误: 成绩「128.5」超过了满分 100");
    QTest::newRow("decimals left at 2")
        << QStringList{QStringLiteral("--score-max"), QStringLiteral("150"),
                       QStringLiteral("--confirm-file"), confirmFile}
        << 1 << QStringLiteral(":3:35: 错误: 成绩「99.125」的小数超过 2 位");
    // No confirmation is given here either, yet the code is 2 and not 1: the bad option decides
    // the result, not the roster.
    QTest::newRow("decimals out of range")
        << QStringList{QStringLiteral("--score-decimals"), QStringLiteral("4")} << 2
        << QStringLiteral(
               "rostergen: --score-decimals 是 '4'：应为成绩最多的小数位数，0 到 3 的整数");
    QTest::newRow("full mark out of range")
        << QStringList{QStringLiteral("--score-max"), QStringLiteral("0")} << 2
        << QStringLiteral("rostergen: --score-max 是 '0'：应为本次考试的满分，1 到 1000 的整数");
    QTest::newRow("confirmation file missing")
        << values +
               QStringList{QStringLiteral("--confirm-file"), QStringLiteral("/nonexistent/ids")}
        << 1 << QStringLiteral("无法读取确认的身份证号");
}

void TestConfirmedRoster::rostergenAnswers()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, phrase);

    // The three commands must judge the roster alike, so each row expects the same exit code and
    // phrase from all of them.
    for (const QString &command :
         {QStringLiteral("check"), QStringLiteral("payload"), QStringLiteral("release")}) {
        // A new folder for each command, so the output of one can't be taken for that of the next.
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        QStringList all{command};
        // check takes the roster as a plain argument and writes nothing. The other two need an
        // input, an output and a seed, and below also a title and a phone.
        if (command == QStringLiteral("check"))
            all << args << QStringLiteral(SQ_FIXTURE_CONFIRMED_CSV);
        else
            all << QStringLiteral("--in") << QStringLiteral(SQ_FIXTURE_CONFIRMED_CSV)
                << QStringLiteral("--out") << out << QStringLiteral("--seed") << QStringLiteral("s")
                << QStringLiteral("--test-fixture") << args;
        if (command != QStringLiteral("check"))
            all << QStringLiteral("--title") << QStringLiteral("标题") << QStringLiteral("--phone")
                << QStringLiteral("0551-1234567");
        // The stock programs there are; out is then the release's folder.
        if (command == QStringLiteral("release"))
            all << QStringLiteral("--programs") << QStringLiteral(SQ_STOCK_DIR);
        QProcess p;
        p.start(QStringLiteral(SQ_ROSTERGEN), all);
        // Also false when the program couldn't be started, so the exit code below belongs to a run
        // that ended.
        QVERIFY(p.waitForFinished(60000));
        // The summary of a successful run is expected on standard error too, so one search serves
        // both outcomes.
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(err.contains(phrase), qPrintable(err));
        // A refused run must leave no output behind, and check leaves none even when it succeeds.
        QCOMPARE(QFile::exists(out), command != QStringLiteral("check") && exitCode == 0);
        // Only a number the office typed wrong could be printed whole, and
        // not even that one.
        for (const QString &id : {kConfirmed, QStringLiteral("340828199208161000"),
                                  QStringLiteral("340822199102140030")})
            QVERIFY2(!err.contains(id), qPrintable(err));
    }
}

void TestConfirmedRoster::confirmationsStayOffCommandLines()
{
    // The build hands the confirmation over in a file of its own...
    QCOMPARE(readAll(QStringLiteral(SQ_FIXTURE_CONFIRMED_IDS)).trimmed(), kConfirmed.toLatin1());
    // ...so no command that a failing build prints holds the number, and the
    // sealed tables hold it in no form either.
    QStringList scanned;
    // The files that Ninja and Make read hold the commands of the build, and these names cover
    // both generators.
    QDirIterator it(
        QStringLiteral(SQ_BINARY_DIR),
        {QStringLiteral("*.ninja"), QStringLiteral("*.make"), QStringLiteral("Makefile")},
        QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        scanned << path;
        QVERIFY2(!readAll(path).contains(kConfirmed.toLatin1()), qPrintable(path));
    }
    // Without this the test would pass when no build file was found and nothing had been searched.
    QVERIFY(!scanned.isEmpty());
    const QByteArray sealed = readAll(QStringLiteral(SQ_FIXTURE_CONFIRMED_PAYLOAD));
    QVERIFY(!sealed.isEmpty());
    QVERIFY(!sealed.contains(kConfirmed.toLatin1()));
    // The same digits as UTF-16 units, two bytes each and 36 in all. The search above, for one
    // byte per digit, would miss them.
    QVERIFY(!sealed.contains(
        QByteArray(reinterpret_cast<const char *>(kConfirmed.utf16()), kConfirmed.size() * 2)));
}

QTEST_GUILESS_MAIN(TestConfirmedRoster)
#include "TestConfirmedRoster.moc"
