// The build values' rules where they live (roster/values): each value an
// office may give, taken or refused, with the message it gets; what CMake
// makes of them is tests/build-values.sh's part.
#include "roster/values/BuildValues.h"

#include <QRegularExpression>
#include <QTest>

using namespace roster::values;
using namespace Qt::Literals::StringLiterals;

namespace {

// The library's messages are UTF-8 in std::string. Decoding them first lets the tests compare
// characters and use Unicode patterns, not bytes.
QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// A refusal the office can read: Chinese, naming what to correct.
void checkRefusal(const std::string &message, const QString &names)
{
    // QVERIFY2 returns from this helper alone, so after a failure the calling test runs on,
    // already marked as failed. The callers therefore put nothing after this call that relies on
    // its success.
    QVERIFY2(!message.empty(), "refused without a message");
    QVERIFY2(q(message).contains(QRegularExpression(QStringLiteral("\\p{Han}"))), message.c_str());
    QVERIFY2(q(message).contains(names), message.c_str());
}

} // namespace

// The slots come in pairs: QtTest finds phone_data() by its suffix, runs it first to fill a table,
// then runs phone() once per row. QFETCH looks columns up by variable name, so a column and the
// variable it fills must be renamed together. Refusals share one path through checkRefusal(),
// which looks for a phrase in the message and not for the whole text, so wording around the phrase
// may change freely.
class TestBuildValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void phone_data();
    void phone();
    void version_data();
    void version();
    void releaseVersionTagsFromTheTables();
    void strength_data();
    void strength();
    void scoreFormat_data();
    void scoreFormat();
    void titleAndSeed_data();
    void titleAndSeed();
    void splitsIdLists_data();
    void splitsIdLists();
    void confirmedIds_data();
    void confirmedIds();
};

// One column carries both the verdict and the expected text: an accepted number has a non-empty
// form to show, so an empty `shown` can stand for a refusal.
void TestBuildValues::phone_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown"); // empty: refused
    // Near misses of the accepted forms: six or nine digits after the area code where seven or
    // eight are taken, an extension of seven digits or of none, eleven digits that don't start
    // with 1. The long dash is refused although the full-width hyphen is converted further down.
    // The null string at the end is the empty phone.
    const QStringList refused = {u"123"_s,
                                 u"0551-123456"_s,
                                 u"0551 1234567"_s,
                                 u"(0551)1234567"_s,
                                 u"05511234567"_s,
                                 u"0551-123456789"_s,
                                 u"00551-1234567"_s,
                                 u"551-1234567"_s,
                                 u"0551-1234567-"_s,
                                 u"0551-1234567-1234567"_s,
                                 u"0551—1234567"_s,
                                 u"0551-1234567转"_s,
                                 u"23912345678"_s,
                                 u"1391234567"_s,
                                 u"139123456789"_s,
                                 u"0551-1234567 转8001"_s,
                                 u"+86 13912345678"_s,
                                 QString()};
    for (const QString &p : refused)
        QTest::newRow(qPrintable(QStringLiteral("refused ") + p)) << p << QString();
    // Taken as typed, so phone() also expects an empty note. The area codes have three or four
    // digits, each tried with seven and eight digits after them, and the extensions have one and
    // four.
    for (const QString &p :
         {u"0000-0000000"_s, u"0551-1234567"_s, u"010-12345678"_s, u"0551-12345678"_s,
          u"010-1234567"_s, u"13912345678"_s, u"0551-1234567-8001"_s, u"0551-1234567-8"_s})
        QTest::newRow(qPrintable(p)) << p << p;
    // From here on the number is taken but rewritten: 转 becomes a hyphen, and full-width digits
    // and hyphens become ASCII. As `given` and `shown` differ, phone() expects a note quoting
    // both.
    QTest::newRow("extension as 转") << u"0551-1234567转8001"_s << u"0551-1234567-8001"_s;
    QTest::newRow("full-width") << u"０５５１－１２３４５６７"_s << u"0551-1234567"_s;
    QTest::newRow("full-width area code") << u"０１０-１２３４５６７８"_s << u"010-12345678"_s;
    QTest::newRow("full-width mobile") << u"１３９１２３４５６７８"_s << u"13912345678"_s;
    // All three rewritings in one number, so that handling one of them doesn't stop the others.
    QTest::newRow("mixed") << u"0551－1234567转８００１"_s << u"0551-1234567-8001"_s;
}

