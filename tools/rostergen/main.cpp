// rostergen: the build's roster tool.
//   rostergen sample [--seed N] [--out FILE]
//   rostergen check [INTAKE...] FILE
//   rostergen payload --in FILE --out FILE.payload --seed SEED --title TITLE --phone PHONE
//                  [--version V] (--opslimit N --memlimit-mib N | --test-fixture
//                  [--allow-duplicate-pairs]) [INTAKE...] [--jobs N]
// payload writes the sealed roster with the build values to a file, as the
// release step stamps it (for tests and scripts). Without --version the
// release's version follows the build's rule (roster/values).
// release and verify: see tools/rostergen/Release.h.
// FILE: an .xlsx workbook or a CSV export, told apart by its bytes.
// INTAKE: --no-strict, --score-decimals N, --score-max N, --sheet NAME, and the confirmed
// ID-card numbers ending in 000 as --confirm-id ID[;ID...] (repeatable) or
// --confirm-file FILE. The build passes a file, so that no full number
// stands on a command line that a failing build prints.
// Findings go to standard error, one per line; exit 1 on any error, 2 on bad usage.
#include "roster/core/RosterDigest.h"
#include "roster/intake/Format.h"
#include "roster/intake/PayloadWriter.h"
#include "roster/intake/RosterIntake.h"
#include "roster/intake/SampleRoster.h"
#include "roster/intake/Sealer.h"
#include "roster/intake/Utf.h"
#include "tools/common/Files.h"
#include "tools/common/ToolArgs.h"
#include "tools/release/Release.h"
#include "tools/rostergen/Release.h"

#include <filesystem>
#include <optional>

using namespace roster;
using namespace roster::tools;

