// score-query.exe started as a candidate starts it, and its windows found
// the way any other program finds them: Form1 by class and process, its
// controls by id, the panel and the message box by class and thread.
#pragma once

#include "ProgramWindows.h"
#include "tests/win32/drive/ChildProcess.h"

#include <windows.h>

#include <chrono>
#include <string>

namespace driver {

class Program
{
public:
    Program() = default;
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // Starts the program and waits until Form1 is visible; the error says
    // what did not happen.
    bool start(const std::wstring &exe, std::string *error);
    // Only starts it, as start() does, and waits for nothing.
    bool launch(const std::wstring &exe, std::string *error);

    HWND form1() const { return m_form1; }
    // A control of Form1 by its place in the tab order (tests/support/Design.h).
    HWND control(int place) const { return GetDlgItem(m_form1, kFirstControlId + place); }
    DWORD processId() const { return m_process.id(); }
    DWORD threadId() const { return m_thread; }
    std::chrono::milliseconds startTime() const { return m_startTime; }

    // The panel window, if one exists.
    HWND panel() const;
    // The visible dialog windows of Form1's thread (a message box).
    HWND messageBox() const;

    bool running() const { return m_process.running(); }
    // Waits for the process to end; its exit code then.
    bool waitForExit(std::chrono::milliseconds timeout, DWORD *exitCode) const
    {
        return m_process.waitForExit(timeout, exitCode);
    }
    // Returns once Form1's thread has handled everything before, a message
    // box's loop included; false if it did not answer in time.
    bool sync(std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    void kill();

private:
    // A program still running at the end of a part is ended with it: the
    // next part starts from a fresh one.
    ChildProcess m_process;
    HWND m_form1 = nullptr;
    DWORD m_thread = 0;
    std::chrono::milliseconds m_startTime{};
};

} // namespace driver
