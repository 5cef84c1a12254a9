/*
 * Makes a release from a Request, from the removal of the earlier one to the rename that puts the
 * new folder in place. Job::run does the work in a fixed order: check the build values, load the
 * stock programs, check and seal the roster, stamp and read back, prove, write. Programs, payload
 * and stamped copies stay in memory until the proof has passed, so a failure or stop before that
 * writes no release files. Every exit returns the one Outcome that Job carries, with its ending
 * set by fail, stopped or the last lines of run. The remaining functions word the results and
 * clear an output folder.
 */
#include "tools/release/Release.h"

#include "image/StockPrograms.h"
#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"
#include "roster/core/RosterDigest.h"
#include "roster/intake/Format.h"
#include "roster/intake/PayloadWriter.h"
#include "roster/intake/Proof.h"
#include "roster/intake/Sealer.h"
#include "roster/intake/Utf.h"
#include "tools/common/Files.h"
#include "tools/common/ToolArgs.h"
#include "tools/release/Texts.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

namespace roster::release {

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;
using View = std::span<const unsigned char>;

using image::kStockPrograms;
using image::StockProgram;
using tools::pathOf;

constexpr std::string_view kSums = "SHA256SUMS";

// A view borrows the bytes without copying, so the string behind it must outlive its use.
View view(std::string_view bytes)
{
    return {reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()};
}

std::string hex(View bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : bytes) {
        // High half first, then low: the byte 0xAF becomes "af".
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

std::string sha256Hex(View bytes)
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
    return hex(digest);
}

std::string utf8Of(const fs::path &p)
{
    // u8string gives UTF-8 whatever the platform's own path encoding, but as char8_t; the copy
    // turns it into the std::string used for texts here.
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

// Names in a folder as a person reads a list of them: letters' case aside.
bool listedBefore(const std::string &a, const std::string &b)
{
    // Only A to Z are folded; the bytes of Chinese names pass through unchanged.
    const auto lower = [](std::string s) {
        for (char &c : s)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return s;
    };
    const std::string la = lower(a);
    const std::string lb = lower(b);
    // Names equal but for case fall back to their raw bytes, so "A" comes before "a" and std::sort
    // gets a consistent order even then.
    return la != lb ? utf::fromUtf8(la) < utf::fromUtf8(lb) : a < b;
}

// A folder beside the release, removed again unless kept.
class TemporaryFolder
{
public:
    // Tries up to 100 random names. On failure the path stays empty, valid() is false and `error`
    // holds the last reason, which run puts in its message.
    TemporaryFolder(const fs::path &parent, const std::string &prefix, std::error_code &error)
    {
        static constexpr char kLetters[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = prefix;
            // The array's size counts the closing NUL, hence the minus one: the index runs from 0
            // to 61 and never picks the terminator.
            for (int i = 0; i < 6; ++i)
                name += kLetters[randombytes_uniform(sizeof kLetters - 1)];
            const fs::path candidate = parent / pathOf(name);
            error.clear();
            if (tools::makePrivateFolder(candidate, error)) {
                m_path = candidate;
                return;
            }
            // Only a name already taken is worth another try; any other error would meet the next
            // name as well.
            if (error != std::errc::file_exists)
                return;
        }
    }
    // Runs on every way out of run, so a failed write or rename takes its half-filled folder
    // along. Errors are dropped, since a destructor has nobody to report them to.
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!m_path.empty() && !m_kept)
            fs::remove_all(m_path, ignored);
    }
    // A copy would have two destructors removing the same folder.
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    bool valid() const { return !m_path.empty(); }
    const fs::path &path() const { return m_path; }
    std::string filePath(std::string_view name) const { return utf8Of(m_path / pathOf(name)); }
    void keep() { m_kept = true; }

private:
    fs::path m_path;
    bool m_kept = false;
};

// A stamped file found and read back.
struct Made
{
    // Points into kStockPrograms, so comparing it with an element's address tells which program
    // this is.
    const StockProgram *kind = nullptr;
    Bytes stamped;
    Bytes readBack;
};

// One release under way: the request, where it reports, and what it made.
class Job
{
public:
    // The request and reporter are held by reference and must outlive the job, as they do in
    // makeRelease, where the Job lasts for one expression.
    Job(const Request &request, Reporter &reporter, const std::atomic<bool> *cancel)
        : m_request(request)
        , m_reporter(reporter)
        , m_cancel(cancel)
    {
        m_outcome.folder = tools::cleanPath(request.output);
        m_outcome.testFixture = request.testFixture;
    }

