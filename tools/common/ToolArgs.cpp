/*
 * Splits the command line into Args, turns the intake options among them into IntakeOptions, reads
 * the roster file and prints what the intake found. Args only sorts words by the names it is
 * given; ranges and confirmation files are dealt with later, in intakeOptions. Parsing stops at
 * the first unusable argument, so a caller must look at bad before relying on the rest. Messages
 * go to standard error through printLine's default.
 */
#include "tools/common/ToolArgs.h"

#include "roster/intake/Format.h"
#include "roster/intake/Utf.h"
#include "tools/common/Files.h"

#include <algorithm>
#include <filesystem>

namespace roster::tools {

std::vector<std::string> arguments(int argc, char **argv)
{
    std::vector<std::string> list = systemArguments(argc, argv);
    for (std::string &a : list)
        a = utf::wellFormed(a);
    return list;
}

void printLine(std::string_view text, Stream to)
{
    write(to, std::string(text) + '\n');
}

Names operator+(Names a, const Names &b)
{
    a.insert(b.begin(), b.end());
    return a;
}

Args::Args(const std::vector<std::string> &list, const Names &flagNames, const Names &valueNames)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string &a = list[i];
        // Anything not starting with two dashes is positional, including "-x" and an empty
        // argument.
        if (a.substr(0, 2) != "--") {
            positional.push_back(a);
        } else if (flagNames.contains(a)) {
            flags.insert(a);
        } else if (valueNames.contains(a) && i + 1 < list.size()) {
            // The next word is taken whatever it looks like: "--sheet --no-strict" makes
            // "--no-strict" the sheet name. An option that ends the list has no next word and
            // falls through to bad.
            values[a] = list[++i];
            given.emplace_back(a, values[a]);
        } else {
            bad = a;
            return;
        }
    }
}

std::string Args::value(std::string_view name) const
{
    const auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
}

std::optional<std::uint64_t> Args::number(std::string_view name) const
{
    // Kept in a named string because text is a view into it; a view of the returned temporary
    // would dangle.
    const std::string given = value(name);
    std::string_view text = given;
    // ASCII white space around it, as the tools have always taken it.
    const auto space = [](char c) {
        return c == ' ' || (c >= '\t' && c <= '\r');
    };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    // One plus sign at most: a second one, a minus sign or a space after it fails the digit test
    // below.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = std::uint64_t(c - '0');
        // Tested before multiplying, so that v never wraps: with v at 1844674407370955161 a final
        // 5 still fits, giving UINT64_MAX, and a 6 is refused.
        if (v > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        v = v * 10 + digit;
    }
    return v;
}

Names intakeFlags()
{
    return {"--no-strict"};
}

// Each name here must also be read in intakeOptions; one that is not would be accepted by Args and
// then have no effect.
Names intakeValues()
{
    return {"--score-decimals", "--score-max", "--confirm-id", "--confirm-file", "--sheet"};
}

namespace {

std::vector<std::u16string> idList(std::string_view utf8)
{
    std::vector<std::u16string> out;
    for (const std::string &id : values::splitIdList(utf8))
        out.push_back(utf::fromUtf8(id));
    return out;
}

} // namespace