void TestBuildValues::phone()
{
    QFETCH(QString, given);
    QFETCH(QString, shown);
    const Checked<std::string> p = checkPhone(given.toStdString());
    // The message must quote the number as typed, before any rewriting, so the office can find it
    // in its own settings.
    if (shown.isEmpty()) {
        checkRefusal(p.message,
                     u"SCORE_QUERY_CONTACT_PHONE（咨询电话）「"_s + given + u"」的写法不对"_s);
        return;
    }
    QVERIFY2(p.ok(), p.message.c_str());
    QCOMPARE(q(p.value), shown);
    // Said when the number was rewritten, and only then.
    QCOMPARE(q(p.note), given == shown ? QString()
                                       : u"SCORE_QUERY_CONTACT_PHONE（咨询电话）：「"_s + given +
                                             u"」按「"_s + shown + u"」写入程序。"_s);
}

// The row's version is checked as the office typed it. An accepted one needs no expected text,
// since versionProblem() answers with an empty string.
void TestBuildValues::version_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("ok");
    // Three numbers are required, so two or four parts fail, and so does an empty one. 1.0.70000
    // is over the 65535 that the accepted rows reach, and the twenty-digit part doesn't fit in 64
    // bits, so a parser that wraps round would be caught here. A '+' needs a tag after it, and the
    // tag may hold no space.
    for (const char *v : {"1.0", "v1.0.1", "1.0.1-2", "1.0.70000", "1.0.1+", "1.0.1+a b",
                          "1.0.1~rc1", " 1.0.1", "1.0.1.2", "1..1", "1.0.99999999999999999999"})
        QTest::newRow(v) << QString::fromLatin1(v) << false;
    // Empty is a valid answer: the version is then derived from the program's own, as
    // releaseVersionTagsFromTheTables() shows.
    for (const char *v : {"", "1.0.1", "2.3.4+b2.x", "65535.0.10", "0.0.0+0a"})
        QTest::newRow(*v ? v : "empty") << QString::fromLatin1(v) << true;
}

void TestBuildValues::version()
{
    QFETCH(QString, version);
    QFETCH(bool, ok);
    // The second argument is the version used when the office gives none. The refusal quotes it,
    // to say what leaving the value empty would give.
    const std::string problem = versionProblem(version.toStdString(), "1.0.0");
    if (ok) {
        QVERIFY2(problem.empty(), problem.c_str());
        return;
    }
    checkRefusal(problem, u"SCORE_QUERY_VERSION（版本号）「"_s + version + u"」的写法不对。"_s);
    QVERIFY(q(problem).contains(u"留空时，版本号是 1.0.0+"_s));
}

// With no version given, the result is the default version, a '+' and the first eight hex digits
// of the digest: fa2e13c3 here. A version that was given stays as it is, with or without a tag of
// its own, and the digest leaves no trace in it.
void TestBuildValues::releaseVersionTagsFromTheTables()
{
    const std::string digest = "fa2e13c3ebbb56d00f7ca78b6625efb9069238ea4017ec3ba57ba66c9f697370";
    QCOMPARE(q(releaseVersion("", "1.0.0", digest)), u"1.0.0+fa2e13c3"_s);
    QCOMPARE(q(releaseVersion("1.0.1", "1.0.0", digest)), u"1.0.1"_s);
    QCOMPARE(q(releaseVersion("2.0.0+b2", "1.0.0", digest)), u"2.0.0+b2"_s);
}

// Three rules meet here: a range for the passes, a range for the memory, and a floor for their
// product. 1 × 128 and 2 × 64 both come to 128 and are taken, while 1 × 64 is refused though each
// value is fine alone. 4 × 32 also makes 128 but is refused for its memory, so more passes can't
// make up for too little of it.
void TestBuildValues::strength_data()
{
    QTest::addColumn<QString>("opslimit");
    QTest::addColumn<QString>("memlimit");
    QTest::addColumn<QString>("refusal"); // empty: taken
    const QString ops = u"SCORE_QUERY_KDF_OPSLIMIT（遍数）"_s;
    const QString mem = u"SCORE_QUERY_KDF_MEMLIMIT_MIB（内存）"_s;
    QTest::newRow("default") << u"1"_s << u"128"_s << QString();
    QTest::newRow("two passes over 64 MiB") << u"2"_s << u"64"_s << QString();
    QTest::newRow("largest") << u"100"_s << u"4096"_s << QString();
    QTest::newRow("no pass") << u"0"_s << u"128"_s << ops + u"「0」不对。"_s;
    QTest::newRow("a word") << u"three"_s << u"128"_s << ops + u"「three」不对。"_s;
    QTest::newRow("too many passes") << u"101"_s << u"128"_s << ops + u"「101」不对。"_s;
    QTest::newRow("too little memory") << u"4"_s << u"32"_s << mem + u"「32」不对。"_s;
    QTest::newRow("too much memory") << u"1"_s << u"8192"_s << mem + u"「8192」不对。"_s;
    QTest::newRow("empty") << u"1"_s << QString() << mem + u"「」不对。"_s;
    // Neither value is wrong by itself, so the message names both and gives the product, 1 × 64 =
    // 64.
    QTest::newRow("too little in all") << u"1"_s << u"64"_s << ops + u"× "_s + mem + u"是 64。"_s;
}

