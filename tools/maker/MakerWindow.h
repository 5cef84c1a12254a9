// The office's release window: choose the roster (or drop it on the window
// or the .exe), see what the release will read, set the build values and
// press 制作. The release runs on a worker thread through the release
// library with this program's folder (the kit) as the folder of stock
// programs; the window follows it by a timer, a few times a second, and
// can stop it. The settings of the last release made are kept beside the
// program (release::kSettingsFile). Controls and their IDs are
// MakerControls.h's.
#pragma once

#include "tools/release/Estimate.h"
#include "tools/release/Preview.h"
#include "tools/release/Release.h"
#include "tools/release/Settings.h"

#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace maker {

class MakerWindow
{
public:
    MakerWindow();
    ~MakerWindow();
    MakerWindow(const MakerWindow &) = delete;
    MakerWindow &operator=(const MakerWindow &) = delete;

    static bool registerClass(HINSTANCE instance);
    // `file`: a spreadsheet to open at once (UTF-8), or empty.
    bool create(HINSTANCE instance, const std::string &file);
    HWND hwnd() const { return m_window; }

private:
    // One row of the Findings list.
    struct Row
    {
        std::wstring place;
        std::wstring level;
        std::wstring text;
    };
    // What the worker hands the window, drained on the window's thread.
    struct Events
    {
        std::vector<Row> rows;
        std::string failure; // the last reason the release stopped
    };
    class Reporter;

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);

    void createControls();
    HWND add(int id, const wchar_t *cls, const wchar_t *text, DWORD style, DWORD exStyle = 0);
    HWND label(const wchar_t *text);
    void setFonts();
    void layout();
    int px(int units) const;
    void onCommand(int id, int code);

    void openFile(const std::string &path, const std::string &sheet);
    void showPreview();
    void chooseFile();
    void chooseOutput();
    void choosePfx();
    void restoreSettings();
    void startEstimate();
    void showEstimate();

    void make();
    std::vector<Row> valueProblems(roster::release::Request &request);
    void stop();
    void drainEvents();
    void tick();
    void finished();
    void setBusy(bool busy);
    void setFindings(const std::vector<Row> &rows);
    void appendFindings(const std::vector<Row> &rows);
    void copyFindings();
    void saveFindings();
    std::wstring findingsText() const;
    bool closeAsked();

    HWND m_window = nullptr;
    HINSTANCE m_instance = nullptr;
    int m_dpi = 96;
    HFONT m_font = nullptr;
    std::vector<std::pair<HWND, int>> m_labels; // a label and the control it names
    std::vector<HWND> m_all;
    HWND m_seedNote = nullptr;

    std::string m_file;
    std::string m_defaultOutput; // the output folder the file gave, while untouched
    std::optional<roster::release::Preview> m_preview;
    std::vector<roster::values::Strength> m_strengths;
    std::vector<Row> m_rows;

    // The key derivation's time per strength, measured off this thread.
    std::map<std::pair<std::uint64_t, std::uint64_t>, double> m_derivation;
    std::vector<std::thread> m_timers;
    bool m_timing = false;

    // The release under way.
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_working{false};
    std::unique_ptr<Reporter> m_reporter;
    std::optional<roster::release::Outcome> m_outcome;
    std::mutex m_lock;
    Events m_events;
    std::optional<roster::release::ReleaseMeter> m_meter;
    roster::release::Settings m_pending; // saved once the release is made
    bool m_signing = false;              // the release under way signs the .exe
};

} // namespace maker
