// Form1, the main window in Win32: window class "ScoreQueryForm1", a fixed
// single border with a close box and no minimise or maximise box, listed in
// the taskbar; its sixteen controls made from the designed layout in tab
// order, with control ids 1000 + form::Control; and form::Form1View over them,
// so that the toolkit-free form (app/form) runs its handlers on this window.
// Clicks, Timer1's ticks and closing in any way go straight to those
// handlers. The window's geometry in twips, its DPI and its window procedure
// are FormWindow's; everything is laid out again when the DPI changes. The
// instructions panel is Form2.
#pragma once

#include "app/form/Form1.h"
#include "app/win32/Form2.h"
#include "app/win32/FormWindow.h"
#include "roster/core/SealedRoster.h"

#include <windows.h>

#include <array>
#include <memory>
#include <string>

namespace win32 {

class Form1 : public FormWindow<form::Form1View>
{
public:
    static constexpr wchar_t kClassName[] = L"ScoreQueryForm1";
    static constexpr int kFirstControlId = 1000;
    static constexpr UINT_PTR kTimer1Id = 1;

    static int controlId(form::Control control) { return kFirstControlId + int(control); }
    // Both window classes; false if Windows refused one.
    static bool registerClasses(HINSTANCE instance);

    Form1(const roster::SealedRoster &roster, form::BuildTexts texts);
    ~Form1() override;
    Form1(const Form1 &) = delete;
    Form1 &operator=(const Form1 &) = delete;

    // Creates the window with its controls as designed, runs Load and starts
    // Timer1; the window is not yet shown. False if a window could not be made.
    bool create(HINSTANCE instance);
    void show(int showCommand);

    // form::Form1View; its geometry is FormWindow's.
    std::u16string text(int index) override;
    void setText(int index, std::u16string_view text) override;
    void setShown(form::Control control, bool shown) override;
    void messageBox(std::u16string_view caption, std::u16string_view prompt) override;
    void setBusy(bool busy) override;
    void endProgram() override;
    form::Form2View *existingForm2() override;
    form::Form2View &createForm2() override;

private:
    void windowGone() override { m_controls = {}; }
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool createControls();
    // Places, sizes and fonts of every control, and the window's icons, at m_dpi.
    void layOut() override;
    void setIcons();
    SIZE outerSize(int dpi) const;
    HWND control(form::Control c) const { return m_controls[std::size_t(c)]; }
    void onCommand(int id, int code, HWND from);
    LRESULT onDrawItem(const DRAWITEMSTRUCT &item);
    LRESULT onControlColour(HDC dc, HWND from);

    HINSTANCE m_instance = nullptr;
    std::array<HWND, form::kControlCount> m_controls{};
    UINT_PTR Timer1 = 0;
    std::array<HICON, 2> m_icons{};
    HCURSOR m_previousCursor = nullptr;
    HWND m_focus = nullptr; // the control to give the focus back to on activation
    bool m_busy = false;
    bool m_ending = false;
    std::unique_ptr<Form2> m_form2;
    form::Form1 m_form;
};

} // namespace win32