void TestBuildValues::strength()
{
    QFETCH(QString, opslimit);
    QFETCH(QString, memlimit);
    QFETCH(QString, refusal);
    // kVariables makes the message use the names of the build variables. The rules are the same
    // for kOptions below, where only the names differ.
    const Checked<Strength> s =
        checkStrength(opslimit.toStdString(), memlimit.toStdString(), kVariables);
    if (refusal.isEmpty()) {
        QVERIFY2(s.ok(), s.message.c_str());
        QCOMPARE(s.value.opslimit, opslimit.toULongLong());
        QCOMPARE(s.value.memlimitMib, memlimit.toULongLong());
        return;
    }
    checkRefusal(s.message, refusal);
    // The tools' command line names its options instead.
    const Checked<Strength> t =
        checkStrength(opslimit.toStdString(), memlimit.toStdString(), kOptions);
    // The expected text for the command line is made from the one for the variables by swapping
    // names. The product's message can't be made that way, because its spacing around the names
    // differs too, so it is written out. QString(refusal) is a copy, as replace() edits in place.
    const QString options =
        refusal.contains(u"×"_s)
            ? u"--opslimit × --memlimit-mib 是 64。"_s
            : QString(refusal)
                  .replace(u"SCORE_QUERY_KDF_OPSLIMIT（遍数）"_s, u"--opslimit"_s)
                  .replace(u"SCORE_QUERY_KDF_MEMLIMIT_MIB（内存）"_s, u"--memlimit-mib"_s);
    checkRefusal(t.message, options);
}

// Refused rows carry -1 because 0 is a valid number of decimals.
void TestBuildValues::scoreFormat_data()
{
    QTest::addColumn<bool>("decimals"); // else the full mark
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1: refused
    for (const char *t : {"0", "2", "3"})
        QTest::newRow(t) << true << QString::fromLatin1(t) << QString::fromLatin1(t).toInt();
    // One past the largest, a word, a negative number, nothing at all, and a leading zero. The
    // last is refused even though 02 would read as 2.
    for (const char *t : {"4", "two", "-1", "", "02"})
        QTest::newRow(t) << true << QString::fromLatin1(t) << -1;
    for (const char *t : {"1", "100", "150", "1000"})
        QTest::newRow(t) << false << QString::fromLatin1(t) << QString::fromLatin1(t).toInt();
    // The full mark runs from 1 to 1000, so 0 and 1001 sit just outside. The twenty-digit number
    // would overflow an int and must be refused, not wrapped into the range.
    for (const char *t : {"0", "1001", "0100", "99999999999999999999", "10.5", ""})
        QTest::newRow(t) << false << QString::fromLatin1(t) << -1;
}

void TestBuildValues::scoreFormat()
{
    QFETCH(bool, decimals);
    QFETCH(QString, text);
    QFETCH(int, value);
    const Checked<int> n = decimals ? checkScoreDecimals(text.toStdString(), kVariables)
                                    : checkScoreMax(text.toStdString(), kVariables);
    // Any value from 0 up means the text is taken; 0 itself occurs only among the decimals.
    if (value >= 0) {
        QVERIFY2(n.ok(), n.message.c_str());
        QCOMPARE(n.value, value);
        return;
    }
    checkRefusal(n.message,
                 decimals
                     ? u"SCORE_QUERY_SCORE_DECIMALS 是 '"_s + text + u"'：应为成绩最多的小数位数"_s
                     : u"SCORE_QUERY_SCORE_MAX 是 '"_s + text + u"'：应为本次考试的满分"_s);
}

