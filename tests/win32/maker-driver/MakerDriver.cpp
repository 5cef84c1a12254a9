// Drives 发布工具.exe from outside, as a clerk would and as another Windows
// program can, through a script of steps; one line per step, and the exit
// status is 1 if any failed. A failed step ends the script (and the window):
// what follows would only measure the failure.
//
//   maker-driver.exe --steps FILE [--dpi N]
//
// FILE is UTF-8 (nothing Chinese travels on Wine's command line), one step a
// line, blank lines and lines starting with # passed over. Paths may be Unix
// paths (Wine's drive Z:). FIELD is a name of MakerControls.h (Title,
// OutputFolder, Make, ...); TEXT is the rest of the line, "\n" in it a line
// break.
//
//   exe PATH               the 发布工具.exe to start
//   start [FILE]           start it in its folder (FILE as its argument, as
//                          when dropped on it); wait for its window
//   choose FILE            ChooseFile; in the open dialog FILE typed into the
//                          file-name field, Enter; FilePath then shows FILE
//   set FIELD TEXT         a field's text, as typed
//   pick FIELD ENTRY       a combo box entry by its text, or #INDEX
//   expect FIELD TEXT      FIELD shows TEXT
//   enabled FIELD yes|no   FIELD is enabled, or not
//   wait-text FIELD SECONDS TEXT   until FIELD's text holds TEXT (nothing: any text)
//   wait-progress N SECONDS        until Progress reaches N of 1000
//   make                   press Make (enabled, Stop disabled)
//   outcome made|failed|stopped SECONDS
//                          until the release ends: Outcome no longer what it
//                          was at make, Make enabled again; Outcome must start
//                          with that kind's text. Prints the time from make.
//   stop                   press Stop
//   close                  close the window (WM_CLOSE, as its close box)
//   answer yes|no          the process's message box: 是 and 否, press one
//   wait-dialog SECONDS    until a dialog of the process is open
//   exits SECONDS          the process ends within SECONDS, exit code 0
//   text FIELD FILE        FIELD's text into FILE (UTF-8)
//   findings FILE          the Findings list into FILE, a row a line, cells
//                          separated by tabs; its columns must be 位置, 级别,
//                          说明, and CopyFindings must put the same rows on
//                          the clipboard
//   copy FIELD FILE        press the button FIELD (CopySums); the clipboard's
//                          text into FILE
//   shot FILE              a PNG of the window, with its open dialog
//   sleep MS
#include "Maker.h"

#include "tests/win32/drive/Report.h"
#include "tests/win32/drive/ScreenShot.h"
#include "tests/win32/drive/WindowTools.h"
#include "tools/maker/MakerControls.h"

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace driver;
using namespace maker;
using namespace std::chrono_literals;

