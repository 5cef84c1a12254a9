// A program the driver starts from its own folder and ends again: its
// process handle, whether it still runs, its exit code.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>

namespace driver {

class ChildProcess
{
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    // One still running is ended (TerminateProcess), so the next part of a
    // test starts from a fresh one.
    ~ChildProcess();

    // `exe`, quoted, then `arguments` as given, in the folder of `exe`; the
    // error says why not. One started before is ended first.
    bool start(const std::wstring &exe, const std::wstring &arguments, std::string *error);
    bool running() const;
    // Waits for the process to end; its exit code then.
    bool waitForExit(std::chrono::milliseconds timeout, DWORD *exitCode) const;
    void kill();

    DWORD id() const { return m_info.dwProcessId; }
    HANDLE handle() const { return m_info.hProcess; }

private:
    PROCESS_INFORMATION m_info{};
};

} // namespace driver
