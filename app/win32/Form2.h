// Form2, the instructions panel as a Win32 window: a borderless popup
// (WS_POPUP, window class "ScoreQueryForm2") with no owner, kept out of the
// taskbar (WS_EX_TOOLWINDOW), holding one STATIC label (id 2000) with the
// instructions. It never becomes the active window: shown without
// activation, WS_EX_NOACTIVATE, and no activation by a click on it, so Form1
// keeps its active caption and the keyboard. Created hidden; Form1's panel
// access runs its Load. Once the window system has closed it, it counts as
// gone (isAlive). Its geometry in twips, its DPI and its window procedure
// are FormWindow's.
#pragma once

#include "app/form/FormView.h"
#include "app/win32/FormWindow.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace win32 {

class Form2 : public FormWindow<form::Form2View>
{
public:
    static constexpr wchar_t kClassName[] = L"ScoreQueryForm2";
    static constexpr int kLabel1Id = 2000;

    static bool registerClass(HINSTANCE instance);

    explicit Form2(std::u16string_view contactPhone);
    ~Form2() override;
    Form2(const Form2 &) = delete;
    Form2 &operator=(const Form2 &) = delete;

    // False if Windows would not make the window.
    bool create(HINSTANCE instance);
    bool isAlive() const { return m_hwnd != nullptr; }
    void destroy();

    // form::Form2View; its geometry is FormWindow's.
    bool isShown() override;
    void show() override;
    void hide() override;

private:
    void windowGone() override { Label1 = nullptr; }
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void layOut() override;

    HWND Label1 = nullptr;
    std::u16string m_instructions;
};

} // namespace win32
