#include "tests/win32/drive/WindowTools.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace driver {

namespace {

constexpr UINT kMessageTimeoutMs = 5000;

struct Search
{
    DWORD processId;
    DWORD threadId;
    std::wstring_view windowClass;
    std::vector<HWND> found;
};

BOOL CALLBACK collectTopLevel(HWND window, LPARAM param)
{
    auto &s = *reinterpret_cast<Search *>(param);
    DWORD pid = 0;
    const DWORD tid = GetWindowThreadProcessId(window, &pid);
    if ((s.threadId && tid != s.threadId) || (s.processId && pid != s.processId))
        return TRUE;
    if (!s.windowClass.empty() && className(window) != s.windowClass)
        return TRUE;
    s.found.push_back(window);
    return TRUE;
}

BOOL CALLBACK collectChild(HWND window, LPARAM param)
{
    auto &all = *reinterpret_cast<std::pair<HWND, std::vector<HWND>> *>(param);
    // Direct children only: a control's own parts are not the form's.
    if (GetAncestor(window, GA_PARENT) == all.first)
        all.second.push_back(window);
    return TRUE;
}

} // namespace

std::string utf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wide(std::string_view utf8Text)
{
    if (utf8Text.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8Text.data(),
                                      int(utf8Text.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8Text.data(), int(utf8Text.size()),
                        out.data(), n);
    return out;
}

std::wstring windowsPath(std::string_view path)
{
    std::wstring p = wide(path);
    if (p.empty() || p.front() != L'/')
        return p;
    for (wchar_t &c : p)
        if (c == L'/')
            c = L'\\';
    return L"Z:" + p;
}

std::optional<std::string> readFile(const std::wstring &path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring className(HWND window)
{
    wchar_t name[256] = {};
    const int n = GetClassNameW(window, name, 256);
    return std::wstring(name, n > 0 ? std::size_t(n) : 0);
}

std::wstring windowText(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                             &length))
        return L"<no answer>";
    std::wstring text(std::size_t(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, WPARAM(text.size()),
                             reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             kMessageTimeoutMs, &copied))
        return L"<no answer>";
    text.resize(std::size_t(copied));
    return text;
}

bool setWindowText(HWND window, std::wstring_view text)
{
    const std::wstring copy(text);
    DWORD_PTR ok = 0;
    return SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()),
                               SMTO_ABORTIFHUNG, kMessageTimeoutMs, &ok) &&
           ok;
}

std::vector<HWND> topLevelWindows(DWORD processId, DWORD threadId, std::wstring_view windowClass)
{
    Search s{processId, threadId, windowClass, {}};
    EnumWindows(collectTopLevel, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

std::vector<HWND> childWindows(HWND parent)
{
    std::pair<HWND, std::vector<HWND>> all{parent, {}};
    EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&all));
    return all.second;
}

RECT outerRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

SIZE clientSize(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

RECT placeInParent(HWND child)
{
    RECT r = outerRect(child);
    MapWindowPoints(HWND_DESKTOP, GetAncestor(child, GA_PARENT), reinterpret_cast<POINT *>(&r), 2);
    return r;
}

HWND focusOf(DWORD threadId)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(threadId, &info) ? info.hwndFocus : nullptr;
}

HWND activeOf(DWORD threadId)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(threadId, &info) ? info.hwndActive : nullptr;
}

bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout,
               std::chrono::milliseconds poll)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(poll);
    }
}

bool postClick(HWND button)
{
    return PostMessageW(button, BM_CLICK, 0, 0) != 0;
}

bool pressKey(WORD virtualKey, WORD modifier)
{
    std::vector<INPUT> in;
    auto key = [&](WORD vk, bool up) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = vk;
        i.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        in.push_back(i);
    };
    if (modifier)
        key(modifier, false);
    key(virtualKey, false);
    key(virtualKey, true);
    if (modifier)
        key(modifier, true);
    return SendInput(UINT(in.size()), in.data(), sizeof(INPUT)) == in.size();
}

bool clickAt(POINT screen)
{
    if (!SetCursorPos(screen.x, screen.y))
        return false;
    // Each event carries the point, so that a late motion of the pointer
    // between them (a warp Wine's X driver reports afterwards) cannot move
    // the button's release off the button.
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    INPUT in[3]{};
    for (DWORD i = 0; i < 3; ++i) {
        in[i].type = INPUT_MOUSE;
        in[i].mi.dx = LONG((screen.x * 65536LL + w - 1) / w);
        in[i].mi.dy = LONG((screen.y * 65536LL + h - 1) / h);
        in[i].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    in[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    in[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    return SendInput(3, in, sizeof(INPUT)) == 3;
}

POINT centreOf(const RECT &r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string describe(const RECT &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// Looked up at run time, as the program does: the build targets Windows 7
// headers.
void makeDpiAware()
{
    using SetContext = BOOL(WINAPI *)(HANDLE);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto setContext = reinterpret_cast<SetContext>(
        reinterpret_cast<void *>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (!setContext || !setContext(reinterpret_cast<HANDLE>(-4)))
        SetProcessDPIAware();
}

int systemDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

} // namespace driver