std::optional<IntakeOptions> intakeOptions(const Args &a, std::string_view tool, int *exitCode)
{
    *exitCode = 2;
    // The code is 2 from here on, even on success, so it means something only when nullopt comes
    // back.
    IntakeOptions o;
    o.strict = !a.flag("--no-strict");
    o.sheetName = a.value("--sheet");
    const auto refused = [&tool](const std::string &message) {
        printLine(std::string(tool) + ": " + message);
        return std::nullopt;
    };
    // has() tells an option left out, which keeps the default, from one given an empty value,
    // which goes to the check.
    if (a.has("--score-decimals")) {
        const auto n = values::checkScoreDecimals(a.value("--score-decimals"), values::kOptions);
        if (!n.ok())
            return refused(n.message);
        o.scoreDecimals = n.value;
    }
    if (a.has("--score-max")) {
        const auto n = values::checkScoreMax(a.value("--score-max"), values::kOptions);
        if (!n.ok())
            return refused(n.message);
        o.scoreMax = n.value;
    }
    // In the order given, so that "the second number" in a finding is the
    // second one the office wrote.
    for (const auto &[name, value] : a.given) {
        // Stays empty for the other options, so the insert below adds nothing for them.
        // "--confirm-id A;B --confirm-file F --confirm-id C" yields A, B, the numbers in F, then
        // C; a.values would keep only the last of a repeated option.
        std::vector<std::u16string> ids;
        if (name == "--confirm-id") {
            ids = idList(value);
        } else if (name == "--confirm-file") {
            std::string error;
            const std::optional<std::string> text = readFile(value, &error);
            if (!text) {
                printLine(fill("%1: 错误: 无法读取确认的身份证号：%2", {value, error}));
                *exitCode = 1;
                return std::nullopt;
            }
            ids = idList(*text);
        }
        o.confirmedIds.insert(o.confirmedIds.end(), ids.begin(), ids.end());
    }
    return o;
}

std::optional<std::string> readInputFile(std::string_view path, std::string *problem)
{
    // The office gives a name by hand: say what to do, not only what failed.
    std::error_code ec;
    const std::filesystem::path p = pathOf(path);
    // Asked before exists(), which is true of a folder as well.
    if (std::filesystem::is_directory(p, ec)) {
        *problem = fill("这是一个文件夹，不是名单文件；请写出文件夹里名单文件的名字，"
                        "例如 %1/名单.xlsx",
                        {path});
        return std::nullopt;
    }
    if (!std::filesystem::exists(p, ec)) {
        *problem = "找不到这个文件；请检查文件名和所在的文件夹是否写对"
                   "（名单应为 .xlsx 工作簿或 CSV 文件，文件名要带上扩展名）";
        return std::nullopt;
    }
    std::string error;
    std::optional<std::string> bytes = readFile(path, &error);
    if (!bytes)
        *problem = fill("无法读取文件：%1", {error});
    return bytes;
}

std::optional<std::string> readInput(std::string_view path)
{
    std::string problem;
    std::optional<std::string> bytes = readInputFile(path, &problem);
    if (!bytes)
        printLine(fill("%1: 错误: %2", {path, problem}));
    return bytes;
}

std::vector<std::string> intakeClosingLines(std::string_view file, const IntakeResult &result)
{
    std::vector<std::string> lines;
    if (result.unlistedErrors + result.unlistedWarnings > 0) {
        // So many that the list stops: the rest show once these are mended.
        lines.push_back(
            fill("%1: 以上只列出了前 %2 条；另有 %3 个错误、%4 个警告没有列出，"
                 "改正以上各条后再检查一次，就会列出它们",
                 {file,
                  std::to_string(
                      std::count_if(result.findings.begin(), result.findings.end(),
                                    [](const Finding &f) { return f.severity != Severity::Note; })),
                  std::to_string(result.unlistedErrors), std::to_string(result.unlistedWarnings)}));
    }
    // The tail names the sheet of a workbook, otherwise the encoding, and is empty when there is
    // no encoding to name.
    lines.push_back(
        fill("%1: %2 条记录，%3 个错误，%4 个警告%5",
             {file, std::to_string(result.records.size()), std::to_string(result.errorCount()),
              std::to_string(result.warningCount()),
              result.spreadsheet        ? fill("（工作表「%1」）", {result.sheet})
              : result.encoding.empty() ? std::string()
                                        : fill("（编码 %1）", {result.encoding})}));
    return lines;
}

bool reportIntake(std::string_view file, const IntakeResult &result)
{
    for (const Finding &f : result.findings)
        printLine(formatFinding(file, f, result.spreadsheet));
    for (const std::string &line : intakeClosingLines(file, result))
        printLine(line);
    return !result.hasErrors();
}

} // namespace roster::tools
