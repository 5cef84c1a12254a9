// The roster tools on Windows: the wide command line and wide file names,
// both turned from and into UTF-8 here; text on a console is written as
// its characters (WriteConsoleW), to a pipe or a file as the UTF-8 bytes, so
// that a log or a test reads what Linux writes. Release files need no mode.
#include "tools/common/Platform.h"

#include "roster/intake/Utf.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <mutex>

namespace roster::tools {

namespace {

std::u16string wide(std::string_view utf8)
{
    return utf::fromUtf8(utf8);
}

std::string narrow(const wchar_t *text)
{
    return utf::toUtf8(reinterpret_cast<const char16_t *>(text));
}

HANDLE handleOf(Stream stream)
{
    return GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

std::FILE *fileOf(Stream stream)
{
    return stream == Stream::Out ? stdout : stderr;
}

// Pipes and files get the bytes as given: no "\r\n" for "\n", as on Linux.
void binaryOutput()
{
    static std::once_flag once;
    std::call_once(once, [] {
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    });
}

// The rest of the console's line blanked, for consoles older than Windows 10
// that take no escape sequences.
void clearLineEnd(HANDLE console)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info))
        return;
    const DWORD rest = DWORD(std::max<SHORT>(0, info.dwSize.X - info.dwCursorPosition.X));
    DWORD written = 0;
    FillConsoleOutputCharacterW(console, L' ', rest, info.dwCursorPosition, &written);
}

void writeConsole(HANDLE console, std::string_view utf8)
{
    DWORD mode = 0;
    GetConsoleMode(console, &mode);
    const bool escapes = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                         SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    constexpr std::string_view kClear = "\033[K";
    while (!utf8.empty()) {
        const std::size_t at = escapes ? std::string_view::npos : utf8.find(kClear);
        const std::u16string text = wide(utf8.substr(0, at));
        DWORD written = 0;
        WriteConsoleW(console, text.data(), DWORD(text.size()), &written, nullptr);
        if (at == std::string_view::npos)
            break;
        clearLineEnd(console);
        utf8.remove_prefix(at + kClear.size());
    }
}

} // namespace

std::vector<std::string> systemArguments(int, char **)
{
    std::vector<std::string> out;
    int count = 0;
    LPWSTR *list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list)
        return out;
    for (int i = 1; i < count; ++i)
        out.push_back(narrow(list[i]));
    LocalFree(list);
    return out;
}

void write(Stream stream, std::string_view utf8)
{
    binaryOutput();
    std::FILE *f = fileOf(stream);
    std::fflush(f);
    const HANDLE h = handleOf(stream);
    DWORD mode = 0;
    if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) {
        writeConsole(h, utf8);
        return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), f);
    std::fflush(f);
}

bool isTerminal(Stream stream)
{
    DWORD mode = 0;
    const HANDLE h = handleOf(stream);
    return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

std::filesystem::path pathOf(std::string_view utf8)
{
    const std::u8string text(utf8.begin(), utf8.end());
    return std::filesystem::path(text);
}

std::FILE *openFile(const std::filesystem::path &path, const char *mode)
{
    const std::u16string wideMode = wide(mode);
    return _wfopen(path.c_str(), reinterpret_cast<const wchar_t *>(wideMode.c_str()));
}

bool makePrivateFolder(const std::filesystem::path &path, std::error_code &error)
{
    if (std::filesystem::create_directory(path, error))
        return true;
    if (!error)
        error = std::make_error_code(std::errc::file_exists);
    return false;
}

void setReleasePermissions(const std::filesystem::path &, bool, bool) {}

std::string errorText(const std::error_code &error)
{
    if (error.category() != std::system_category())
        return error.message();
    wchar_t *text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(error.value()), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (n == 0 || !text)
        return error.message();
    std::string out = narrow(text);
    LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

} // namespace roster::tools
