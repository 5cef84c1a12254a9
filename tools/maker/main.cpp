// 发布工具.exe: the office's release window. Started by a double-click, or
// with one spreadsheet dropped on the .exe, which it opens. Commands are
// rostergen.exe's, in the same folder: any other arguments are answered
// with a message saying so, and exit status 2.
#include "tools/maker/MakerWindow.h"
#include "tools/maker/WinText.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <filesystem>
#include <string>

namespace {

constexpr wchar_t kCaption[] = L"成绩查询软件发布工具";

// The file given on the command line, if that is all it holds; nothing on
// a double-click; false for anything else.
bool fileArgument(std::wstring *file)
{
    int count = 0;
    LPWSTR *args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args)
        return false;
    bool ok = count == 1;
    if (count == 2) {
        std::error_code ec;
        ok = std::filesystem::is_regular_file(std::filesystem::path(args[1]), ec);
        if (ok)
            *file = args[1];
    }
    LocalFree(args);
    return ok;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    std::wstring file;
    if (!fileArgument(&file)) {
        MessageBoxW(nullptr,
                    L"发布工具不带命令参数：双击打开它，或者把名单文件拖到它上面。\n"
                    L"要在命令提示符里检查或发布名单，请用同一文件夹里的 rostergen.exe，例如：\n"
                    L"rostergen.exe check 名单.xlsx",
                    kCaption, MB_OK | MB_ICONINFORMATION);
        return 2;
    }
    // The version 6 controls that the manifest asks for; COM for the folder dialog.
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    int status = 1;
    {
        maker::MakerWindow window;
        if (!maker::MakerWindow::registerClass(instance) ||
            !window.create(instance, maker::utf8(file))) {
            MessageBoxW(nullptr, L"发布工具的窗口未能创建。请重新启动计算机后再试。", kCaption,
                        MB_OK | MB_ICONERROR);
        } else {
            MSG msg{};
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                if (IsDialogMessageW(window.hwnd(), &msg))
                    continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            status = int(msg.wParam);
        }
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return status;
}