void TestBuildValues::titleAndSeed_data()
{
    QTest::addColumn<bool>("title"); // else the seed
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal"); // empty: taken
    // A double quote, a backslash and a line break are refused with the same sentence, so three
    // rows share it.
    const QString quotes = u"SCORE_QUERY_APP_TITLE（标题）中不能有英文双引号"_s;
    QTest::newRow("title") << true << u"霁县 笔试成绩查询"_s << QString();
    QTest::newRow("empty title") << true << QString()
                                 << u"SCORE_QUERY_APP_TITLE（标题）不能为空。"_s;
    QTest::newRow("title with a quote") << true << u"a\"b"_s << quotes;
    QTest::newRow("title with a backslash") << true << u"a\\b"_s << quotes;
    QTest::newRow("title with a line break") << true << u"a\nb"_s << quotes;
    // The seed is stricter than the title: these letters, digits, hyphen, dot and underscore pass,
    // while the space and the Chinese text that a title may hold are refused.
    QTest::newRow("seed") << false << u"office-2024.v1_a"_s << QString();
    QTest::newRow("seed with a space")
        << false << u"a b"_s << u"SCORE_QUERY_BUILD_SEED（种子）「a b」不对。"_s;
    QTest::newRow("seed in Chinese")
        << false << u"种子"_s << u"SCORE_QUERY_BUILD_SEED（种子）「种子」不对。"_s;
}

void TestBuildValues::titleAndSeed()
{
    QFETCH(bool, title);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    const std::string problem =
        title ? titleProblem(text.toStdString()) : seedProblem(text.toStdString(), kVariables);
    if (refusal.isEmpty())
        QVERIFY2(problem.empty(), problem.c_str());
    else
        checkRefusal(problem, refusal);
}

// Half-width and full-width semicolons and commas, spaces of both widths and line breaks all
// separate. A run of them counts as one, and those at either end add no empty entry.
void TestBuildValues::splitsIdLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");

    const QString a = u"340102199203016000"_s;
    const QString b = u"110105199203024000"_s;
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one") << a << QStringList{a};
    QTest::newRow("semicolons") << a + u';' + b + u';' << QStringList{a, b};
    QTest::newRow("commas and spaces") << u' ' + a + u" ,， "_s + b << QStringList{a, b};
    QTest::newRow("lines") << a + u"\r\n\r\n"_s + b + u'\n' << QStringList{a, b};
    // The repeated number comes back twice and in its place: the split neither sorts nor drops
    // duplicates.
    QTest::newRow("full-width semicolon and space")
        << a + u"；"_s + b + u"　"_s + a << QStringList{a, b, a};
    // Splitting doesn't judge or correct: the small x stays small and abc is passed on.
    // confirmedIdProblem() is the one that refuses an entry.
    QTest::newRow("kept as typed")
        << u"34010219920301600x;abc"_s << QStringList{u"34010219920301600x"_s, u"abc"_s};
}

void TestBuildValues::splitsIdLists()
{
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    QStringList got;
    for (const std::string &id : splitIdList(text.toStdString()))
        got << q(id);
    QCOMPARE(got, ids);
}

void TestBuildValues::confirmedIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("refusal"); // empty: taken
    // The shared tail of the message, starting right after the character count that the rows put
    // before it.
    const QString notOne =
        u"个字符）不是末尾为 000 的 18 位身份证号：这里只列出核对过的、末尾为 000 的身份证号"_s;
    QTest::newRow("ends in 000") << u"340828199208151000"_s << QString();
    QTest::newRow("needs no confirming") << u"340828199208151001"_s << u"（18 "_s + notOne;
    QTest::newRow("X") << u"34082819920815100X"_s << u"（18 "_s + notOne;
    QTest::newRow("a letter inside") << u"3408281992a8151000"_s << u"（18 "_s + notOne;
    // Eighteen characters, though 54 bytes in UTF-8: the count in the message is of characters.
    // Full-width digits aren't converted here, unlike in a phone number.
    QTest::newRow("full-width digits")
        << u"３４０８２８１９９２０８１５１０００"_s << u"（18 "_s + notOne;
    // A wrong length gets a message of its own giving the length found, even when the number ends
    // in 000.
    QTest::newRow("one digit too many")
        << u"3408281992081510000"_s << u"有 19 位，应为 18 位身份证号"_s;
    QTest::newRow("one digit too few")
        << u"34082819920815000"_s << u"有 17 位，应为 18 位身份证号"_s;
}

void TestBuildValues::confirmedIds()
{
    QFETCH(QString, id);
    QFETCH(QString, refusal);
    const std::string problem = confirmedIdProblem(id.toStdString());
    if (refusal.isEmpty()) {
        QVERIFY2(problem.empty(), problem.c_str());
        return;
    }
    checkRefusal(problem, refusal);
    // Build logs travel: the number itself is never said.
    QVERIFY2(!q(problem).contains(QRegularExpression(u"[0-9０-９]{6,}"_s)), problem.c_str());
}

QTEST_GUILESS_MAIN(TestBuildValues)
#include "TestBuildValues.moc"
