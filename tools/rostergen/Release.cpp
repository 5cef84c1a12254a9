/*
 * Runs rostergen's release and verify commands: each parses its arguments and returns an exit
 * status, or -1 for bad usage, which main answers with the usage text. A release is gathered into
 * a Request and handed to release::makeRelease, which speaks through ConsoleReporter while it
 * works. A verification takes the payload out of a stamped program, prints its build values and
 * digest, and with a roster given checks that file and proves its records against the payload.
 * Both share the parsing of --jobs and the intake options.
 */
#include "tools/rostergen/Release.h"

#include "image/StockPrograms.h"
#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"
#include "roster/core/RosterDigest.h"
#include "roster/intake/Format.h"
#include "roster/intake/Proof.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/Utf.h"
#include "tools/common/ProgressLine.h"
#include "tools/common/ToolArgs.h"
#include "tools/release/Release.h"
#include "tools/release/Texts.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace roster::tools {

namespace {

using Bytes = std::vector<unsigned char>;
using View = std::span<const unsigned char>;

using image::StockProgram;

// Prints "rostergen: …" on standard error; gives 1 for `return fail(…)`.
int fail(std::string_view text)
{
    printLine("rostergen: " + std::string(text));
    return 1;
}

void say(std::string_view text)
{
    printLine(text, Stream::Out);
}

// The span points into the same memory as the argument, so the bytes have to outlive it and
// whatever is read through it.
View view(std::string_view bytes)
{
    return {reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()};
}

// The release told on the console: the report on standard output, what
// went wrong on standard error, the findings as "FILE:LINE: 错误: …", and a
// progress line through the sealing and the proof, closed before the next
// line is said.
class ConsoleReporter : public release::Reporter
{
public:
    explicit ConsoleReporter(std::string file)
        : m_file(std::move(file))
    {}

    void said(std::string_view line, release::Tone tone) override
    {
        closeProgress();
        switch (tone) {
        case release::Tone::Report:
            // Flushed at each line, so that a log that takes both streams
            // holds the lines in the order they were said.
            printLine(line, Stream::Out);
            break;
        case release::Tone::Failure:
            // Called for its prefix and stream; the returned 1 is dropped, since releaseCommand
            // takes the exit status from the outcome.
            fail(line);
            break;
        case release::Tone::FileLine:
        case release::Tone::FileSummary:
            printLine(line);
            break;
        }
    }
    void found(const Finding &finding, bool spreadsheet) override
    {
        closeProgress();
        printLine(formatFinding(m_file, finding, spreadsheet));
    }
    void stageStarted(release::Stage stage) override
    {
        // Closed first because the assignment below builds the new line before it destroys the old
        // one, and two would be open at once. A stage without a count thus leaves m_progress null,
        // and progressed() does nothing.
        closeProgress();
        if (stage == release::Stage::Sealing || stage == release::Stage::Proving)
            m_progress = std::make_unique<ProgressLine>(std::string(release::stageName(stage)));
    }
    void progressed(release::Stage, std::size_t done, std::size_t total) override
    {
        // Only a counted stage has a line, and only the job's thread replaces it.
        if (ProgressLine *line = m_progress.get())
            line->update(done, total);
    }
    // Destroying the ProgressLine is what ends it; with none open this does nothing, so it can be
    // called before any output.
    void closeProgress() { m_progress.reset(); }

private:
    std::string m_file;
    // Null except while a sealing or proving stage has its line open.
    std::unique_ptr<ProgressLine> m_progress;
};

Names releaseFlags()
{
    return intakeFlags() + Names{"--test-fixture"};
}

Names releaseValues()
{
    return intakeValues() + Names{"--in",           "--programs", "--out",         "--seed",
                                  "--title",        "--phone",    "--version",     "--opslimit",
                                  "--memlimit-mib", "--jobs",     "--version-file"};
}

// Gives 0 when --jobs is absent and nullopt when it is no number or outside 1 to 1024. Callers
// test the optional and not the number, so the 0 passes as valid.
std::optional<int> jobsOption(const Args &a)
{
    if (!a.has("--jobs"))
        return 0;
    const auto n = a.number("--jobs");
    // The range is tested before the cast, so a number too big for int is refused instead of being
    // cut down.
    if (!n || *n < 1 || *n > 1024)
        return std::nullopt;
    return int(*n);
}

// The roster's records, checked; nullopt after the findings.
std::optional<IntakeResult> readRoster(const std::string &file, const IntakeOptions &options)
{
    const auto bytes = readInput(file);
    if (!bytes)
        return std::nullopt;
    IntakeOptions named = options;
    named.fileName = file;
    IntakeResult result = checkRoster(*bytes, named);
    // An unreadable file and a roster with errors both end as nullopt, so the caller can't tell
    // them apart.
    if (!reportIntake(file, result))
        return std::nullopt;
    return result;
}

// Proves the records against a payload read back, with a progress line; true if proven.
bool prove(const std::string &file, const IntakeResult &intake, const Payload &payload, int jobs)
{
    ProofResult result;
    {
        // The inner block destroys the progress line before the report is printed; without it the
        // two would mix on the console.
        ProgressLine progress("核对");
        result = proveRoster(payload.roster, intake.records, jobs, progress.callback());
    }
    for (const std::string &line : proofReport(file, intake.records, result))
        printLine(line, result.failures.empty() ? Stream::Out : Stream::Err);
    return result.failures.empty();
}

} // namespace

