// The build values' rules, each in one place: what an office may give for
// the version, application title, phone number, key-derivation strength,
// seed, score format and confirmed ID-card numbers, their defaults, how a
// value is normalised, and the Chinese message when it is wrong. CMake asks
// them through tools/buildvalues when it configures; rostergen, rosterverify,
// the intake and the page generator use them directly. C++ standard library
// only, so CMake can compile the tool before anything else is built.
//
// Texts are UTF-8. A message may have several lines, separated by '\n';
// indented lines continue the one before.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace roster::values {

inline constexpr std::string_view kDefaultTitle = "笔试成绩查询";
inline constexpr std::string_view kDefaultPhone = "0000-0000000";

// Argon2id per guess. One pass over 128 MiB costs the candidate about what
// three passes over 64 MiB did and makes each guess hold twice the memory,
// which is what holds back guessing on graphics cards.
inline constexpr std::uint64_t kDefaultOpslimit = 1;
inline constexpr std::uint64_t kDefaultMemlimitMib = 128;
inline constexpr std::uint64_t kMaxOpslimit = 100;
inline constexpr std::uint64_t kMinMemlimitMib = 64;
inline constexpr std::uint64_t kMaxMemlimitMib = 4096;
// Passes times MiB, at least: one pass over 128 MiB, or two over 64.
inline constexpr std::uint64_t kMinPassedMib = 128;

inline constexpr int kDefaultScoreDecimals = 2;
inline constexpr int kMaxScoreDecimals = 3;
inline constexpr int kDefaultScoreMax = 100;
inline constexpr int kMinScoreMax = 1;
inline constexpr int kMaxScoreMax = 1000;

// How a message names a value: the CMake variable the office sets, or the
// roster tools' option for it.
struct Names
{
    std::string_view opslimit;
    std::string_view memlimitMib;
    std::string_view scoreDecimals;
    std::string_view scoreMax;
    std::string_view seed;
};
inline constexpr Names kVariables{
    "SCORE_QUERY_KDF_OPSLIMIT（遍数）", "SCORE_QUERY_KDF_MEMLIMIT_MIB（内存）",
    "SCORE_QUERY_SCORE_DECIMALS", "SCORE_QUERY_SCORE_MAX", "SCORE_QUERY_BUILD_SEED（种子）"};
inline constexpr Names kOptions{"--opslimit", "--memlimit-mib", "--score-decimals", "--score-max",
                                "--seed"};

// A checked value: `message` empty when it passes; `note` says how the
// value was normalised, when it was.
template <typename T> struct Checked
{
    T value{};
    std::string message;
    std::string note;
    bool ok() const { return message.empty(); }
};

// The phone number as the program shows it: full-width digits and '－'
// become ASCII and an extension written 转8001 becomes -8001; then it must
// be an area code of 3 or 4 digits starting with 0, '-', 7 or 8 digits and
// optionally '-' and up to 6 digits, or 11 digits starting with 1.
Checked<std::string> checkPhone(std::string_view given);

// The application title: not empty, and no '"', '\' or line break, which
// would break out of the quotes it is written into.
std::string titleProblem(std::string_view title);

// The release's version as the office gives it: empty, or N.N.N with an
// optional +tag of letters, digits and '.', each number at most 65535 (the
// Windows version resource's parts).
std::string versionProblem(std::string_view version, std::string_view projectVersion);
// The version the packages carry: the office's, or the project's tagged
// with the first 8 hex digits of the sealed tables' digest. The tables
// follow from the secret seed, so the tag gives nothing to someone who
// holds the list and tries corrections; anyone holding the program can
// check it against `rosterverify --tables-digest`.
std::string releaseVersion(std::string_view version, std::string_view projectVersion,
                           std::string_view tablesDigestHex);

struct Strength
{
    std::uint64_t opslimit = 0;
    std::uint64_t memlimitMib = 0;
};
// Whole numbers in range, and passes times MiB at least kMinPassedMib.
Checked<Strength> checkStrength(std::string_view opslimit, std::string_view memlimitMib,
                                const Names &names);

// Letters, digits, '.', '_' and '-'; not empty.
std::string seedProblem(std::string_view seed, const Names &names);

Checked<int> checkScoreDecimals(std::string_view text, const Names &names);
Checked<int> checkScoreMax(std::string_view text, const Names &names);

// A list of ID-card numbers as an office writes it: separated by ';', ','
// (half- or full-width), '；' or white space (ASCII or the full-width space);
// empty entries are dropped.
std::vector<std::string> splitIdList(std::string_view text);
// What is wrong with one entry of that list, said after the caller's words
// for which entry it is; empty when it is an 18-digit number ending in 000,
// the only kind that needs confirming. Shows the entry's length, never the
// entry: build logs travel.
std::string confirmedIdProblem(std::string_view id);

} // namespace roster::values
