// Inputs the intake fuzzer (fuzz/) found wrong, kept as plain tests so the
// ordinary build checks them without clang.
#include "roster/intake/Masking.h"
#include "roster/intake/RosterIntake.h"
#include "tests/support/IntakeQt.h"

#include <QTest>

using namespace roster;
using namespace testsupport;

class TestIntakeRegressions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void masksEveryCharacter_data();
    void masksEveryCharacter();
    void keepsByteOrderMarkInHeaderMessage();
    void longZeroDecimalsAreCounted();
};

void TestIntakeRegressions::masksEveryCharacter_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("masked");

    const QString digits = QStringLiteral("34010219900307123");
    // QString::fromUcs4 took a kept U+FEFF for a byte order mark and dropped
    // it, so the mask came out a character short.
    QTest::newRow("feff kept, short")
        << QStringLiteral("1\uFEFF2345") << QStringLiteral("1\uFEFF***5");
    QTest::newRow("feff kept, full length")
        << QStringLiteral("\uFEFF") + digits << QStringLiteral("\uFEFF34010********7123");
    // An unpaired low surrogate was not counted, so it fell outside the
    // masked middle and was shown.
    QTest::newRow("lone low surrogate") << QString(QChar(char16_t(0xDC00))) << QStringLiteral("*");
    QTest::newRow("lone low surrogate, full length")
        << QString(QChar(char16_t(0xDC00))) + digits
        << QString(QChar(char16_t(0xDC00))) + QStringLiteral("34010********7123");
}

void TestIntakeRegressions::masksEveryCharacter()
{
    QFETCH(QString, value);
    QFETCH(QString, masked);
    QCOMPARE(qs(maskIdCard(u16(value))), masked);
}

void TestIntakeRegressions::keepsByteOrderMarkInHeaderMessage()
{
    // A number-like extra header is masked like an ID-card number; the
    // invisible U+FEFF inside it must survive into the message.
    const QByteArray csv = "身份证号,准考证号,姓名,成绩,1\xEF\xBB\xBF"
                           "2345\n"
                           "340102199003071232,20240100101,张伟,85.5,x\n";
    const QtIntake result = intake(csv);
    QCOMPARE(result.errorCount(), 0);
    QCOMPARE(result.findings.size(), size_t(1));
    const QtFinding &f = result.findings[0];
    QCOMPARE(f.severity, Severity::Warning);
    QCOMPARE(f.line, 1);
    QCOMPARE(f.column, 17);
    QVERIFY2(f.message.contains(QStringLiteral("第 5 列「1\uFEFF***5」不是需要的列")),
             qPrintable(f.message));
}

void TestIntakeRegressions::longZeroDecimalsAreCounted()
{
    // Twenty zeros after the point were printed whole, and eighteen of them
    // read like another record's ID-card number ("000000000000000000").
    const QByteArray csv = "身份证号,准考证号,姓名,成绩\n"
                           "110105198811220453.00000000000000000000,20240100102,张伟,85.5\n"
                           "340102199003071232.0,20240100101,李娜,0\n";
    const QtIntake result = intake(csv);
    QCOMPARE(result.findings.size(), size_t(2));
    const QString longTail = result.findings[0].message;
    QVERIFY2(longTail.contains(QStringLiteral("「.0…（小数点后 20 个 0）」")),
             qPrintable(longTail));
    QVERIFY(!longTail.contains(QStringLiteral("0000")));
    QVERIFY2(result.findings[1].message.contains(QStringLiteral("末尾多了「.0」")),
             qPrintable(result.findings[1].message));
}

QTEST_APPLESS_MAIN(TestIntakeRegressions)
#include "TestIntakeRegressions.moc"
