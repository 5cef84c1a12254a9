#include "app/win32/MessageBox.h"

#include "app/form/Texts.h"
#include "app/win32/WideText.h"

namespace win32 {

namespace {

// One box at a time on this thread: the hook lives for one MessageBoxW.
HHOOK g_hook = nullptr;

// The box's first activation is the moment its button exists and is not yet
// shown: caption it then.
LRESULT CALLBACK captionOk(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(box, className, int(std::size(className)));
        if (std::wstring_view(className) == L"#32770") {
            if (HWND ok = GetDlgItem(box, IDOK))
                SetWindowTextW(ok, toWide(form::texts::kOk).c_str());
        }
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

} // namespace

void showMessage(HWND owner, std::u16string_view caption, std::u16string_view prompt)
{
    const std::wstring c = toWide(caption);
    const std::wstring p = toWide(prompt);
    g_hook = SetWindowsHookExW(WH_CBT, captionOk, nullptr, GetCurrentThreadId());
    MessageBoxW(owner, p.c_str(), c.c_str(), MB_OK | MB_APPLMODAL);
    if (g_hook)
        UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
}

} // namespace win32
