#include "Damaged.h"

#include "Program.h"
#include "ProgramWindows.h"
#include "tests/win32/drive/WindowTools.h"

#include <windows.h>

#include <chrono>
#include <utility>
#include <vector>

namespace driver {

namespace {

using namespace std::chrono_literals;

// Long only for a loaded machine.
constexpr auto kBoxTimeout = 60s;
constexpr auto kExitTimeout = 5s;
// A message box's static text control.
constexpr int kMessageTextId = 0xffff;

std::vector<std::pair<std::string, std::wstring>> readTable(const std::wstring &path)
{
    std::vector<std::pair<std::string, std::wstring>> cases;
    const std::string file = readFile(path).value_or("");
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        if (end == std::string::npos)
            end = file.size();
        const std::string line = file.substr(start, end - start);
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos)
            cases.emplace_back(line.substr(0, eq), windowsPath(line.substr(eq + 1)));
        start = end + 1;
    }
    return cases;
}

HWND visibleBox(const Program &p)
{
    for (HWND w : topLevelWindows(p.processId(), 0, L"#32770"))
        if (IsWindowVisible(w))
            return w;
    return nullptr;
}

} // namespace

void damagedRun(Report &r, const std::wstring &table)
{
    const auto cases = readTable(table);
    if (!r.check(!cases.empty(), "read the table of damaged programs", utf8(table)))
        return;
    for (const auto &[name, exe] : cases) {
        r.setPrefix("[" + name + "] ");
        Program p;
        std::string error;
        if (!r.check(p.launch(exe, &error), "the program starts", error))
            continue;
        HWND box = nullptr;
        if (!r.check(waitUntil([&] { return (box = visibleBox(p)) != nullptr || !p.running(); },
                               kBoxTimeout, 10ms) &&
                         box,
                     "a message box shows", p.running() ? "none within 60 s" : "the program ended"))
            continue;
        r.check(windowText(box) == wideOf(design::kForm1Caption),
                "it is captioned with Form1's caption", utf8(windowText(box)));
        const std::wstring said = windowText(GetDlgItem(box, kMessageTextId));
        r.check(said == wideOf(design::kDamagedProgram),
                "it says " + utf8(wideOf(design::kDamagedProgram)), utf8(said));
        r.check(windowText(GetDlgItem(box, IDOK)) == wideOf(design::kOk),
                "its one button reads " + utf8(wideOf(design::kOk)),
                utf8(windowText(GetDlgItem(box, IDOK))));
        r.check(topLevelWindows(p.processId(), 0, kForm1Class).empty(), "no Form1 is made");
        postClick(GetDlgItem(box, IDOK));
        DWORD code = 0;
        const bool ended = p.waitForExit(kExitTimeout, &code);
        r.check(ended && code == 1, "closing the box ends the program with exit status 1",
                ended ? "exit status " + std::to_string(code) : "still running after 5 s");
    }
    r.setPrefix({});
}

} // namespace driver