    Outcome run();

private:
    void say(std::string_view line) { m_reporter.said(line, Tone::Report); }
    // Ends the release, saying why unless that was said already.
    Outcome fail(std::string_view why)
    {
        if (!why.empty())
            m_reporter.said(why, Tone::Failure);
        m_outcome.ending = Ending::Failed;
        return m_outcome;
    }
    Outcome stopped()
    {
        m_outcome.ending = Ending::Stopped;
        return m_outcome;
    }
    // Without a cancel flag the job cannot be stopped.
    bool cancelled() const { return m_cancel && *m_cancel; }
    Progress progressOf(Stage stage)
    {
        // Captures this job by pointer, so the function handed out may be called only while the
        // job exists; run hands it to the sealing and the proof.
        return [this, stage](std::size_t done, std::size_t total) {
            m_reporter.progressed(stage, done, total);
        };
    }
    std::optional<std::string> readFile(const std::string &path);
    bool writeFile(const std::string &path, View bytes, bool executable);

    const Request &m_request;
    Reporter &m_reporter;
    const std::atomic<bool> *m_cancel;
    Outcome m_outcome;
};

// A failure is reported here with the file's name, so callers end with fail({}) to avoid saying it
// twice.
std::optional<std::string> Job::readFile(const std::string &path)
{
    std::string problem;
    std::optional<std::string> bytes = tools::readInputFile(path, &problem);
    if (!bytes)
        m_reporter.said(fill("%1: 错误: %2", {path, problem}), Tone::FileLine);
    return bytes;
}

// On failure this has already called fail, so callers return m_outcome as it stands. Permissions
// are set after the write, on the finished file.
bool Job::writeFile(const std::string &path, View bytes, bool executable)
{
    std::string error;
    if (!tools::writeFileAtomically(
            path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()),
            &error)) {
        fail(fill("无法写入文件「%1」：%2", {path, error}));
        return false;
    }
    tools::setReleasePermissions(pathOf(path), executable, false);
    return true;
}

