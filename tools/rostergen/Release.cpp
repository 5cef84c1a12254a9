#include "tools/rostergen/Release.h"

#include "image/StockPrograms.h"
#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"
#include "roster/core/RosterDigest.h"
#include "roster/intake/Format.h"
#include "roster/intake/PayloadWriter.h"
#include "roster/intake/Proof.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/Sealer.h"
#include "roster/intake/Utf.h"
#include "tools/common/Files.h"
#include "tools/common/ProgressLine.h"
#include "tools/common/ToolArgs.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace roster::tools {

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;
using View = std::span<const unsigned char>;

using image::kStockPrograms;
using image::StockProgram;

constexpr std::string_view kSums = "SHA256SUMS";

// Standard output is flushed at each line, so that a log that takes both
// streams holds the lines in the order they were said.
void say(std::string_view text)
{
    printLine(text, Stream::Out);
}

// Prints "rostergen: …" on standard error; gives 1 for `return fail(…)`.
int fail(std::string_view text)
{
    printLine("rostergen: " + std::string(text));
    return 1;
}

// `a` and `b` run together, with a space where Chinese meets a Latin letter
// or digit ("没有 Windows 版程序", "没有网页版").
std::string joined(std::string_view a, std::string_view b)
{
    const auto latin = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    if (a.empty() || b.empty() || latin(a.back()) == latin(b.front()))
        return std::string(a) + std::string(b);
    return std::string(a) + ' ' + std::string(b);
}

View view(std::string_view bytes)
{
    return {reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()};
}

