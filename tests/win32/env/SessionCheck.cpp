// What a zh-session.sh session must give every Windows program, checked from
// inside one: the Chinese locale and code page, the DPI asked for, a
// virtual desktop of the size asked for, the form's faces replaced by the
// Debian ones (黑体's stand-in with a space half a CJK width), Wine's own
// Marlett for the caption buttons, and a message box whose button reads 确定.
//
//   test_wine_session --dpi N --screen WxH
#include "tests/win32/drive/Report.h"
#include "tests/win32/drive/WindowTools.h"

#include <windows.h>

#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace driver;
using namespace std::chrono_literals;

namespace {

struct Face
{
    std::vector<BYTE> glyph; // 宋's outline, rendered in grey levels
    int cjkWidth = 0;        // 中
    int spaceWidth = 0;      // ' '
};

// GetTextFace answers with the name asked for, replaced or not: what tells
// two faces apart is what they draw.
Face faceFor(const wchar_t *requested)
{
    LOGFONTW lf{};
    lf.lfHeight = -24;
    lf.lfCharSet = GB2312_CHARSET;
    lstrcpynW(lf.lfFaceName, requested, LF_FACESIZE);
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    Face f;
    GLYPHMETRICS metrics{};
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const DWORD size =
        GetGlyphOutlineW(dc, L'宋', GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &identity);
    if (size != GDI_ERROR && size > 0) {
        f.glyph.resize(size);
        GetGlyphOutlineW(dc, L'宋', GGO_GRAY8_BITMAP, &metrics, size, f.glyph.data(), &identity);
    }
    SIZE cjk{}, space{};
    GetTextExtentPoint32W(dc, L"中", 1, &cjk);
    GetTextExtentPoint32W(dc, L" ", 1, &space);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    f.cjkWidth = int(cjk.cx);
    f.spaceWidth = int(space.cx);
    return f;
}

bool hasFamily(const wchar_t *family)
{
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, family, LF_FACESIZE);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(
        dc, &lf,
        [](const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM found) -> int {
            *reinterpret_cast<bool *>(found) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    SetProcessDPIAware();
    int dpi = 96, width = 0, height = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring a = argv[i];
        if (a == L"--dpi")
            dpi = _wtoi(argv[i + 1]);
        else if (a == L"--screen")
            swscanf(argv[i + 1], L"%dx%d", &width, &height);
    }
    Report r;
    r.check(GetACP() == 936, "ANSI code page 936", std::to_string(GetACP()));
    r.check(GetUserDefaultLCID() == 0x804, "user locale zh-CN (0x804)",
            std::to_string(GetUserDefaultLCID()));
    r.check(GetUserDefaultUILanguage() == 0x804, "display language zh-CN (0x804)",
            std::to_string(GetUserDefaultUILanguage()));

    HDC screen = GetDC(nullptr);
    const int logPixels = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    r.check(logPixels == dpi, "LogPixels " + std::to_string(dpi), std::to_string(logPixels));
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    r.check(sw == width && sh == height,
            "virtual desktop " + std::to_string(width) + "x" + std::to_string(height),
            std::to_string(sw) + "x" + std::to_string(sh));

    const Face uming = faceFor(L"AR PL UMing CN");
    const Face zenHei = faceFor(L"WenQuanYi Zen Hei Mono");
    r.check(!uming.glyph.empty() && !zenHei.glyph.empty() && uming.glyph != zenHei.glyph,
            "AR PL UMing CN and WenQuanYi Zen Hei Mono are installed and differ");
    for (const auto &[requested, wanted, face] :
         {std::tuple{L"宋体", "AR PL UMing CN", &uming},
          std::tuple{L"SimSun", "AR PL UMing CN", &uming},
          std::tuple{L"黑体", "WenQuanYi Zen Hei Mono", &zenHei},
          std::tuple{L"SimHei", "WenQuanYi Zen Hei Mono", &zenHei}})
        r.check(faceFor(requested).glyph == face->glyph,
                utf8(requested) + " is drawn in " + wanted);
    const Face hei = faceFor(L"黑体");
    r.check(hei.spaceWidth * 2 == hei.cjkWidth, "黑体's space is half a CJK width at 24 px",
            std::to_string(hei.spaceWidth) + " and " + std::to_string(hei.cjkWidth));
    r.check(hasFamily(L"Marlett"), "Wine's Marlett is there for the caption buttons");

    // A message box of this process, read as the driver reads the program's.
    std::thread box([] { MessageBoxW(nullptr, L"检查", L"会话检查", MB_OK); });
    const DWORD self = GetCurrentProcessId();
    HWND dialog = nullptr;
    waitUntil(
        [&] {
            for (HWND w : topLevelWindows(self, 0, L"#32770"))
                if (IsWindowVisible(w))
                    dialog = w;
            return dialog != nullptr;
        },
        10s);
    if (!r.check(dialog != nullptr, "a message box opens")) {
        // Nothing can close what never showed: end without waiting for it.
        box.detach();
        ExitProcess(UINT(r.finish()));
    }
    const HWND ok = GetDlgItem(dialog, IDOK);
    r.check(ok && windowText(ok) == L"确定", "its OK button reads 确定",
            ok ? "\"" + utf8(windowText(ok)) + "\"" : "no button");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    box.join();
    return r.finish();
}
