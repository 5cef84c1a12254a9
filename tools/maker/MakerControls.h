// The office's release window (发布工具.exe) as another program sees it:
// its window class, the control ID of every control a clerk uses, and the
// texts that tell its state. The window builds on these; the test driver
// operates the window through them, as a clerk would, from outside.
#pragma once

namespace maker::controls {

// Class of the main window (one per process).
inline constexpr wchar_t kWindowClass[] = L"ScoreQueryMakerWindow";

enum Id : int {
    // The spreadsheet.
    FilePath = 1001,   // read-only EDIT: the chosen file's full path
    ChooseFile = 1002, // BUTTON: the standard open dialog
    Sheet = 1003,      // COMBOBOX (drop-down list): the sheets; disabled when there is one
    Columns = 1004,    // STATIC: the columns recognised, by header and letter
    Preview = 1005,    // SysListView32 (report): the first rows, ID-card numbers masked
    Count = 1006,      // STATIC: the number of candidates, or why the file cannot be read

    // The build values.
    Title = 1010,        // EDIT: the application title
    Phone = 1011,        // EDIT: the office's phone number
    Strength = 1012,     // COMBOBOX (drop-down list): the strength, the default preselected
    StrengthInfo = 1013, // STATIC: the candidate's wait and the sealing time on this PC
    ConfirmedIds = 1014, // EDIT (multi-line): confirmed ID-card numbers ending in 000
    Seed = 1015,         // EDIT: the seed, kept beside the tool
    OutputFolder = 1016, // EDIT: where the release goes
    ChooseOutput = 1017, // BUTTON: the standard folder dialog

    // Signing (optional).
    PfxPath = 1020,     // EDIT: the code-signing certificate (.pfx), empty for none
    ChoosePfx = 1021,   // BUTTON: the standard open dialog
    PfxPassword = 1022, // EDIT (ES_PASSWORD): never stored

    // The work.
    Make = 1030,     // BUTTON "制作": enabled exactly when no release is being made
    Stop = 1031,     // BUTTON "停止": enabled exactly while a release is being made
    Progress = 1032, // msctls_progress32: 0..1000 over checking, sealing and the proof
    Stage = 1033,    // STATIC: the step under way and the remaining time
    Outcome = 1034,  // STATIC: empty until the first release ends, then starts with one
                     // of kOutcomeMade, kOutcomeFailed, kOutcomeStopped

    // Findings of the last release (or of reading the file).
    Findings = 1040,     // SysListView32 (report): 位置, 级别, 说明 (what is wrong, what to do)
    CopyFindings = 1041, // BUTTON: the whole list to the clipboard, one finding a line
    SaveFindings = 1042, // BUTTON: the standard save dialog, UTF-8 text with BOM

    // The result of the last release that was made.
    Result = 1050,     // read-only multi-line EDIT: the files made, the proof line, the SHA-256
    OpenFolder = 1051, // BUTTON: opens the output folder in Explorer
    CopySums = 1052,   // BUTTON: the SHA-256 lines to the clipboard
};

inline constexpr wchar_t kOutcomeMade[] = L"发布完毕";
inline constexpr wchar_t kOutcomeFailed[] = L"没有做成";
inline constexpr wchar_t kOutcomeStopped[] = L"已停止";

} // namespace maker::controls