std::string hex(View bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : bytes) {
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

// "1,234,567 字节（1.2 MiB）"
std::string sizeText(std::size_t bytes)
{
    std::string digits = std::to_string(bytes);
    for (std::ptrdiff_t i = std::ptrdiff_t(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(std::size_t(i), 1, ',');
    const std::string rounded = bytes < std::size_t(1) << 20
                                    ? fixedPoint(bytes, 1024, 0) + " KiB"
                                    : fixedPoint(bytes, std::uint64_t(1) << 20, 1) + " MiB";
    return fill("%1 字节（%2）", {digits, rounded});
}

std::string statusText(PayloadStatus status)
{
    switch (status) {
    case PayloadStatus::Ok:
        return "完好";
    case PayloadStatus::Missing:
        return "没有封存数据";
    case PayloadStatus::Truncated:
        return "封存数据不完整";
    case PayloadStatus::UnknownVersion:
        return "封存数据的格式版本不认识";
    case PayloadStatus::Damaged:
        return "封存数据已损坏（摘要不符）";
    }
    return {};
}

std::string utf8Of(const fs::path &p)
{
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

// Names in a folder as a person reads a list of them: letters' case aside.
bool listedBefore(const std::string &a, const std::string &b)
{
    const auto lower = [](std::string s) {
        for (char &c : s)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return s;
    };
    const std::string la = lower(a);
    const std::string lb = lower(b);
    return la != lb ? utf::fromUtf8(la) < utf::fromUtf8(lb) : a < b;
}

// Removes an earlier release from `dir`: what a release writes goes, and the
// folder with it, unless it holds something else, which stays (with the
// folder) and is named. Empty on success, else why the folder is still there.
std::string removeEarlierRelease(const std::string &dir)
{
    const fs::path path = pathOf(dir);
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(path, ec);
    if (!fs::exists(fs::status(path, ec)) && !fs::is_symlink(link))
        return {};
    if (fs::is_symlink(link) || !fs::is_directory(link))
        return fill("输出位置「%1」已有一个文件，不是文件夹；请换一个输出位置", {dir});
    std::vector<std::string> known{std::string(kSums)};
    for (const StockProgram &k : kStockPrograms)
        known.emplace_back(k.file);
    std::vector<std::string> entries;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(utf8Of(it->path().filename()));
    std::sort(entries.begin(), entries.end(), listedBefore);
    std::vector<std::string> strangers;
    for (const std::string &e : entries) {
        const std::string entry = dir + '/' + e;
        const fs::path p = pathOf(entry);
        if (std::find(known.begin(), known.end(), e) == known.end() || fs::is_directory(p, ec))
            strangers.push_back(e);
        else if (!fs::remove(p, ec))
            return fill("无法删除以前发布的「%1」", {entry});
    }
    if (!strangers.empty()) {
        std::string list;
        for (const std::string &s : strangers)
            list += (list.empty() ? "" : "、") + s;
        return fill("输出文件夹「%1」里有不是发布结果的东西（%2）：以前发布的文件已删除，"
                    "这些没有动；请换一个输出文件夹，或者先把它们移走",
                    {dir, list});
    }
    if (!fs::remove(path, ec))
        return fill("无法删除以前发布的文件夹「%1」", {dir});
    return {};
}

bool writeFile(const std::string &path, View bytes, bool executable)
{
    std::string error;
    if (!writeFileAtomically(
            path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()),
            &error)) {
        fail(fill("无法写入文件「%1」：%2", {path, error}));
        return false;
    }
    setReleasePermissions(pathOf(path), executable, false);
    return true;
}

// A folder beside the release, removed again unless kept.
class TemporaryFolder
{
public:
    TemporaryFolder(const fs::path &parent, const std::string &prefix, std::error_code &error)
    {
        static constexpr char kLetters[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = prefix;
            for (int i = 0; i < 6; ++i)
                name += kLetters[randombytes_uniform(sizeof kLetters - 1)];
            const fs::path candidate = parent / pathOf(name);
            error.clear();
            if (makePrivateFolder(candidate, error)) {
                m_path = candidate;
                return;
            }
            if (error != std::errc::file_exists)
                return;
        }
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!m_path.empty() && !m_kept)
            fs::remove_all(m_path, ignored);
    }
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

std::optional<int> jobsOption(const Args &a)
{
    if (!a.has("--jobs"))
        return 0;
    const auto n = a.number("--jobs");
    if (!n || *n < 1 || *n > 1024)
        return std::nullopt;
    return int(*n);
}

// A stamped file found and read back.
struct Made
{
    const StockProgram *kind = nullptr;
    Bytes stamped;
    Bytes readBack;
};

// The roster's records, checked; nullopt after the findings.
std::optional<IntakeResult> readRoster(const std::string &file, const IntakeOptions &options)
{
    const auto bytes = readInput(file);
    if (!bytes)
        return std::nullopt;
    IntakeOptions named = options;
    named.fileName = file;
    IntakeResult result = checkRoster(*bytes, named);
    if (!reportIntake(file, result))
        return std::nullopt;
    return result;
}

// Proves the records against a payload read back, with a progress line; true if proven.
bool prove(const std::string &file, const IntakeResult &intake, const Payload &payload, int jobs)
{
    ProofResult result;
    {
        ProgressLine progress("核对");
        result = proveRoster(payload.roster, intake.records, jobs, progress.callback());
    }
    for (const std::string &line : proofReport(file, intake.records, result))
        printLine(line, result.failures.empty() ? Stream::Out : Stream::Err);
    return result.failures.empty();
}

} // namespace

std::string releaseUsage()
{
    return "  rostergen release --in FILE.csv --programs DIR --out DIR --seed SEED\n"
           "                    --title 标题 --phone 电话 [--version V]\n"
           "                    (--opslimit N --memlimit-mib N | --test-fixture)\n"
           "                    [选项] [--jobs N] [--version-file FILE]\n"
           "  rostergen verify --program 程序 [--in FILE.csv [选项]] [--jobs N]\n";
}

int releaseCommand(const std::vector<std::string> &list)
{
    const Args a(list, releaseFlags(), releaseValues());
    const std::string in = a.value("--in");
    const std::string programs = a.value("--programs");
    const std::string out = a.value("--out");
    const std::string versionFile = a.value("--version-file");
    const bool fixture = a.flag("--test-fixture");
    const bool strengthGiven = a.has("--opslimit") && a.has("--memlimit-mib");
    const auto jobs = jobsOption(a);
    if (!a.bad.empty() || !a.positional.empty() || in.empty() || programs.empty() || out.empty() ||
        !a.has("--seed") || !a.has("--title") || !a.has("--phone") || fixture == strengthGiven ||
        !jobs)
        return -1;

    // Nothing of an earlier release survives this one, whatever happens below.
    std::error_code ec;
    if (!versionFile.empty() && fs::exists(pathOf(versionFile), ec) &&
        !fs::remove(pathOf(versionFile), ec))
        return fail(fill("无法删除以前的「%1」", {versionFile}));
    if (const std::string why = removeEarlierRelease(out); !why.empty())
        return fail(why);

    // The build values, every wrong one named at once, as the configure step does.
    std::vector<std::string> problems;
    const auto note = [&problems](const std::string &message) {
        if (!message.empty())
            problems.push_back(message);
    };
    const std::string projectVersion = SQ_PROJECT_VERSION;
    const std::string officeVersion = a.value("--version");
    note(values::versionProblem(officeVersion, projectVersion));
    note(values::titleProblem(a.value("--title")));
    const values::Checked<std::string> phone = values::checkPhone(a.value("--phone"));
    note(phone.message);
    note(values::seedProblem(a.value("--seed"), values::kOptions));
    values::Checked<values::Strength> strength;
    if (!fixture) {
        strength = values::checkStrength(a.value("--opslimit"), a.value("--memlimit-mib"),
                                         values::kOptions);
        note(strength.message);
    }
    if (!problems.empty()) {
        for (const std::string &p : problems)
            fail(p);
        return 1;
    }
    if (!phone.note.empty())
        say(phone.note);
    const std::string testOnly = "注意：这是测试用的最低强度，做出的程序只供测试，不能发给考生";
    if (fixture)
        say(testOnly);
    int failed = 0;
    auto intakeOpts = intakeOptions(a, "rostergen", &failed);
    if (!intakeOpts)
        return failed;
    if (!initCrypto())
        return fail("无法初始化 libsodium");

    // The stock programs: each one there must be ours.
    std::vector<std::pair<const StockProgram *, std::string>> stock;
    for (const StockProgram &k : kStockPrograms) {
        const std::string path = programs + '/' + k.file;
        if (!fs::exists(pathOf(path), ec)) {
            say(joined("没有", k.what) + fill("「%1」，跳过", {path}));
            continue;
        }
        const auto bytes = readInput(path);
        if (!bytes)
            return 1;
        if (!k.isStockProgram(view(*bytes)))
            return fail(joined(fill("「%1」不是本查询程序的", {path}), k.what) + "，无法写入名单");
        stock.emplace_back(&k, *bytes);
    }
    if (stock.empty())
        return fail(fill("「%1」里没有可以写入名单的程序（score-query、score-query.exe、"
                         "score-query.html）",
                         {programs}));

    const std::optional<IntakeResult> intake = readRoster(in, *intakeOpts);
    if (!intake)
        return 1;

    SealOptions options = fixtureSealOptions(a.value("--seed"));
    if (!fixture) {
        options.opslimit = strength.value.opslimit;
        options.memlimitBytes = strength.value.memlimitMib << 20;
    }
    options.jobs = *jobs;
    std::string error;
    SealedImage image;
    {
        ProgressLine progress("封装");
        options.progress = progress.callback();
        image = sealRoster(intake->records, options, &error);
    }
    if (!error.empty())
        return fail(error);
    const std::string version =
        values::releaseVersion(officeVersion, projectVersion, rosterDigestHex(image.view()));
    const std::string title = a.value("--title");
    const std::string phoneText = phone.value;
    const Bytes payload = payloadBytes(
        image, {utf::fromUtf8(title), utf::fromUtf8(phoneText), utf::fromUtf8(version)});
    if (payload.empty())
        return fail("封存的名单不完整，无法写成封存数据");

    // Stamped, then read back the way each program will find it.
    std::vector<Made> made;
    for (const auto &[kind, bytes] : stock) {
        image::Stamped s = kind->stamp(view(bytes), payload);
        if (!s.error.empty())
            return fail(joined("无法把名单写入", kind->what) + "：" + s.error);
        std::optional<Bytes> back = kind->stampedPayload(s.bytes);
        if (!back)
            return fail(joined("写入名单后的", kind->what) + "里读不出封存数据");
        made.push_back({kind, std::move(s.bytes), std::move(*back)});
    }
    // What each program will read is what was written: the reader stops where
    // the header says, so bytes of padding after it do not count.
    for (const Made &m : made) {
        if (m.readBack.size() < payload.size() ||
            !std::equal(payload.begin(), payload.end(), m.readBack.begin()))
            return fail(joined("从", m.kind->what) + "读回的封存数据与写入的不同");
    }
    Payload proven;
    const PayloadStatus status = readPayload(made.front().readBack, proven);
    if (status != PayloadStatus::Ok)
        return fail(joined("从", made.front().kind->what) + "读回的封存数据无法读取：" +
                    statusText(status));
    if (utf::toUtf8(proven.appTitle) != title || utf::toUtf8(proven.contactPhone) != phoneText ||
        utf::toUtf8(proven.releaseVersion) != version)
        return fail("读回的标题、电话或版本号与给定的不同");
    say(made.size() == 1
            ? joined("从", made.front().kind->what) + "读回了封存数据"
            : fill("从 %1 个程序文件读回的封存数据一字节不差", {std::to_string(made.size())}));
    if (!prove(in, *intake, proven, *jobs))
        return 1;

    // Written beside the target, renamed into place once complete.
    const fs::path target = fs::absolute(pathOf(cleanPath(out)), ec);
    const fs::path parent = target.parent_path();
    fs::create_directories(parent, ec);
    std::error_code tmpError;
    TemporaryFolder tmp(parent, "." + utf8Of(target.filename()) + ".tmp-", tmpError);
    if (!tmp.valid())
        return fail(
            fill("无法在「%1」里建立临时文件夹：%2", {utf8Of(parent), errorText(tmpError)}));
    std::vector<std::pair<std::string, std::string>> sums; // name, SHA-256
    for (const Made &m : made) {
        if (!writeFile(tmp.filePath(m.kind->file), m.stamped, m.kind == &kStockPrograms[0]))
            return 1;
        sums.emplace_back(m.kind->file, sha256Hex(m.stamped));
    }
    std::sort(sums.begin(), sums.end());
    std::string sumsText;
    for (const auto &[name, sum] : sums)
        sumsText += sum + "  " + name + '\n';
    if (!writeFile(tmp.filePath(kSums), view(sumsText), false))
        return 1;
    // A temporary folder is the owner's alone; the release is for anyone to read.
    setReleasePermissions(tmp.path(), false, true);
    fs::rename(tmp.path(), target, ec);
    if (ec)
        return fail(fill("无法把临时文件夹改名为「%1」", {out}));
    tmp.keep();
    if (!versionFile.empty() && !writeFile(versionFile, view(version + '\n'), false)) {
        removeEarlierRelease(out);
        return 1;
    }

    say(fill("发布完毕：%1/", {cleanPath(out)}));
    for (const Made &m : made)
        say(fill("  %1：%2，%3", {m.kind->file, m.kind->what, sizeText(m.stamped.size())}));
    say(fill("  %1：以上文件的校验值", {kSums}));
    say(fill("版本号 %1，标题「%2」，咨询电话 %3，%4 名考生占 %5 个位置",
             {version, title, phoneText, std::to_string(intake->records.size()),
              std::to_string(image.slotCount)}));
    say(fill("请公布的 SHA-256 校验值（与 %1 相同）：", {kSums}));
    for (const auto &[name, sum] : sums)
        say(fill("  %1  %2", {sum, name}));
    if (fixture)
        say(testOnly);
    return 0;
}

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
    if (!initCrypto())
        return fail("无法初始化 libsodium");
    const auto bytes = readInput(program);
    if (!bytes)
        return 1;
    const StockProgram *kind = image::stockProgramOf(view(*bytes));
    if (!kind)
        return fail(fill("「%1」不是本查询程序（Linux 版、Windows 版或网页版）", {program}));
    const std::optional<Bytes> back = kind->stampedPayload(view(*bytes));
    Payload payload;
    const PayloadStatus status = back ? readPayload(*back, payload) : PayloadStatus::Missing;
    if (status != PayloadStatus::Ok)
        return fail(fill("「%1」（%2）：%3", {program, kind->what, statusText(status)}));
    say(fill("%1：%2，版本号 %3，标题「%4」，咨询电话 %5，%6 个位置",
             {program, kind->what, utf::toUtf8(payload.releaseVersion),
              utf::toUtf8(payload.appTitle), utf::toUtf8(payload.contactPhone),
              std::to_string(payload.roster.slotCount)}));
    say(fill("封存数据的摘要：%1", {rosterDigestHex(payload.roster)}));
    if (in.empty())
        return 0;
    intakeOpts->allowDuplicatePairs = a.flag("--allow-duplicate-pairs");
    const std::optional<IntakeResult> intake = readRoster(in, *intakeOpts);
    if (!intake) {
        printLine(fill("%1: 错误: 名单检查未通过，无法核对；请先运行 rostergen check %1", {in}));
        return 1;
    }
    return prove(in, *intake, payload, *jobs) ? 0 : 1;
}

} // namespace roster::tools
