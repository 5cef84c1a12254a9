#include "Program.h"

#include "tests/win32/drive/WindowTools.h"

namespace driver {

bool Program::launch(const std::wstring &exe, std::string *error)
{
    kill();
    return m_process.start(exe, {}, error);
}

bool Program::start(const std::wstring &exe, std::string *error)
{
    const auto begin = std::chrono::steady_clock::now();
    if (!launch(exe, error))
        return false;
    const bool shown = waitUntil(
        [&] {
            for (HWND w : topLevelWindows(m_process.id(), 0, kForm1Class))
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
    const auto panels = topLevelWindows(m_process.id(), 0, kForm2Class);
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

bool Program::sync(std::chrono::milliseconds timeout) const
{
    DWORD_PTR result = 0;
    return m_form1 &&
           SendMessageTimeoutW(m_form1, WM_NULL, 0, 0, SMTO_NORMAL, UINT(timeout.count()), &result);
}

void Program::kill()
{
    m_process.kill();
    m_form1 = nullptr;
    m_thread = 0;
}

} // namespace driver