Outcome Job::run()
{
    const Request &r = m_request;
    const std::string &out = r.output;

    // Nothing of an earlier release survives this one, whatever happens below.
    std::error_code ec;
    if (!r.versionFile.empty() && fs::exists(pathOf(r.versionFile), ec) &&
        !fs::remove(pathOf(r.versionFile), ec))
        return fail(fill("无法删除以前的「%1」", {r.versionFile}));
    // This comes before the request's values are checked, so a release refused for a bad title has
    // already removed the earlier one.
    if (const std::string why = removeEarlierRelease(out); !why.empty())
        return fail(why);

    // The build values, every wrong one named at once, as the configure step does.
    std::vector<std::string> problems;
    const auto note = [&problems](const std::string &message) {
        if (!message.empty())
            problems.push_back(message);
    };
    note(values::versionProblem(r.version, projectVersion()));
    note(values::titleProblem(r.title));
    const values::Checked<std::string> phone = values::checkPhone(r.phone);
    note(phone.message);
    note(values::seedProblem(r.seed, values::kOptions));
    values::Checked<values::Strength> strength;
    // A test release takes its strength from the fixture options below, so the strength fields are
    // not looked at.
    if (!r.testFixture) {
        strength = values::checkStrength(r.opslimit, r.memlimitMib, values::kOptions);
        note(strength.message);
    }
    if (!problems.empty()) {
        // With three problems the first two are said here and the third by fail, which says
        // exactly one line and sets the ending.
        for (std::size_t i = 0; i + 1 < problems.size(); ++i)
            m_reporter.said(problems[i], Tone::Failure);
        return fail(problems.back());
    }
    if (!phone.note.empty())
        say(phone.note);
    if (r.testFixture)
        say(testOnlyNote());
    // libsodium has to be initialised before the key derivations, the hashing and the random
    // folder names further down.
    if (!initCrypto())
        return fail("无法初始化 libsodium");

    // The stock programs: each one there must be ours.
    std::vector<std::pair<const StockProgram *, std::string>> stock;
    // Goes through the table in order, and `stock`, `made` and the Outcome's files keep that
    // order. A missing program is skipped, but one that is there and not recognised ends the
    // release.
    for (const StockProgram &k : kStockPrograms) {
        const std::string path = r.programs + '/' + k.file;
        if (!fs::exists(pathOf(path), ec)) {
            say(texts::joined("没有", k.what) + fill("「%1」，跳过", {path}));
            continue;
        }
        const auto bytes = readFile(path);
        if (!bytes)
            return fail({});
        if (!k.isStockProgram(view(*bytes)))
            return fail(texts::joined(fill("「%1」不是本查询程序的", {path}), k.what) +
                        "，无法写入名单");
        stock.emplace_back(&k, *bytes);
    }
    if (stock.empty())
        return fail(fill("「%1」里没有可以写入名单的程序（score-query、score-query.exe、"
                         "score-query.html）",
                         {r.programs}));

    // The roster's records, checked.
    m_reporter.stageStarted(Stage::Checking);
    const auto rosterBytes = readFile(r.input);
    if (!rosterBytes)
        return fail({});
    // The intake options are copied so that the roster's path can be added without touching the
    // caller's request.
    IntakeOptions named = r.intake;
    named.fileName = r.input;
    const IntakeResult intake = checkRoster(*rosterBytes, named);
    for (const Finding &f : intake.findings)
        m_reporter.found(f, intake.spreadsheet);
    for (const std::string &line : tools::intakeClosingLines(r.input, intake))
        m_reporter.said(line, Tone::FileSummary);
    // Warnings do not stop a release; errors do, and they have been reported line by line above,
    // hence the empty reason.
    if (intake.hasErrors())
        return fail({});
    m_outcome.records = intake.records.size();
    if (cancelled())
        return stopped();

    // Starts from the fixture options for this seed and replaces only the two strength values for
    // a real release. The request counts in MiB and the sealer in bytes: 128 << 20 is 134,217,728.
    SealOptions options = fixtureSealOptions(r.seed);
    if (!r.testFixture) {
        options.opslimit = strength.value.opslimit;
        options.memlimitBytes = strength.value.memlimitMib << 20;
    }
    options.jobs = r.jobs;
    options.cancel = m_cancel;
    options.progress = progressOf(Stage::Sealing);
    std::string error;
    m_reporter.stageStarted(Stage::Sealing);
    const SealedImage image = sealRoster(intake.records, options, &error);
    // Tested before `error`, so a stop the user asked for ends as Stopped even if the sealer also
    // left a message.
    if (cancelled())
        return stopped();
    if (!error.empty())
        return fail(error);
    m_outcome.slots = image.slotCount;
    // The version takes a digest of the sealed tables, so it can only be worked out after sealing,
    // and before the payload that carries it is built.
    const std::string version =
        values::releaseVersion(r.version, projectVersion(), rosterDigestHex(image.view()));
    const std::string &title = r.title;
    const std::string phoneText = phone.value;
    m_outcome.version = version;
    m_outcome.title = title;
    m_outcome.phone = phoneText;
    const Bytes payload = payloadBytes(
        image, {utf::fromUtf8(title), utf::fromUtf8(phoneText), utf::fromUtf8(version)});
    if (payload.empty())
        return fail("封存的名单不完整，无法写成封存数据");

    // Stamped (the .exe signed, when asked), then read back the way each
    // program will find it.
    m_reporter.stageStarted(Stage::ReadingBack);
    std::vector<Made> made;
    for (const auto &[kind, bytes] : stock) {
        image::Stamped s = kind->stamp(view(bytes), payload);
        if (!s.error.empty())
            return fail(texts::joined("无法把名单写入", kind->what) + "：" + s.error);
        // The program to sign is picked by its place in kStockPrograms, so reordering that table
        // would hand a different file to the hook. Signing comes after stamping because it must
        // cover the payload, and before stampedPayload so that the bytes read back are those of
        // the signed file.
        if (r.sign && kind == &kStockPrograms[1]) {
            SignResult signedPe = r.sign(s.bytes);
            if (!signedPe.error.empty())
                return fail(texts::joined("无法给", kind->what) + "签名：" + signedPe.error);
            s.bytes = std::move(signedPe.bytes);
            for (const std::string &note : signedPe.notes)
                say(note);
            // Moved only after the loop above has reported the notes.
            m_outcome.signingNotes = std::move(signedPe.notes);
        }
        std::optional<Bytes> back = kind->stampedPayload(s.bytes);
        if (!back)
            return fail(texts::joined("写入名单后的", kind->what) + "里读不出封存数据");
        made.push_back({kind, std::move(s.bytes), std::move(*back)});
    }
    // What each program will read is what was written: the reader stops where
    // the header says, so bytes of padding after it do not count.
    for (const Made &m : made) {
        // The length is compared first so that std::equal cannot run past a short copy. For a
        // payload of 1000 bytes, 1008 read back pass if the first 1000 match, while 999 fail.
        if (m.readBack.size() < payload.size() ||
            !std::equal(payload.begin(), payload.end(), m.readBack.begin()))
            return fail(texts::joined("从", m.kind->what) + "读回的封存数据与写入的不同");
    }
    Payload proven;
    // One copy is enough to parse, since the loop above showed that each begins with the same
    // payload. `made` has at least one entry because an empty `stock` ended the release earlier.
    const PayloadStatus status = readPayload(made.front().readBack, proven);
    if (status != PayloadStatus::Ok)
        return fail(texts::joined("从", made.front().kind->what) + "读回的封存数据无法读取：" +
                    texts::payloadStatusText(status));
    if (utf::toUtf8(proven.appTitle) != title || utf::toUtf8(proven.contactPhone) != phoneText ||
        utf::toUtf8(proven.releaseVersion) != version)
        return fail("读回的标题、电话或版本号与给定的不同");
    say(made.size() == 1
            ? texts::joined("从", made.front().kind->what) + "读回了封存数据"
            : fill("从 %1 个程序文件读回的封存数据一字节不差", {std::to_string(made.size())}));

    m_reporter.stageStarted(Stage::Proving);
    // The proof looks records up in the roster parsed from the read-back bytes, not in the image
    // still in memory, so it covers stamping and reading as well as sealing.
    const ProofResult proof =
        proveRoster(proven.roster, intake.records, r.jobs, progressOf(Stage::Proving), m_cancel);
    if (proof.stopped)
        return stopped();
    const std::vector<std::string> proofLines = proofReport(r.input, intake.records, proof);
    // The whole report is said only when some lookup failed; otherwise its last line alone is kept
    // and said.
    if (!proof.failures.empty()) {
        for (const std::string &line : proofLines)
            m_reporter.said(line, Tone::FileLine);
        return fail({});
    }
    m_outcome.proofLine = proofLines.back();
    say(m_outcome.proofLine);
    // The last point at which a stop is heeded; from here on the release runs to its end or fails.
    if (cancelled())
        return stopped();

    // Written beside the target, renamed into place once complete.
    m_reporter.stageStarted(Stage::Writing);
    // Made absolute so that a bare name such as "release" still has a parent folder to hold the
    // temporary one. Staying beside the target also keeps the rename within one folder.
    const fs::path target = fs::absolute(pathOf(tools::cleanPath(out)), ec);
    const fs::path parent = target.parent_path();
    fs::create_directories(parent, ec);
    std::error_code tmpError;
    // For a target "release" this gives ".release.tmp-" and six random characters.
    TemporaryFolder tmp(parent, "." + utf8Of(target.filename()) + ".tmp-", tmpError);
    if (!tmp.valid())
        return fail(
            fill("无法在「%1」里建立临时文件夹：%2", {utf8Of(parent), tools::errorText(tmpError)}));
    std::vector<MadeFile> files;
    for (const Made &m : made) {
        // Only the table's first program is marked executable.
        if (!writeFile(tmp.filePath(m.kind->file), m.stamped, m.kind == &kStockPrograms[0]))
            return m_outcome;
        files.push_back({m.kind->file, m.kind->what, m.stamped.size(), sha256Hex(m.stamped)});
    }
    // Lent to the outcome because sumLines reads the files from there, then cleared again: if a
    // later step fails, the Outcome must not list files that were not released. They are moved in
    // for good at the end.
    m_outcome.files = files;
    std::string sumsText;
    for (const std::string &line : sumLines(m_outcome))
        sumsText += line + '\n';
    m_outcome.files.clear();
    if (!writeFile(tmp.filePath(kSums), view(sumsText), false))
        return m_outcome;
    // A temporary folder is the owner's alone; the release is for anyone to read.
    tools::setReleasePermissions(tmp.path(), false, true);
    // Until this succeeds nothing stands under the output name. It relies on the earlier release
    // having been removed at the start.
    fs::rename(tmp.path(), target, ec);
    if (ec)
        return fail(fill("无法把临时文件夹改名为「%1」", {out}));
    // The folder now lives under its final name, so the destructor has nothing left to remove.
    tmp.keep();
    // Written last, so that it never names a release that was not put in place. If it cannot be
    // written, the release just renamed is taken back, and writeFile has already set the failure.
    if (!r.versionFile.empty() && !writeFile(r.versionFile, view(version + '\n'), false)) {
        removeEarlierRelease(out);
        return m_outcome;
    }
    m_outcome.files = std::move(files);
    m_outcome.ending = Ending::Made;
    return m_outcome;
}

} // namespace

