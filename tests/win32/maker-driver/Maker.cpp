#include "Maker.h"

#include "tests/win32/drive/WindowTools.h"

#include <commctrl.h>

namespace maker {

using namespace std::chrono_literals;

namespace {

constexpr UINT kMessageTimeoutMs = 5000;
// Longer than any cell's text the window shows: a finding says what is
// wrong and what to do in a sentence or two.
constexpr int kCellChars = 4096;

// Memory lent in another process for one message's structure and text.
class Remote
{
public:
    Remote(HANDLE process, std::size_t size)
        : m_process(process)
        , m_size(size)
    {
        m_at = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    Remote(const Remote &) = delete;
    Remote &operator=(const Remote &) = delete;
    ~Remote()
    {
        if (m_at)
            VirtualFreeEx(m_process, m_at, 0, MEM_RELEASE);
    }
    explicit operator bool() const { return m_at != nullptr; }
    char *at() const { return static_cast<char *>(m_at); }
    bool write(std::size_t offset, const void *data, std::size_t size) const
    {
        SIZE_T done = 0;
        return offset + size <= m_size &&
               WriteProcessMemory(m_process, at() + offset, data, size, &done) && done == size;
    }
    bool read(std::size_t offset, void *data, std::size_t size) const
    {
        SIZE_T done = 0;
        return offset + size <= m_size &&
               ReadProcessMemory(m_process, at() + offset, data, size, &done) && done == size;
    }

private:
    HANDLE m_process;
    std::size_t m_size;
    void *m_at = nullptr;
};

bool sendTimeout(HWND window, UINT message, WPARAM w, LPARAM l, DWORD_PTR *result)
{
    return SendMessageTimeoutW(window, message, w, l, SMTO_ABORTIFHUNG, kMessageTimeoutMs, result);
}

// One text out of the window's process: STRUCT written at the start of the
// lent memory with its text pointer aimed just after it, MESSAGE sent, and
// the text read back.
template <typename Struct>
std::optional<std::wstring> remoteText(HANDLE process, HWND target, UINT message, WPARAM w,
                                       Struct s)
{
    const std::size_t textAt = (sizeof(Struct) + 15) / 16 * 16;
    Remote remote(process, textAt + kCellChars * sizeof(wchar_t));
    if (!remote)
        return std::nullopt;
    s.pszText = reinterpret_cast<LPWSTR>(remote.at() + textAt);
    s.cchTextMax = kCellChars;
    const wchar_t none = 0;
    DWORD_PTR result = 0;
    if (!remote.write(0, &s, sizeof(s)) || !remote.write(textAt, &none, sizeof(none)) ||
        !sendTimeout(target, message, w, reinterpret_cast<LPARAM>(remote.at()), &result))
        return std::nullopt;
    std::wstring text(kCellChars, L'\0');
    if (!remote.read(textAt, text.data(), text.size() * sizeof(wchar_t)))
        return std::nullopt;
    text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
    return text;
}

} // namespace

bool Maker::start(const std::wstring &exe, const std::wstring &file, std::string *error)
{
    m_window = nullptr;
    if (!m_process.start(exe, file.empty() ? std::wstring() : L"\"" + file + L"\"", error))
        return false;
    const bool shown = driver::waitUntil(
        [&] {
            for (HWND w : driver::topLevelWindows(m_process.id(), 0, controls::kWindowClass))
                if (IsWindowVisible(w)) {
                    m_window = w;
                    return true;
                }
            return !running();
        },
        60s, 10ms);
    if (!shown || !m_window) {
        *error = running() ? "no visible ScoreQueryMakerWindow within 60 s"
                           : "the program ended before showing its window";
        return false;
    }
    return true;
}

bool Maker::sync(std::chrono::milliseconds timeout) const
{
    DWORD_PTR result = 0;
    return m_window && SendMessageTimeoutW(m_window, WM_NULL, 0, 0, SMTO_NORMAL,
                                           UINT(timeout.count()), &result);
}

void Maker::kill()
{
    m_process.kill();
    m_window = nullptr;
}

HWND Maker::dialog() const
{
    for (HWND w : driver::topLevelWindows(m_process.id(), 0, L"#32770"))
        if (w != m_window && IsWindowVisible(w))
            return w;
    return nullptr;
}

bool Maker::pick(controls::Id combo, const std::wstring &entry, std::string *error)
{
    const HWND box = control(combo);
    DWORD_PTR index = DWORD_PTR(CB_ERR);
    if (!entry.empty() && entry.front() == L'#') {
        index = DWORD_PTR(_wtoi(entry.c_str() + 1));
    } else if (!sendTimeout(box, CB_FINDSTRINGEXACT, WPARAM(-1),
                            reinterpret_cast<LPARAM>(entry.c_str()), &index) ||
               LRESULT(index) == CB_ERR) {
        *error = "no entry " + driver::utf8(entry);
        return false;
    }
    DWORD_PTR result = 0;
    if (!sendTimeout(box, CB_SETCURSEL, index, 0, &result) || LRESULT(result) == CB_ERR) {
        *error = "no entry at " + std::to_string(index);
        return false;
    }
    return sendTimeout(m_window, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(box), &result);
}

std::optional<std::vector<std::wstring>> Maker::listColumns(controls::Id list,
                                                            std::string *error) const
{
    DWORD_PTR header = 0, count = 0;
    if (!sendTimeout(control(list), LVM_GETHEADER, 0, 0, &header) || !header ||
        !sendTimeout(reinterpret_cast<HWND>(header), HDM_GETITEMCOUNT, 0, 0, &count)) {
        *error = "no header";
        return std::nullopt;
    }
    std::vector<std::wstring> names;
    for (int c = 0; c < int(count); ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        const auto text =
            remoteText(m_process.handle(), control(list), LVM_GETCOLUMNW, WPARAM(c), column);
        if (!text) {
            *error = "column " + std::to_string(c) + " could not be read";
            return std::nullopt;
        }
        names.push_back(*text);
    }
    return names;
}

std::optional<std::vector<std::vector<std::wstring>>> Maker::listRows(controls::Id list,
                                                                      std::string *error) const
{
    const auto columns = listColumns(list, error);
    DWORD_PTR count = 0;
    if (!columns || !sendTimeout(control(list), LVM_GETITEMCOUNT, 0, 0, &count)) {
        if (error->empty())
            *error = "no item count";
        return std::nullopt;
    }
    std::vector<std::vector<std::wstring>> rows;
    for (int r = 0; r < int(count); ++r) {
        std::vector<std::wstring> cells;
        for (int c = 0; c < int(columns->size()); ++c) {
            LVITEMW item{};
            item.iSubItem = c;
            const auto text =
                remoteText(m_process.handle(), control(list), LVM_GETITEMTEXTW, WPARAM(r), item);
            if (!text) {
                *error = "row " + std::to_string(r) + " column " + std::to_string(c) +
                         " could not be read";
                return std::nullopt;
            }
            cells.push_back(*text);
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::optional<std::wstring> clipboardText()
{
    // The window may still hold the clipboard open for a moment.
    if (!driver::waitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 5s, 20ms))
        return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *p = static_cast<const wchar_t *>(GlobalLock(data))) {
            text = std::wstring(p);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

std::optional<std::wstring> copiedBy(HWND button, std::chrono::milliseconds timeout)
{
    const DWORD before = GetClipboardSequenceNumber();
    if (!driver::postClick(button) ||
        !driver::waitUntil([&] { return GetClipboardSequenceNumber() != before; }, timeout, 10ms))
        return std::nullopt;
    return clipboardText();
}

} // namespace maker