namespace {

namespace c = maker::controls;

constexpr auto kStateTimeout = 10s;
constexpr auto kDialogTimeout = 20s;

constexpr std::array<std::pair<const char *, c::Id>, 28> kFields = {{
    {"FilePath", c::FilePath},
    {"ChooseFile", c::ChooseFile},
    {"Sheet", c::Sheet},
    {"Columns", c::Columns},
    {"Preview", c::Preview},
    {"Count", c::Count},
    {"Title", c::Title},
    {"Phone", c::Phone},
    {"Strength", c::Strength},
    {"StrengthInfo", c::StrengthInfo},
    {"ConfirmedIds", c::ConfirmedIds},
    {"Seed", c::Seed},
    {"OutputFolder", c::OutputFolder},
    {"ChooseOutput", c::ChooseOutput},
    {"PfxPath", c::PfxPath},
    {"ChoosePfx", c::ChoosePfx},
    {"PfxPassword", c::PfxPassword},
    {"Make", c::Make},
    {"Stop", c::Stop},
    {"Progress", c::Progress},
    {"Stage", c::Stage},
    {"Outcome", c::Outcome},
    {"Findings", c::Findings},
    {"CopyFindings", c::CopyFindings},
    {"SaveFindings", c::SaveFindings},
    {"Result", c::Result},
    {"OpenFolder", c::OpenFolder},
    {"CopySums", c::CopySums},
}};

std::optional<c::Id> fieldNamed(const std::string &name)
{
    for (const auto &[n, id] : kFields)
        if (name == n)
            return id;
    return std::nullopt;
}

std::string firstWord(std::string *rest)
{
    const std::size_t space = rest->find(' ');
    std::string word = rest->substr(0, space);
    *rest = space == std::string::npos ? std::string() : rest->substr(space + 1);
    return word;
}

// "\n" in a step's text is a line break, as an EDIT control holds one.
std::wstring typed(const std::string &text)
{
    std::wstring out = wide(text);
    for (std::size_t at = 0; (at = out.find(L"\\n", at)) != std::wstring::npos; at += 2)
        out.replace(at, 2, L"\r\n");
    return out;
}

bool startsWith(std::wstring_view text, std::wstring_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool sameText(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::vector<std::wstring> linesOf(const std::wstring &text)
{
    std::vector<std::wstring> lines;
    std::wstringstream in(text);
    for (std::wstring line; std::getline(in, line);) {
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

bool writeUtf8(const std::wstring &path, const std::wstring &text)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    const std::string bytes = utf8(text);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

class Script
{
public:
    explicit Script(Report &report)
        : r(report)
    {}

    // One step; false ends the script.
    bool step(const std::string &line);

private:
    bool need(bool ok, const std::string &what, const std::string &detail = {})
    {
        return r.check(ok, what, detail);
    }
    std::optional<c::Id> field(const std::string &name)
    {
        const auto id = fieldNamed(name);
        if (!id)
            r.check(false, "a field named " + name, "MakerControls.h has none");
        else if (!m.window())
            r.check(false, name, "the window is not started");
        return m.window() ? id : std::nullopt;
    }
    std::wstring text(c::Id id) const { return windowText(m.control(id)); }
    bool enabled(c::Id id) const { return IsWindowEnabled(m.control(id)) != FALSE; }

    bool start(const std::string &file);
    bool choose(const std::string &file);
    bool outcome(const std::string &kind, int seconds);
    bool answer(const std::string &which);
    bool findings(const std::string &file);
    bool shot(const std::string &file);

    Report &r;
    Maker m;
    std::wstring m_exe;
    std::wstring m_outcomeAtMake;
    std::chrono::steady_clock::time_point m_madeAt{};
};

bool Script::start(const std::string &file)
{
    std::string error;
    const std::wstring argument = file.empty() ? std::wstring() : windowsPath(file);
    const auto begin = std::chrono::steady_clock::now();
    if (!need(m.start(m_exe, argument, &error),
              "发布工具.exe starts and shows its window" +
                  (file.empty() ? std::string() : " with " + file + " as its argument"),
              error))
        return false;
    r.note("window visible " +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - begin)
                              .count()) +
           " ms after CreateProcessW");
    return need(enabled(c::Make) && !enabled(c::Stop), "idle at start: Make enabled, Stop not");
}

bool Script::choose(const std::string &file)
{
    const std::wstring path = windowsPath(file);
    postClick(m.control(c::ChooseFile));
    HWND dialog = nullptr;
    if (!need(waitUntil([&] { return (dialog = m.dialog()) != nullptr; }, kDialogTimeout, 20ms),
              "ChooseFile opens the open dialog"))
        return false;
    // The file-name field: a combo box in the Explorer-style dialog (cmb13),
    // an edit in the old one (edt1).
    HWND name = GetDlgItem(dialog, 0x47c);
    if (!name)
        name = GetDlgItem(dialog, 0x480);
    if (!need(name != nullptr, "the open dialog has a file-name field"))
        return false;
    setWindowText(name, path);
    // What the 打开 button sends: a key pressed through the system's input
    // goes to whichever window is in front, which other tests' windows in
    // the same session may be.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    if (!need(
            waitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, kStateTimeout),
            "打开 in the open dialog takes " + file,
            IsWindow(dialog) ? "the dialog is still open: " + utf8(windowText(dialog)) : ""))
        return false;
    m.sync();
    return need(waitUntil([&] { return sameText(text(c::FilePath), path); }, kStateTimeout),
                "FilePath shows the chosen file", utf8(text(c::FilePath)));
}

bool Script::outcome(const std::string &kind, int seconds)
{
    const std::wstring_view want = kind == "made"      ? c::kOutcomeMade
                                   : kind == "failed"  ? c::kOutcomeFailed
                                   : kind == "stopped" ? c::kOutcomeStopped
                                                       : std::wstring_view();
    if (!need(!want.empty(), "outcome " + kind, "not made, failed or stopped"))
        return false;
    std::wstring now;
    const bool ended = waitUntil(
        [&] {
            now = text(c::Outcome);
            return !now.empty() && now != m_outcomeAtMake && enabled(c::Make);
        },
        std::chrono::seconds(seconds), 5ms);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_madeAt)
            .count();
    if (!need(ended, "the release ends within " + std::to_string(seconds) + " s",
              "Outcome " + utf8(now) + ", Stage " + utf8(text(c::Stage))))
        return false;
    const std::wstring first = linesOf(now).empty() ? now : linesOf(now).front();
    std::printf("make to outcome: %.1f ms (%s)\n", ms, utf8(first).c_str());
    std::fflush(stdout);
    return need(startsWith(now, want), "Outcome starts with " + utf8(want), utf8(now)) &&
           need(enabled(c::Make) && !enabled(c::Stop), "idle again: Make enabled, Stop not");
}

