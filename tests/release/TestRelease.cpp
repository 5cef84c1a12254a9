// The release library under the console and the window: a release stopped
// mid-seal or mid-proof leaves neither the output folder nor a temporary
// one; the sign hook sees the stamped .exe and its refusal fails the
// release; the preview masks IDs; the estimate's arithmetic and the
// progress bar's weights; the settings file gives back what it was given.
#include "roster/intake/Proof.h"
#include "roster/intake/Utf.h"
#include "tools/release/Estimate.h"
#include "tools/release/Preview.h"
#include "tools/release/Release.h"
#include "tools/release/Settings.h"
#include "tools/release/Texts.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace roster;
using namespace roster::release;

namespace {

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// Sets the cancel flag once `stage` has counted `after` items.
class StoppingReporter : public Reporter
{
public:
    StoppingReporter(std::atomic<bool> &cancel, Stage stage, std::size_t after)
        : m_cancel(cancel)
        , m_stage(stage)
        , m_after(after)
    {}
    void said(std::string_view line, Tone tone) override
    {
        if (tone == Tone::Failure)
            failures.emplace_back(line);
    }
    void found(const Finding &, bool) override {}
    void stageStarted(Stage stage) override { stages.push_back(stage); }
    void progressed(Stage stage, std::size_t done, std::size_t total) override
    {
        if (stage == m_stage && done >= m_after) {
            m_cancel = true;
            lastTotal = total;
        }
    }

    std::vector<Stage> stages;
    std::vector<std::string> failures;
    std::size_t lastTotal = 0;

private:
    std::atomic<bool> &m_cancel;
    Stage m_stage;
    std::size_t m_after;
};

Request sampleRequest(const QString &out)
{
    Request r;
    r.input = SQ_SAMPLE_CSV;
    r.programs = SQ_STOCK_DIR;
    r.output = utf8(out);
    r.seed = "library-test";
    r.title = "测试标题";
    r.phone = "0551-1234567";
    r.testFixture = true;
    r.jobs = 2;
    return r;
}

// What a release left beside its output folder: nothing but the folder itself.
QStringList leftovers(const QString &parent)
{
    return QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestRelease : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stopLeavesNothing_data();
    void stopLeavesNothing();
    void signHookSeesTheExe();
    void previewMasksIds();
    void estimateArithmetic();
    void meterWeights();
    void durations_data();
    void durations();
    void settingsRoundTrip();
};

void TestRelease::stopLeavesNothing_data()
{
    QTest::addColumn<int>("stage");
    QTest::newRow("mid-seal") << int(Stage::Sealing);
    QTest::newRow("mid-proof") << int(Stage::Proving);
}

void TestRelease::stopLeavesNothing()
{
    QFETCH(int, stage);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("发布"));
    // An earlier release is there: a stopped one must not leave it to be
    // taken for this one.
    QVERIFY(QDir().mkpath(out));
    std::atomic<bool> cancel{false};
    StoppingReporter reporter(cancel, Stage(stage), 20);
    const Outcome o = makeRelease(sampleRequest(out), reporter, &cancel);
    QCOMPARE(int(o.ending), int(Ending::Stopped));
    QVERIFY(reporter.failures.empty());
    QVERIFY(reporter.lastTotal > 100); // stopped well before the end
    QCOMPARE(int(reporter.stages.back()), stage);
    QVERIFY(o.files.empty());
    QCOMPARE(leftovers(dir.path()), QStringList());
}

