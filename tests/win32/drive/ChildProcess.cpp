#include "tests/win32/drive/ChildProcess.h"

#include "tests/win32/drive/WindowTools.h"

namespace driver {

ChildProcess::~ChildProcess()
{
    kill();
}

bool ChildProcess::start(const std::wstring &exe, const std::wstring &arguments, std::string *error)
{
    kill();
    const std::size_t slash = exe.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : exe.substr(0, slash);
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // Wine now and then fails a start with ERROR_INTERNAL_ERROR on a busy
    // machine before the program runs any of its code; a second try starts it.
    DWORD why = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           folder.c_str(), &startup, &m_info))
            return true;
        m_info = {};
        why = GetLastError();
        if (why != ERROR_INTERNAL_ERROR)
            break;
        Sleep(500);
    }
    *error = "CreateProcessW failed for " + utf8(exe) + ", error " + std::to_string(why);
    return false;
}

bool ChildProcess::running() const
{
    return m_info.hProcess && WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout, DWORD *exitCode) const
{
    if (!m_info.hProcess ||
        WaitForSingleObject(m_info.hProcess, DWORD(timeout.count())) != WAIT_OBJECT_0)
        return false;
    GetExitCodeProcess(m_info.hProcess, exitCode);
    return true;
}

void ChildProcess::kill()
{
    if (m_info.hProcess) {
        if (running()) {
            TerminateProcess(m_info.hProcess, 99);
            WaitForSingleObject(m_info.hProcess, 10000);
        }
        CloseHandle(m_info.hProcess);
        CloseHandle(m_info.hThread);
    }
    m_info = {};
}

} // namespace driver
