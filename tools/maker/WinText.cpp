/*
 * Moves text between the program's UTF-8 strings and the Windows W functions. Both conversions go
 * through the roster library's own string form, and programFolder() uses them to hand its path
 * back as UTF-8.
 */
#include "tools/maker/WinText.h"

#include "app/win32/WideText.h"
#include "roster/intake/Utf.h"

#include <cstring>
#include <vector>

namespace maker {

std::wstring wide(std::string_view utf8)
{
    return win32::toWide(roster::utf::fromUtf8(utf8));
}

std::string utf8(std::wstring_view text)
{
    return roster::utf::toUtf8(win32::fromWide(text));
}

std::wstring windowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(std::size_t(length) + 1, L'\0');
    // The reported length may exceed the real one, so the string is cut to the count actually
    // copied, which also drops the place kept for the terminator.
    text.resize(std::size_t(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

bool copyToClipboard(HWND owner, std::wstring_view text)
{
    if (!OpenClipboard(owner))
        return false;
    EmptyClipboard();
    bool done = false;
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void *p = GlobalLock(memory)) {
            std::memcpy(p, text.data(), text.size() * sizeof(wchar_t));
            static_cast<wchar_t *>(p)[text.size()] = L'\0';
            GlobalUnlock(memory);
            done = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        // Once SetClipboardData succeeds the system owns the block, so it is freed here only on
        // failure.
        if (!done)
            GlobalFree(memory);
    }
    CloseClipboard();
    return done;
}

std::string programFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        // A full buffer means the path was cut short: the size doubles, 260 to 520, and the call
        // is repeated.
        if (n < buffer.size()) {
            std::wstring path(buffer.data(), n);
            const std::size_t slash = path.find_last_of(L"\\/");
            return utf8(slash == std::wstring::npos ? L"." : path.substr(0, slash));
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace maker