std::string_view projectVersion()
{
    return SQ_PROJECT_VERSION;
}

std::string_view stageName(Stage stage)
{
    switch (stage) {
    case Stage::Checking:
        return "检查";
    case Stage::Sealing:
        return "封装";
    case Stage::ReadingBack:
        return "读回";
    case Stage::Proving:
        return "核对";
    case Stage::Writing:
        return "写出";
    }
    // Reached only by a value outside the enumeration; the result is then empty.
    return {};
}

std::string_view stageTitle(Stage stage)
{
    switch (stage) {
    case Stage::Checking:
        return "正在检查名单";
    case Stage::Sealing:
        return "正在封装名单";
    case Stage::ReadingBack:
        return "正在写入程序并读回";
    case Stage::Proving:
        return "正在逐条核对";
    case Stage::Writing:
        return "正在写出发布的文件";
    }
    return {};
}

std::string_view testOnlyNote()
{
    return "注意：这是测试用的最低强度，做出的程序只供测试，不能发给考生";
}

std::vector<std::string> sumLines(const Outcome &outcome)
{
    std::vector<std::pair<std::string, std::string>> sums; // name, SHA-256
    for (const MadeFile &f : outcome.files)
        sums.emplace_back(f.file, f.sha256);
    // Pairs sort by name first, in byte order, so "score-query" precedes "score-query.exe", which
    // precedes "score-query.html", whatever order the files were made in.
    std::sort(sums.begin(), sums.end());
    std::vector<std::string> lines;
    // Checksum, two spaces, name: the layout sha256sum can check.
    for (const auto &[name, sum] : sums)
        lines.push_back(sum + "  " + name);
    return lines;
}

