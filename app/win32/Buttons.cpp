#include "app/win32/Buttons.h"

#include <commctrl.h>

namespace win32::buttons {

namespace {

constexpr UINT_PTR kNeverDefault = 1;
constexpr UINT_PTR kHotTracking = 2;
constexpr wchar_t kHotProperty[] = L"ScoreQuery.Hot";

LRESULT CALLBACK neverDefaultProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR)
{
    switch (message) {
    case WM_GETDLGCODE:
        return DefSubclassProc(button, message, wParam, lParam) &
               ~LRESULT(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    case WM_NCDESTROY:
        RemoveWindowSubclass(button, neverDefaultProc, id);
        break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

LRESULT CALLBACK hotTrackingProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR id, DWORD_PTR)
{
    switch (message) {
    case WM_MOUSEMOVE:
        if (!GetPropW(button, kHotProperty)) {
            SetPropW(button, kHotProperty, reinterpret_cast<HANDLE>(1));
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, button, 0};
            TrackMouseEvent(&track);
            InvalidateRect(button, nullptr, FALSE);
        }
        break;
    case WM_MOUSELEAVE:
        RemovePropW(button, kHotProperty);
        InvalidateRect(button, nullptr, FALSE);
        break;
    case WM_NCDESTROY:
        RemovePropW(button, kHotProperty);
        RemoveWindowSubclass(button, hotTrackingProc, id);
        break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

} // namespace

void neverDefault(HWND button)
{
    SetWindowSubclass(button, neverDefaultProc, kNeverDefault, 0);
}

void trackHot(HWND button)
{
    SetWindowSubclass(button, hotTrackingProc, kHotTracking, 0);
}

bool isHot(HWND button)
{
    return GetPropW(button, kHotProperty) != nullptr;
}

} // namespace win32::buttons