bool Script::answer(const std::string &which)
{
    HWND box = nullptr;
    if (!need(waitUntil([&] { return (box = m.dialog()) != nullptr; }, kDialogTimeout, 20ms),
              "a message box opens"))
        return false;
    m.sync();
    std::wstring said;
    for (HWND child : childWindows(box))
        if (sameText(className(child), L"Static") && !windowText(child).empty())
            said += windowText(child);
    r.note("the box says " + utf8(said));
    const HWND yes = GetDlgItem(box, IDYES), no = GetDlgItem(box, IDNO);
    if (!need(yes && no && windowText(yes).find(L"是") != std::wstring::npos &&
                  windowText(no).find(L"否") != std::wstring::npos,
              "the box asks 是 or 否"))
        return false;
    r.check(GetWindow(box, GW_OWNER) == m.window(), "the box is owned by the window");
    postClick(which == "yes" ? yes : no);
    return need(waitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, kStateTimeout),
                "the box closes with " + std::string(which == "yes" ? "是" : "否"));
}

bool Script::findings(const std::string &file)
{
    std::string error;
    const auto columns = m.listColumns(c::Findings, &error);
    if (!need(columns.has_value(), "the Findings list's columns", error))
        return false;
    const std::vector<std::wstring> want = {L"位置", L"级别", L"说明"};
    std::string shown;
    for (const std::wstring &name : *columns)
        shown += utf8(name) + " ";
    if (!need(*columns == want, "the Findings list's columns are 位置, 级别, 说明", shown))
        return false;
    const auto rows = m.listRows(c::Findings, &error);
    if (!need(rows.has_value(), "the Findings list's rows", error))
        return false;
    std::wstring listed;
    for (const auto &row : *rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            listed += (i ? L"\t" : L"") + row[i];
        listed += L"\n";
    }
    r.note(std::to_string(rows->size()) + " findings listed");
    if (!need(writeUtf8(windowsPath(file), listed), "findings written to " + file))
        return false;

    // What a clerk pastes: every row, its cells in order on its line.
    const auto copied = copiedBy(m.control(c::CopyFindings), kStateTimeout);
    if (!need(copied.has_value(), "CopyFindings puts text on the clipboard"))
        return false;
    std::vector<std::wstring> lines = linesOf(*copied);
    if (lines.size() == rows->size() + 1 && lines.front().find(L"位置") != std::wstring::npos &&
        lines.front().find(L"说明") != std::wstring::npos)
        lines.erase(lines.begin());
    std::string mismatch;
    if (lines.size() != rows->size())
        mismatch =
            std::to_string(lines.size()) + " lines for " + std::to_string(rows->size()) + " rows";
    for (std::size_t i = 0; i < lines.size() && i < rows->size() && mismatch.empty(); ++i) {
        std::size_t at = 0;
        for (const std::wstring &cell : (*rows)[i]) {
            at = lines[i].find(cell, at);
            if (at == std::wstring::npos) {
                mismatch = "line " + std::to_string(i + 1) + " " + utf8(lines[i]);
                break;
            }
            at += cell.size();
        }
    }
    return need(mismatch.empty(), "CopyFindings copies the listed rows, one a line", mismatch);
}

bool Script::shot(const std::string &file)
{
    m.sync();
    Sleep(300); // the last paint of every window
    RECT area = outerRect(m.window());
    if (const HWND dialog = m.dialog()) {
        const RECT d = outerRect(dialog);
        UnionRect(&area, &area, &d);
    }
    return need(Image::grab(area).savePng(windowsPath(file)), "picture " + file);
}

