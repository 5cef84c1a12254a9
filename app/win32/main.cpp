// score-query.exe: the query window on the roster stamped into this program
// (image/OwnPayload.h), with the title and phone number stamped in with it,
// and the dialog manager's Tab navigation between its controls. A program
// whose payload is missing or damaged says so and ends with exit status 1.
// Both messages before Form1 are captioned with its caption: the title is in
// the payload.
#include "app/form/Texts.h"
#include "app/win32/Form1.h"
#include "app/win32/MessageBox.h"
#include "image/OwnPayload.h"
#include "roster/core/Payload.h"

#include <windows.h>

#include <commctrl.h>

namespace {

constexpr std::u16string_view kStartFailed =
    u"程序窗口未能创建，程序无法运行。请重新启动计算机后再试。";

int fail(std::u16string_view prompt)
{
    win32::showMessage(nullptr, form::texts::kForm1Caption, prompt);
    return 1;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    // The version 6 controls that the manifest asks for.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    roster::Payload payload;
    if (roster::readPayload(image::ownPayload(), payload) != roster::PayloadStatus::Ok)
        return fail(form::texts::kDamagedProgram);
    if (!win32::Form1::registerClasses(instance))
        return fail(kStartFailed);
    win32::Form1 form(payload.roster, {payload.appTitle, payload.contactPhone});
    if (!form.create(instance))
        return fail(kStartFailed);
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
