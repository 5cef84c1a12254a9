// score-query.exe: the query window on the roster built into this program,
// with the dialog manager's Tab navigation between its controls.
#include "app/win32/BuildConfig.h"
#include "app/win32/Form1.h"
#include "app/win32/WideText.h"
#include "roster/core/BuiltInRoster.h"

#include <windows.h>

#include <commctrl.h>

namespace {

constexpr std::u16string_view kStartFailed =
    u"程序窗口未能创建，程序无法运行。请重新启动计算机后再试。";

int startFailed()
{
    MessageBoxW(nullptr, win32::toWide(kStartFailed).c_str(),
                win32::toWide(win32::build::kAppTitle).c_str(), MB_OK | MB_ICONERROR);
    return 1;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    // The version 6 controls that the manifest asks for.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    if (!win32::Form1::registerClasses(instance))
        return startFailed();
    win32::Form1 form(roster::builtInRoster(), {std::u16string(win32::build::kAppTitle),
                                                std::u16string(win32::build::kContactPhone)});
    if (!form.create(instance))
        return startFailed();
    form.show(showCommand);

    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        HWND window = form.hwnd();
        if (window && IsDialogMessageW(window, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}