std::vector<std::string> madeReport(const Outcome &outcome)
{
    std::vector<std::string> lines;
    lines.push_back(fill("发布完毕：%1/", {outcome.folder}));
    for (const MadeFile &f : outcome.files)
        lines.push_back(fill("  %1：%2，%3", {f.file, f.what, texts::sizeText(f.bytes)}));
    lines.push_back(fill("  %1：以上文件的校验值", {kSums}));
    lines.push_back(fill("版本号 %1，标题「%2」，咨询电话 %3，%4 名考生占 %5 个位置",
                         {outcome.version, outcome.title, outcome.phone,
                          std::to_string(outcome.records), std::to_string(outcome.slots)}));
    lines.push_back(fill("请公布的 SHA-256 校验值（与 %1 相同）：", {kSums}));
    // Uses the same sumLines as the SHA256SUMS file, so the sums shown and the sums written cannot
    // differ.
    for (const std::string &line : sumLines(outcome))
        lines.push_back("  " + line);
    return lines;
}

Outcome makeRelease(const Request &request, Reporter &reporter, const std::atomic<bool> *cancel)
{
    return Job(request, reporter, cancel).run();
}

std::string removeEarlierRelease(const std::string &dir)
{
    const fs::path path = pathOf(dir);
    std::error_code ec;
    // Looks at the entry itself without following a link. A link whose target is gone still counts
    // as something there, and a link to a folder is refused below like a file, so nothing is
    // deleted through it.
    const fs::file_status link = fs::symlink_status(path, ec);
    if (!fs::exists(fs::status(path, ec)) && !fs::is_symlink(link))
        return {};
    if (fs::is_symlink(link) || !fs::is_directory(link))
        return fill("输出位置「%1」已有一个文件，不是文件夹；请换一个输出位置", {dir});
    // Names a release may have written: the sums and every stock program, including those an
    // earlier run skipped.
    std::vector<std::string> known{std::string(kSums)};
    for (const StockProgram &k : kStockPrograms)
        known.emplace_back(k.file);
    std::vector<std::string> entries;
    // The names are collected before anything is deleted, so the folder does not change while it
    // is being walked.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(utf8Of(it->path().filename()));
    std::sort(entries.begin(), entries.end(), listedBefore);
    std::vector<std::string> strangers;
    for (const std::string &e : entries) {
        const std::string entry = dir + '/' + e;
        const fs::path p = pathOf(entry);
        // A folder counts as foreign even when it bears a known name, so its contents are left
        // alone.
        if (std::find(known.begin(), known.end(), e) == known.end() || fs::is_directory(p, ec))
            strangers.push_back(e);
        else if (!fs::remove(p, ec))
            return fill("无法删除以前发布的「%1」", {entry});
    }
    // By now the known files are gone, as the message says; only the foreign entries and the
    // folder remain.
    if (!strangers.empty()) {
        std::string list;
        for (const std::string &s : strangers)
            list += (list.empty() ? "" : "、") + s;
        return fill("输出文件夹「%1」里有不是发布结果的东西（%2）：以前发布的文件已删除，"
                    "这些没有动；请换一个输出文件夹，或者先把它们移走",
                    {dir, list});
    }
    // Removes an empty folder only: if something has appeared in it since the listing, this fails
    // instead of deleting it.
    if (!fs::remove(path, ec))
        return fill("无法删除以前发布的文件夹「%1」", {dir});
    return {};
}

} // namespace roster::release
