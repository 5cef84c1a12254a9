// The office's release as one job, for rostergen's console and the release
// window alike: the roster checked with the build values, sealed, stamped
// into copies of the stock programs found in the programs folder
// (score-query, score-query.exe, score-query.html; an absent one is skipped
// and said so), the stamped .exe signed when a hook is given, the payload
// read back out of every copy, every record proven against what was read
// back, and only then the copies and their SHA256SUMS written: into a
// temporary folder beside the output folder, renamed into place once
// complete. An earlier release in the output folder is removed first, so a
// failure or a stop leaves none to mistake for this one.
//
// What happens is told to a Reporter as it goes (lines, the intake's
// findings, stages, progress); what was made comes back in the Outcome.
// Texts are UTF-8 Chinese. Toolkit-free.
#pragma once

#include "roster/intake/RosterIntake.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace roster::release {

// The version the stock programs carry, and a release's untagged base.
std::string_view projectVersion();

// The steps of a release, in order.
enum class Stage { Checking, Sealing, ReadingBack, Proving, Writing };
// "封装", "核对": what the console's progress line counts.
std::string_view stageName(Stage stage);
// "正在封装名单": the step under way, as a window shows it.
std::string_view stageTitle(Stage stage);

// A signed copy of the stamped .exe, or why it could not be signed.
struct SignResult
{
    std::vector<unsigned char> bytes;
    std::string error;
    std::vector<std::string> notes; // for the report: who signed, until when, what Windows says
};
using SignHook = std::function<SignResult(std::span<const unsigned char> pe)>;

struct Request
{
    std::string input;       // the roster: an .xlsx or a CSV, told apart by its bytes
    std::string programs;    // the folder of stock programs
    std::string output;      // the release's folder
    std::string versionFile; // optional: the release's version is written here too
    std::string seed;
    std::string title;
    std::string phone;
    std::string version; // empty: the project's, tagged from the sealed tables
    // The key derivation's strength as given (checked here); or the weakest
    // libsodium allows, for tests only.
    std::string opslimit;
    std::string memlimitMib;
    bool testFixture = false;
    IntakeOptions intake; // the sheet, the confirmed IDs, the score format
    int jobs = 0;         // 0: every usable core
    // Applied to the stamped .exe before it is read back and proven, so the
    // proof runs on the file that ships.
    SignHook sign;
};

// How a line of the report is meant.
enum class Tone {
    Report,     // how the release goes (the console's standard output)
    Failure,    // why the release stopped
    FileLine,   // a line about the roster file, already naming it ("FILE:12: 错误: …")
    FileSummary // the intake's closing lines ("FILE: 1277 条记录，0 个错误，0 个警告")
};

// Told from the job's thread, except progressed(), which the workers call
// for every record: it must be cheap and safe from several threads at once.
class Reporter
{
public:
    virtual ~Reporter() = default;
    virtual void said(std::string_view line, Tone tone) = 0;
    // One of the intake's findings: position, severity, text (`spreadsheet`:
    // the position is a row and cell of the .xlsx).
    virtual void found(const Finding &finding, bool spreadsheet) = 0;
    virtual void stageStarted(Stage stage) = 0;
    virtual void progressed(Stage stage, std::size_t done, std::size_t total) = 0;
};

enum class Ending { Made, Failed, Stopped };

struct MadeFile
{
    std::string file; // "score-query.exe"
    std::string what; // "Windows 版程序"
    std::size_t bytes = 0;
    std::string sha256; // lower-case hex
};

struct Outcome
{
    Ending ending = Ending::Failed;
    std::string folder;          // the output folder as given, cleaned
    std::vector<MadeFile> files; // the stamped programs, in the stock programs' order
    std::string proofLine; // "核对完毕：1277 名考生全部查询正确（用时 27 秒）"
    std::string version;
    std::string title;
    std::string phone; // as the programs show it
    std::size_t records = 0;
    int slots = 0;
    bool testFixture = false;
    std::vector<std::string> signingNotes; // the sign hook's notes, when the .exe was signed
};

// "  score-query.exe：Windows 版程序，736,768 字节（720 KiB）" and the rest
// of the report on a release that was made, as the console ends with it.
std::vector<std::string> madeReport(const Outcome &outcome);
// "<sha256>  score-query.exe", sorted by name: SHA256SUMS's lines.
std::vector<std::string> sumLines(const Outcome &outcome);
// Said before and after a release at the test strength.
std::string_view testOnlyNote();

// The release; `cancel`, set from another thread, stops it between records
// of the sealing and lookups of the proof (Ending::Stopped, nothing written).
Outcome makeRelease(const Request &request, Reporter &reporter,
                    const std::atomic<bool> *cancel = nullptr);

// Removes an earlier release from `dir`: what a release writes goes, and
// the folder with it, unless it holds something else, which stays (with
// the folder) and is named. Empty on success, else why it is still there.
std::string removeEarlierRelease(const std::string &dir);

} // namespace roster::release