namespace {

void err(std::string_view text)
{
    printLine(text);
}

int usage()
{
    err(std::string("用法:\n"
                    "  rostergen sample [--seed N] [--out FILE]\n"
                    "  rostergen check [选项] FILE\n"
                    "  rostergen payload --in FILE --out FILE.payload --seed SEED --title 标题\n"
                    "                 --phone 电话 [--version 版本号]\n"
                    "                 (--opslimit N --memlimit-mib N | --test-fixture "
                    "[--allow-duplicate-pairs])\n"
                    "                 [选项] [--jobs N]\n") +
        releaseUsage() +
        fill("选项:\n"
             "  --no-strict             姓名的写法问题只作警告（准考证号仍须是 11 位数字）\n"
             "  --score-decimals N      成绩最多 N 位小数（0 到 %1，默认 %2）\n"
             "  --score-max N           满分（%3 到 %4，默认 %5）\n"
             "  --confirm-id ID[;ID…]   已核对的、末尾为 000 的身份证号（可重复）\n"
             "  --confirm-file FILE     同上，号码写在文件里\n"
             "  --sheet 工作表名         读取 .xlsx 的这个工作表（默认第一个）\n"
             "FILE 可以是 .xlsx 工作簿或 CSV 文件，按文件内容识别",
             {std::to_string(values::kMaxScoreDecimals),
              std::to_string(values::kDefaultScoreDecimals), std::to_string(values::kMinScoreMax),
              std::to_string(values::kMaxScoreMax), std::to_string(values::kDefaultScoreMax)}));
    return 2;
}

bool writeAtomically(const std::string &path, std::string_view bytes)
{
    // The same seed seals the same bytes: leaving them untouched spares the
    // three build trees recompiling and relinking after rostergen changes.
    std::string ignored;
    if (const std::optional<std::string> old = readFile(path, &ignored); old && *old == bytes)
        return true;
    std::string error;
    if (!writeFileAtomically(path, bytes, &error)) {
        err(fill("%1: 错误: 无法写入文件：%2", {path, error}));
        return false;
    }
    return true;
}

int cmdSample(const std::vector<std::string> &list)
{
    const Args a(list, {}, {"--seed", "--out"});
    if (!a.bad.empty() || !a.positional.empty())
        return usage();
    std::uint64_t seed = kDefaultSampleSeed;
    if (a.has("--seed")) {
        const auto s = a.number("--seed");
        if (!s)
            return usage();
        seed = *s;
    }
    const std::string csv = sampleRosterCsv(seed);
    const std::string out = a.value("--out");
    if (out.empty()) {
        write(Stream::Out, csv);
        return 0;
    }
    return writeAtomically(out, csv) ? 0 : 1;
}

int cmdCheck(const std::vector<std::string> &list)
{
    const Args a(list, intakeFlags(), intakeValues());
    if (!a.bad.empty() || a.positional.size() != 1)
        return usage();
    int failed = 0;
    const auto options = intakeOptions(a, "rostergen", &failed);
    if (!options)
        return failed;
    const std::string &file = a.positional.front();
    const auto bytes = readInput(file);
    if (!bytes)
        return 1;
    IntakeOptions named = *options;
    named.fileName = file;
    return reportIntake(file, checkRoster(*bytes, named)) ? 0 : 1;
}

Names sealFlags()
{
    return intakeFlags() + Names{"--test-fixture", "--allow-duplicate-pairs"};
}

Names sealValues()
{
    return intakeValues() +
           Names{"--in", "--out", "--seed", "--opslimit", "--memlimit-mib", "--jobs"};
}

// Whatever happens, no stale or half-written output survives a failure.
struct RemoveUnlessKept
{
    std::string path;
    bool keep = false;
    ~RemoveUnlessKept()
    {
        std::error_code ignored;
        if (!keep)
            std::filesystem::remove(pathOf(path), ignored);
    }
};

// The roster of --in checked and sealed as the options say. Nothing, after saying why, with *status
// the exit status.
std::optional<SealedImage> sealAsGiven(const Args &a, int *status)
{
    *status = 2;
    const std::string in = a.value("--in");
    const std::string seed = a.value("--seed");
    const bool fixture = a.flag("--test-fixture");
    if (a.flag("--allow-duplicate-pairs") && !fixture) {
        err("rostergen: --allow-duplicate-pairs 只能与 --test-fixture 一起用于测试名单");
        return std::nullopt;
    }
    auto intake = intakeOptions(a, "rostergen", status);
    if (!intake)
        return std::nullopt;

    *status = 1;
    const std::string seedProblem = values::seedProblem(seed, values::kOptions);
    if (!seedProblem.empty()) {
        err("rostergen: " + seedProblem);
        return std::nullopt;
    }
    // A test fixture takes the weakest strength libsodium allows; a roster
    // for candidates takes a strength the build values allow.
    SealOptions options = fixtureSealOptions(seed);
    if (!fixture) {
        if (!a.has("--opslimit") || !a.has("--memlimit-mib")) {
            *status = usage();
            return std::nullopt;
        }
        const values::Checked<values::Strength> strength = values::checkStrength(
            a.value("--opslimit"), a.value("--memlimit-mib"), values::kOptions);
        if (!strength.ok()) {
            err("rostergen: " + strength.message);
            return std::nullopt;
        }
        options.opslimit = strength.value.opslimit;
        options.memlimitBytes = strength.value.memlimitMib << 20;
    }
    if (a.has("--jobs"))
        options.jobs = int(a.number("--jobs").value_or(0));

    const auto bytes = readInput(in);
    if (!bytes)
        return std::nullopt;
    intake->allowDuplicatePairs = a.flag("--allow-duplicate-pairs");
    intake->fileName = in;
    const IntakeResult result = checkRoster(*bytes, *intake);
    if (!reportIntake(in, result))
        return std::nullopt;

    std::string error;
    SealedImage image = sealRoster(result.records, options, &error);
    if (!error.empty()) {
        err("rostergen: " + error);
        return std::nullopt;
    }
    *status = 0;
    return image;
}

bool writeOutput(const std::string &out, std::string_view bytes)
{
    makeParentFolder(out);
    return writeAtomically(out, bytes);
}

int cmdPayload(const std::vector<std::string> &list)
{
    const Args a(list, sealFlags(), sealValues() + Names{"--title", "--phone", "--version"});
    const std::string out = a.value("--out");
    if (!a.bad.empty() || !a.positional.empty() || a.value("--in").empty() || out.empty() ||
        a.value("--seed").empty() || !a.has("--title") || !a.has("--phone"))
        return usage();
    RemoveUnlessKept output{out};

    // The build values first: a wrong one should not cost a sealing.
    const std::string title = a.value("--title");
    const values::Checked<std::string> phone = values::checkPhone(a.value("--phone"));
    const std::string version = a.value("--version");
    std::string problems;
    for (const std::string &problem :
         {values::titleProblem(title), phone.message,
          values::versionProblem(version, release::projectVersion())}) {
        if (!problem.empty())
            problems += (problems.empty() ? "" : "\n") + ("rostergen: " + problem);
    }
    if (!problems.empty()) {
        err(problems);
        return 1;
    }
    if (!phone.note.empty())
        err("rostergen: " + phone.note);

    int status = 0;
    const std::optional<SealedImage> image = sealAsGiven(a, &status);
    if (!image)
        return status;
    const PayloadValues values{
        utf::fromUtf8(title), utf::fromUtf8(phone.value),
        utf::fromUtf8(values::releaseVersion(version, release::projectVersion(),
                                             rosterDigestHex(image->view())))};
    const std::vector<unsigned char> bytes = payloadBytes(*image, values);
    output.keep = !bytes.empty() &&
                  writeOutput(out, std::string_view(reinterpret_cast<const char *>(bytes.data()),
                                                    bytes.size()));
    return output.keep ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args = arguments(argc, argv);
    if (args.empty())
        return usage();
    const std::string cmd = args.front();
    args.erase(args.begin());
    if (cmd == "sample")
        return cmdSample(args);
    if (cmd == "check")
        return cmdCheck(args);
    if (cmd == "payload")
        return cmdPayload(args);
    if (cmd == "release") {
        const int rc = releaseCommand(args);
        return rc < 0 ? usage() : rc;
    }
    if (cmd == "verify") {
        const int rc = verifyCommand(args);
        return rc < 0 ? usage() : rc;
    }
    return usage();
}