// Ends with a line break because usage() in main.cpp appends its list of options directly to this
// text.
std::string releaseUsage()
{
    return "  rostergen release --in FILE.csv --programs DIR --out DIR --seed SEED\n"
           "                    --title 标题 --phone 电话 [--version V]\n"
           "                    (--opslimit N --memlimit-mib N | --test-fixture)\n"
           "                    [选项] [--jobs N] [--version-file FILE]\n"
           "  rostergen verify --program 程序 [--in FILE.csv [选项]] [--jobs N]\n";
}

// Returns 0 once the release is made, 1 if it was not, -1 for bad usage, or the status
// intakeOptions set when it refused the options.
int releaseCommand(const std::vector<std::string> &list)
{
    const Args a(list, releaseFlags(), releaseValues());
    release::Request request;
    request.input = a.value("--in");
    request.programs = a.value("--programs");
    request.output = a.value("--out");
    request.versionFile = a.value("--version-file");
    request.testFixture = a.flag("--test-fixture");
    const bool strengthGiven = a.has("--opslimit") && a.has("--memlimit-mib");
    const auto jobs = jobsOption(a);
    // The fixture and the strength exclude each other and one of them is required, so equal values
    // are refused: both given is true == true, neither is false == false, and --opslimit alone
    // also counts as no strength. Seed, title and phone need only be present here; an empty one is
    // passed on in the request.
    if (!a.bad.empty() || !a.positional.empty() || request.input.empty() ||
        request.programs.empty() || request.output.empty() || !a.has("--seed") ||
        !a.has("--title") || !a.has("--phone") || request.testFixture == strengthGiven || !jobs)
        return -1;
    int failed = 0;
    auto intakeOpts = intakeOptions(a, "rostergen", &failed);
    if (!intakeOpts)
        return failed;
    request.intake = std::move(*intakeOpts);
    request.seed = a.value("--seed");
    request.title = a.value("--title");
    request.phone = a.value("--phone");
    request.version = a.value("--version");
    request.opslimit = a.value("--opslimit");
    request.memlimitMib = a.value("--memlimit-mib");
    request.jobs = *jobs;

    ConsoleReporter reporter(request.input);
    const release::Outcome outcome = release::makeRelease(request, reporter);
    // The report below is printed directly and not through the reporter, so a line still open from
    // the last stage has to be closed here.
    reporter.closeProgress();
    if (outcome.ending != release::Ending::Made)
        return 1;
    for (const std::string &line : release::madeReport(outcome))
        say(line);
    if (outcome.testFixture)
        say(release::testOnlyNote());
    return 0;
}

// Works from the program alone up to the digest; the roster file is read only after the payload
// has proved intact. The exit statuses are those of releaseCommand.
int verifyCommand(const std::vector<std::string> &list)
{
    const Args a(list, intakeFlags() + Names{"--allow-duplicate-pairs"},
                 intakeValues() + Names{"--program", "--in", "--jobs"});
    const std::string program = a.value("--program");
    const std::string in = a.value("--in");
    const auto jobs = jobsOption(a);
    if (!a.bad.empty() || !a.positional.empty() || program.empty() || !jobs)
        return -1;
    int failed = 0;
    auto intakeOpts = intakeOptions(a, "rostergen", &failed);
    if (!intakeOpts)
        return failed;
    // Has to come before the digest and the proof, which rely on the crypto library being
    // initialised.
    if (!initCrypto())
        return fail("无法初始化 libsodium");
    const auto bytes = readInput(program);
    if (!bytes)
        return 1;
    // Recognised from the bytes alone, so a renamed program is still accepted. The bytes stay
    // alive to the end of the function, as the views into them need.
    const StockProgram *kind = image::stockProgramOf(view(*bytes));
    if (!kind)
        return fail(fill("「%1」不是本查询程序（Linux 版、Windows 版或网页版）", {program}));
    const std::optional<Bytes> back = kind->stampedPayload(view(*bytes));
    Payload payload;
    // A program with no stamped payload is treated as Missing, so one test and one message cover
    // it together with the states readPayload finds.
    const PayloadStatus status = back ? readPayload(*back, payload) : PayloadStatus::Missing;
    if (status != PayloadStatus::Ok)
        return fail(fill("「%1」（%2）：%3",
                         {program, kind->what, release::texts::payloadStatusText(status)}));
    say(fill("%1：%2，版本号 %3，标题「%4」，咨询电话 %5，%6 个位置",
             {program, kind->what, utf::toUtf8(payload.releaseVersion),
              utf::toUtf8(payload.appTitle), utf::toUtf8(payload.contactPhone),
              std::to_string(payload.roster.slotCount)}));
    // The same function gives the digest that rosterverify --tables-digest prints, so the two can
    // be compared as text.
    say(fill("封存数据的摘要：%1", {rosterDigestHex(payload.roster)}));
    // Without a roster the intact payload is all there is to check, and that counts as success.
    if (in.empty())
        return 0;
    // Concerns the check of the roster file, so it has no effect on a run without --in. It must be
    // set before readRoster, which copies the options.
    intakeOpts->allowDuplicatePairs = a.flag("--allow-duplicate-pairs");
    const std::optional<IntakeResult> intake = readRoster(in, *intakeOpts);
    if (!intake) {
        printLine(fill("%1: 错误: 名单检查未通过，无法核对；请先运行 rostergen check %1", {in}));
        return 1;
    }
    // The proof's result decides the exit status: a single failing record makes it 1.
    return prove(in, *intake, payload, *jobs) ? 0 : 1;
}

} // namespace roster::tools
