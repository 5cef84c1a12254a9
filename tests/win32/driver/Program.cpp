#include "Program.h"

#include "tests/win32/drive/WindowTools.h"

namespace driver {

Program::~Program()
{
    kill();
}

bool Program::launch(const std::wstring &exe, std::string *error)
{
    kill();
    std::wstring folder = exe;
    const std::size_t slash = folder.find_last_of(L"\\/");
    folder = slash == std::wstring::npos ? L"." : folder.substr(0, slash);
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &m_info)) {
        *error =
            "CreateProcessW failed for " + utf8(exe) + ", error " + std::to_string(GetLastError());
        m_info = {};
        return false;
    }
    return true;
}

bool Program::start(const std::wstring &exe, std::string *error)
{
    const auto begin = std::chrono::steady_clock::now();
    if (!launch(exe, error))
        return false;
    const bool shown = waitUntil(
        [&] {
            for (HWND w : topLevelWindows(m_info.dwProcessId, 0, kForm1Class))
                if (IsWindowVisible(w)) {
                    m_form1 = w;
                    return true;
                }
            return !running();
        },
        std::chrono::seconds(60), std::chrono::milliseconds(10));
    m_startTime = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - begin);
    if (!shown || !m_form1) {
        *error = running() ? "no visible ScoreQueryForm1 window within 60 s"
                           : "the program ended before showing its window";
        return false;
    }
    m_thread = GetWindowThreadProcessId(m_form1, nullptr);
    return true;
}

HWND Program::panel() const
{
    const auto panels = topLevelWindows(m_info.dwProcessId, 0, kForm2Class);
    return panels.empty() ? nullptr : panels.front();
}

HWND Program::messageBox() const
{
    if (!m_thread)
        return nullptr;
    for (HWND w : topLevelWindows(0, m_thread, L"#32770"))
        if (IsWindowVisible(w))
            return w;
    return nullptr;
}

bool Program::running() const
{
    return m_info.hProcess && WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}

bool Program::waitForExit(std::chrono::milliseconds timeout, DWORD *exitCode) const
{
    if (!m_info.hProcess ||
        WaitForSingleObject(m_info.hProcess, DWORD(timeout.count())) != WAIT_OBJECT_0)
        return false;
    GetExitCodeProcess(m_info.hProcess, exitCode);
    return true;
}

bool Program::sync(std::chrono::milliseconds timeout) const
{
    DWORD_PTR result = 0;
    return m_form1 &&
           SendMessageTimeoutW(m_form1, WM_NULL, 0, 0, SMTO_NORMAL, UINT(timeout.count()), &result);
}

void Program::kill()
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
    m_form1 = nullptr;
    m_thread = 0;
}

} // namespace driver