bool Script::step(const std::string &line)
{
    std::string rest = line;
    const std::string verb = firstWord(&rest);
    if (verb == "exe") {
        m_exe = windowsPath(rest);
        return true;
    }
    if (verb == "start")
        return start(rest);
    if (verb == "sleep") {
        Sleep(DWORD(std::stoi(rest)));
        return true;
    }
    if (verb == "exits") {
        DWORD code = 1;
        const bool ended = m.waitForExit(std::chrono::seconds(std::stoi(rest)), &code);
        return need(ended, "the process ends within " + rest + " s") &&
               need(code == 0, "exit code 0", std::to_string(code));
    }
    if (!m.window() || !m.running())
        return need(false, line, "the window is not running");
    if (verb == "choose")
        return choose(rest);
    if (verb == "set" || verb == "pick" || verb == "expect" || verb == "enabled" ||
        verb == "text" || verb == "copy") {
        const auto id = field(firstWord(&rest));
        if (!id)
            return false;
        const std::wstring value = typed(rest);
        if (verb == "set")
            return need(setWindowText(m.control(*id), value), line);
        if (verb == "pick") {
            std::string error;
            return need(m.pick(*id, value, &error), line, error);
        }
        if (verb == "expect")
            return need(text(*id) == value, line, "it shows " + utf8(text(*id)));
        if (verb == "enabled")
            return need(enabled(*id) == (rest == "yes"), line);
        if (verb == "text")
            return need(writeUtf8(windowsPath(rest), text(*id)), line);
        const auto copied = copiedBy(m.control(*id), kStateTimeout);
        return need(copied && writeUtf8(windowsPath(rest), *copied), line,
                    copied ? "" : "nothing new on the clipboard");
    }
    if (verb == "wait-text") {
        const auto id = field(firstWord(&rest));
        const int seconds = std::stoi(firstWord(&rest));
        const std::wstring want = wide(rest);
        return id && need(waitUntil(
                              [&] {
                                  const std::wstring now = text(*id);
                                  return !now.empty() && now.find(want) != std::wstring::npos;
                              },
                              std::chrono::seconds(seconds), 10ms),
                          line, "it shows " + (id ? utf8(text(*id)) : ""));
    }
    if (verb == "wait-progress") {
        const int want = std::stoi(firstWord(&rest));
        const int seconds = std::stoi(rest);
        DWORD_PTR at = 0;
        return need(waitUntil(
                        [&] {
                            SendMessageTimeoutW(m.control(c::Progress), PBM_GETPOS, 0, 0,
                                                SMTO_ABORTIFHUNG, 5000, &at);
                            return int(at) >= want;
                        },
                        std::chrono::seconds(seconds), 5ms),
                    line, "at " + std::to_string(at) + ", Stage " + utf8(text(c::Stage)));
    }
    if (verb == "make") {
        if (!need(enabled(c::Make) && !enabled(c::Stop), "Make enabled, Stop not, before make"))
            return false;
        m.sync();
        m_outcomeAtMake = text(c::Outcome);
        m_madeAt = std::chrono::steady_clock::now();
        return need(postClick(m.control(c::Make)), "press Make");
    }
    if (verb == "outcome") {
        const std::string kind = firstWord(&rest);
        return outcome(kind, std::stoi(rest));
    }
    if (verb == "stop")
        return need(enabled(c::Stop), "Stop enabled while working") &&
               need(postClick(m.control(c::Stop)), "press Stop");
    if (verb == "close")
        return need(PostMessageW(m.window(), WM_CLOSE, 0, 0) != 0, "close the window");
    if (verb == "answer")
        return answer(rest);
    if (verb == "wait-dialog")
        return need(waitUntil([&] { return m.dialog() != nullptr; },
                              std::chrono::seconds(std::stoi(rest)), 20ms),
                    line);
    if (verb == "findings")
        return findings(rest);
    if (verb == "shot")
        return shot(rest);
    return need(false, line, "no such step");
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    makeDpiAware();
    std::wstring steps;
    int dpi = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring a = argv[i];
        if (a == L"--steps")
            steps = windowsPath(utf8(argv[i + 1]));
        else if (a == L"--dpi")
            dpi = _wtoi(argv[i + 1]);
    }
    if (steps.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: maker-driver --steps FILE [--dpi N]\n");
        return 2;
    }
    Report report;
    const std::optional<std::string> script = readFile(steps);
    if (!report.check(script.has_value(), "read the steps " + utf8(steps)))
        return report.finish();
    if (dpi)
        report.check(systemDpi() == dpi, "the session runs at " + std::to_string(dpi) + " dpi",
                     std::to_string(systemDpi()));
    Script run(report);
    std::istringstream lines(*script);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        bool ok = false;
        try {
            ok = run.step(line);
        } catch (const std::exception &e) {
            report.check(false, line, std::string("a number was expected: ") + e.what());
        }
        if (!ok)
            break;
    }
    return report.finish();
}
