// The command line of the roster tools. rostergen checks, seals and proves a
// roster; its commands take the same intake options
//   --no-strict, --score-decimals N, --score-max N,
//   --confirm-id ID[;ID...] (repeatable), --confirm-file FILE, --sheet NAME
// and must read them alike, or the proof would check the file otherwise than
// the sealing did. Texts are UTF-8.
#pragma once

#include "roster/intake/RosterIntake.h"
#include "tools/common/Platform.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace roster::tools {

// The arguments after the program's name, each made well-formed UTF-8 (a
// byte that is not becomes U+FFFD, a leading byte-order mark goes), so that
// whatever a message repeats of them prints.
std::vector<std::string> arguments(int argc, char **argv);

// One line of text (UTF-8) to the given stream.
void printLine(std::string_view text, Stream to = Stream::Err);

using Names = std::set<std::string, std::less<>>;
// `a` and `b` together.
Names operator+(Names a, const Names &b);

// Simple "--name value" / "--flag" parser; positional arguments collected.
// A value option given twice keeps the last value in `values`; `given` has
// every name and value in command-line order. `bad` is the first argument
// that is neither a known flag nor a known option with its value.
struct Args
{
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> values;
    std::vector<std::pair<std::string, std::string>> given;
    Names flags;
    std::string bad;

    Args(const std::vector<std::string> &list, const Names &flagNames, const Names &valueNames);

    bool has(std::string_view name) const { return values.contains(name); }
    bool flag(std::string_view name) const { return flags.contains(name); }
    // The option's value, empty if not given.
    std::string value(std::string_view name) const;
    // A whole number, as "12", " 12 " or "+12"; nothing for anything else.
    std::optional<std::uint64_t> number(std::string_view name) const;
};

// The intake options' names.
Names intakeFlags();
Names intakeValues();

// The intake options in `a`; nullopt after a message prefixed with `tool`
// when a value is out of range (*exitCode 2) or a confirmation file cannot be
// read (*exitCode 1).
std::optional<IntakeOptions> intakeOptions(const Args &a, std::string_view tool, int *exitCode);

// The whole file, or nullopt with *problem saying what to do (no such
// file, a folder, cannot be read).
std::optional<std::string> readInputFile(std::string_view path, std::string *problem);
// The same, printing "FILE: 错误: …" when it fails.
std::optional<std::string> readInput(std::string_view path);

// What follows the intake's findings: how many were left unlisted, if any,
// and the summary line ("FILE: 1277 条记录，0 个错误，0 个警告（编码 UTF-8）").
std::vector<std::string> intakeClosingLines(std::string_view file, const IntakeResult &result);
// Prints the intake's findings and those lines; true if there was no error.
bool reportIntake(std::string_view file, const IntakeResult &result);

} // namespace roster::tools
