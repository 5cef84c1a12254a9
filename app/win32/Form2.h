// Form2, the instructions panel as a Win32 window: a borderless popup
// (WS_POPUP, window class "ScoreQueryForm2") with no owner, kept out of the
// taskbar (WS_EX_TOOLWINDOW), holding one STATIC label (id 2000) with the
// instructions. It never becomes the active window: shown without
// activation, WS_EX_NOACTIVATE, and no activation by a click on it, so Form1
// keeps its active caption and the keyboard. Created hidden; Form1's panel
// access runs its Load. Once the window system has closed it, it counts as
// gone (isAlive).
#pragma once

#include "app/form/FormView.h"
#include "app/win32/Fonts.h"
#include "app/win32/WindowProc.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace win32 {

class Form2 : public form::Form2View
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
    HWND hwnd() const { return m_hwnd; }
    void destroy();

    // form::Form2View
    bool isShown() override;
    void show() override;
    void hide() override;
    void setLeft(double twips) override;
    void setTop(double twips) override;
    void setWidth(double twips) override;
    void setHeight(double twips) override;

private:
    template <typename Window> friend LRESULT CALLBACK windowProcOf(HWND, UINT, WPARAM, LPARAM);
    void windowGone() { Label1 = nullptr; }
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void layOut();

    HWND m_hwnd = nullptr;
    HWND Label1 = nullptr;
    int m_dpi = twips::kDefaultDpi;
    FontSet m_fonts;
    std::u16string m_instructions;
};

} // namespace win32