void TestRelease::signHookSeesTheExe()
{
    // The sanitizer tree builds no Windows tree beside it.
    if (!QFileInfo::exists(QStringLiteral(SQ_STOCK_DIR "/score-query.exe")))
        QSKIP("no stock score-query.exe in this tree");
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("发布"));
    std::atomic<bool> cancel{false};
    StoppingReporter reporter(cancel, Stage::Writing, 0);
    Request r = sampleRequest(out);
    int calls = 0;
    std::size_t signedBytes = 0;
    bool portableExecutable = true;
    r.sign = [&](std::span<const unsigned char> pe) {
        ++calls;
        signedBytes = pe.size();
        portableExecutable = portableExecutable && pe.size() > 2 && pe[0] == 'M' && pe[1] == 'Z';
        return SignResult{{pe.begin(), pe.end()}, {}, {"签名经过核验"}};
    };
    const Outcome made = makeRelease(r, reporter);
    QCOMPARE(int(made.ending), int(Ending::Made));
    QCOMPARE(calls, 1);
    QVERIFY(portableExecutable);
    const auto exe = std::find_if(made.files.begin(), made.files.end(),
                                  [](const MadeFile &f) { return f.file == "score-query.exe"; });
    QVERIFY(exe != made.files.end());
    QCOMPARE(exe->bytes, signedBytes);
    QCOMPARE(made.signingNotes, std::vector<std::string>{"签名经过核验"});
    QCOMPARE(sumLines(made).size(), made.files.size());

    // A refusal fails the release and removes the earlier one.
    r.sign = [](std::span<const unsigned char>) {
        return SignResult{{}, "证书密码不对", {}};
    };
    const Outcome refused = makeRelease(r, reporter);
    QCOMPARE(int(refused.ending), int(Ending::Failed));
    QCOMPARE(QString::fromStdString(reporter.failures.back()),
             QStringLiteral("无法给 Windows 版程序签名：证书密码不对"));
    QCOMPARE(leftovers(dir.path()), QStringList());
}

void TestRelease::previewMasksIds()
{
    const Preview p = previewFile(SQ_SAMPLE_CSV, {});
    QVERIFY(p.problem.empty());
    QCOMPARE(p.records, std::size_t(1277));
    QCOMPARE(p.errors, 0);
    QCOMPARE(p.rows.size(), kPreviewRows);
    // The sample's first record, as the file has it, its ID masked.
    QCOMPARE(p.rows[0].line, 2);
    QCOMPARE(QString::fromStdString(p.rows[0].idCard).size(), 18);
    QVERIFY(QString::fromStdString(p.rows[0].idCard).contains(QStringLiteral("********")));
    QCOMPARE(QString::fromStdString(columnsText(p)),
             QStringLiteral("身份证号：A 列、准考证号：B 列、姓名：C 列、成绩：D 列"));
    QCOMPARE(QString::fromStdString(countText(p)), QStringLiteral("1277 名考生"));

    const Preview missing = previewFile(utf8(QDir::temp().filePath("没有这个文件.xlsx")), {});
    QVERIFY(!missing.problem.empty());
    QVERIFY(QString::fromStdString(countText(missing)).startsWith(QStringLiteral("无法读取：")));
}

void TestRelease::estimateArithmetic()
{
    // 1000 records: 1000 to seal, 1000 + 2 × 50 lookups to prove, on 4 cores.
    const Estimate e = estimate(0.2, 1000, 4);
    QCOMPARE(e.candidateSeconds, 0.2);
    QCOMPARE(proofLookups(1000), std::size_t(1100));
    QCOMPARE(e.releaseSeconds, 0.2 * 2100 / 4);
    QCOMPARE(estimate(0.2, 1000, 0).releaseSeconds, 0.2 * 2100); // never fewer than one core
    QCOMPARE(QString::fromStdString(estimateText(e)),
             QStringLiteral("考生每次查询约需 0.2 秒；在这台电脑上制作约需 1 分 50 秒"));
    // The strengths offered hold the build's default, labelled so.
    const std::vector<values::Strength> offered = offeredStrengths();
    QVERIFY(std::any_of(offered.begin(), offered.end(), [](const values::Strength &s) {
        return strengthLabel(s) == "1 遍 × 128 MiB（默认）";
    }));
    for (const values::Strength &s : offered)
        QVERIFY2(values::checkStrength(std::to_string(s.opslimit), std::to_string(s.memlimitMib),
                                       values::kOptions)
                     .ok(),
                 strengthLabel(s).c_str());
}

