// 发布工具.exe started as a clerk starts it (from its folder, with or without
// a workbook as its one argument), and its window operated from outside
// through tools/maker/MakerControls.h alone: controls by id, the standard
// open dialog and the message box by class and process, the findings list
// read across processes, the clipboard as a clerk's paste would read it.
#pragma once

#include "tests/win32/drive/ChildProcess.h"
#include "tools/maker/MakerControls.h"

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace maker {

class Maker
{
public:
    Maker() = default;
    Maker(const Maker &) = delete;
    Maker &operator=(const Maker &) = delete;

    // Starts EXE in its own folder, with FILE as its argument if not empty,
    // and waits until its window is visible.
    bool start(const std::wstring &exe, const std::wstring &file, std::string *error);

    HWND window() const { return m_window; }
    HWND control(controls::Id id) const { return GetDlgItem(m_window, id); }
    DWORD processId() const { return m_process.id(); }

    bool running() const { return m_process.running(); }
    bool waitForExit(std::chrono::milliseconds timeout, DWORD *exitCode) const
    {
        return m_process.waitForExit(timeout, exitCode);
    }
    // Returns once the window's thread has handled what was posted before.
    bool sync(std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    void kill();

    // A visible dialog (#32770) of the process other than the window itself:
    // the open dialog or a message box.
    HWND dialog() const;

    // A combo box entry chosen as a click in its list would choose it: the
    // selection, then the notification the window gets from a click.
    bool pick(controls::Id combo, const std::wstring &entry, std::string *error);

    // The text of every cell of a report list view, row by row, read with
    // LVM_GETITEMTEXTW through memory lent in the window's process; the
    // column headers with LVM_GETCOLUMNW.
    std::optional<std::vector<std::vector<std::wstring>>> listRows(controls::Id list,
                                                                   std::string *error) const;
    std::optional<std::vector<std::wstring>> listColumns(controls::Id list,
                                                         std::string *error) const;

private:
    driver::ChildProcess m_process;
    HWND m_window = nullptr;
};

// The clipboard's Unicode text, or nothing.
std::optional<std::wstring> clipboardText();
// Presses BUTTON and waits until the clipboard holds something new.
std::optional<std::wstring> copiedBy(HWND button, std::chrono::milliseconds timeout);

} // namespace maker
