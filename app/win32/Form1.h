// Form1, the main window in Win32: window class "ScoreQueryForm1", a fixed
// single border with a close box and no minimise or maximise box, listed in
// the taskbar; its sixteen controls made from the designed layout in tab
// order, with control ids 1000 + form::Control; and form::Form1View over them,
// so that the toolkit-free form (app/form) runs its handlers on this window.
// Clicks, Timer1's ticks and closing in any way go straight to those
// handlers. Geometry follows the window's DPI and is laid out again when it
// changes. The instructions panel is Form2.
#pragma once

#include "app/form/Form1.h"
#include "app/win32/Fonts.h"
#include "app/win32/Form2.h"
#include "app/win32/WindowGeometry.h"
#include "app/win32/WindowProc.h"
#include "roster/core/SealedRoster.h"

#include <windows.h>

#include <array>
#include <memory>
#include <string>

namespace win32 {

class Form1 : public form::Form1View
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
    HWND hwnd() const { return m_hwnd; }

    // form::Form1View
    std::u16string text(int index) override;
    void setText(int index, std::u16string_view text) override;
    void setShown(form::Control control, bool shown) override;
    form::WindowGeometry &windowGeometry() override { return m_geometry; }
    void messageBox(std::u16string_view caption, std::u16string_view prompt) override;
    void setBusy(bool busy) override;
    void endProgram() override;
    form::Form2View *existingForm2() override;
    form::Form2View &createForm2() override;

private:
    template <typename Window> friend LRESULT CALLBACK windowProcOf(HWND, UINT, WPARAM, LPARAM);
    void windowGone() { m_controls = {}; }
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool createControls();
    // Places, sizes and fonts of the window and every control at m_dpi.
    void layOut();
    // The window's big and small icons, at m_dpi.
    void setIcons();
    SIZE outerSize(int dpi) const;
    HWND control(form::Control c) const { return m_controls[std::size_t(c)]; }
    void onCommand(int id, int code, HWND from);
    LRESULT onDrawItem(const DRAWITEMSTRUCT &item);
    LRESULT onControlColour(HDC dc, HWND from);

    HINSTANCE m_instance = nullptr;
    HWND m_hwnd = nullptr;
    std::array<HWND, form::kControlCount> m_controls{};
    UINT_PTR Timer1 = 0;
    int m_dpi = twips::kDefaultDpi;
    FontSet m_fonts;
    std::array<HICON, 2> m_icons{};
    HCURSOR m_previousCursor = nullptr;
    HWND m_focus = nullptr; // the control to give the focus back to on activation
    bool m_busy = false;
    bool m_ending = false;
    WindowTwips m_geometry{m_hwnd, m_dpi, &m_ending};
    std::unique_ptr<Form2> m_form2;
    form::Form1 m_form;
};

} // namespace win32