void TestRelease::meterWeights()
{
    const ReleaseMeter m(1000);
    QCOMPARE(m.permille(Stage::Checking, 0, 0), 0);
    // Sealing 1000 and proving 1100 of 2100 counted, with 4% beside them.
    const int sealed = m.permille(Stage::Sealing, 1000, 1000);
    QCOMPARE(sealed, int(std::floor((0.02 * 2100 + 1000) / (2100 * 1.04) * 1000)));
    QVERIFY(m.permille(Stage::Sealing, 500, 1000) < sealed);
    QVERIFY(m.permille(Stage::Proving, 0, 1100) > sealed);
    QCOMPARE(m.permille(Stage::Writing, 0, 0) < 1000, true);
    QCOMPARE(m.permille(Stage::Proving, 5000, 1100), m.permille(Stage::Writing, 0, 0));
    // Half the sealing in 50 s: 50 s more of it, the proof's 1100 at the same
    // rate, and the shares not counted.
    QVERIFY(!m.remainingSeconds(Stage::Sealing, 500, 1000, 0.5)); // too early to tell
    QVERIFY(!m.remainingSeconds(Stage::Checking, 0, 0, 5));
    const double left = *m.remainingSeconds(Stage::Sealing, 500, 1000, 50);
    QCOMPARE(left, 0.1 * (500 + 1100 + 0.02 * 2100));
}

void TestRelease::durations_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("a lookup") << 0.12 << QStringLiteral("0.1 秒");
    QTest::newRow("never 0") << 0.01 << QStringLiteral("0.1 秒");
    QTest::newRow("seconds") << 40.4 << QStringLiteral("40 秒");
    QTest::newRow("a minute") << 60.0 << QStringLiteral("1 分钟");
    QTest::newRow("minutes and tens") << 80.0 << QStringLiteral("1 分 20 秒");
    QTest::newRow("to the minute") << 754.0 << QStringLiteral("13 分钟");
    QTest::newRow("hours") << 3 * 3600.0 + 5 * 60 << QStringLiteral("3 小时 5 分钟");
    QTest::newRow("whole hours") << 7200.0 << QStringLiteral("2 小时");
}

void TestRelease::durations()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(texts::durationText(seconds)), text);
}

void TestRelease::settingsRoundTrip()
{
    Settings s;
    s.file = "C:\\考试\\名单 (终稿)=2.xlsx";
    s.sheet = "成绩=总表";
    s.title = "2024年「笔试」成绩查询 a=b；c";
    s.phone = "0551-1234567-8001";
    s.opslimit = "2";
    s.memlimitMib = "256";
    s.confirmedIds = "340822199001010000;340822199001020000";
    s.output = "D:\\发布\\";
    s.seed = "5f09f60d35f59f3dadd7544f2ab92bd6";
    const std::string text = settingsText(s);
    QVERIFY(text.starts_with("\xEF\xBB\xBF"));
    QVERIFY(text.ends_with("\r\n"));
    QCOMPARE(parseSettings(text), s);

    // Line breaks: refused in a title by the build values, kept as ';' in a list.
    QVERIFY(!values::titleProblem("a\nb").empty());
    QVERIFY(values::titleProblem("a=b").empty());
    Settings broken = s;
    broken.confirmedIds = "340822199001010000\r\n340822199001020000\n";
    QCOMPARE(parseSettings(settingsText(broken)).confirmedIds,
             std::string("340822199001010000;340822199001020000;"));
    QCOMPARE(values::splitIdList(parseSettings(settingsText(broken)).confirmedIds).size(),
             std::size_t(2));
    // LF line ends, unknown keys and lines without '=' are read past.
    QCOMPARE(parseSettings("seed=abc\nnew-key=1\njunk\ntitle=标题\n").title, std::string("标题"));

    QTemporaryDir dir;
    const std::string path = utf8(dir.filePath(QString::fromUtf8(kSettingsFile.data())));
    QVERIFY(!readSettings(path));
    QCOMPARE(writeSettings(path, s), std::string());
    QCOMPARE(readSettings(path).value_or(Settings{}), s);
    QVERIFY(!writeSettings(utf8(dir.filePath("没有的文件夹/设置.txt")), s).empty());
}

QTEST_GUILESS_MAIN(TestRelease)
#include "TestRelease.moc"
