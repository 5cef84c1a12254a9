// What the form's handlers need of a window toolkit, and nothing more: each
// desktop front-end (Qt, Win32) implements these interfaces over its own
// windows. Geometry is in twips, floating point, screen coordinates of the
// outer rectangle (frame and title bar included); mapping to pixels is the
// front-end's, in one WindowGeometry of its own that both forms hand out.
// Form1View is the main window with its controls; Form2View is the
// instructions panel, reached only through Form1's panel access.
#pragma once

#include "app/form/Layout.h"

#include <string>
#include <string_view>

namespace form {

// A top-level window's outer rectangle, and the size of the screen it is on.
class WindowGeometry
{
public:
    virtual ~WindowGeometry() = default;

    virtual double left() = 0;
    virtual double top() = 0;
    virtual double width() = 0;
    virtual double height() = 0;
    virtual void setLeft(double twips) = 0;
    virtual void setTop(double twips) = 0;
    virtual void setWidth(double twips) = 0;
    virtual void setHeight(double twips) = 0;
    virtual double screenWidth() = 0;
    virtual double screenHeight() = 0;
};

class Form2View
{
public:
    virtual ~Form2View() = default;

    virtual bool isShown() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual WindowGeometry &windowGeometry() = 0;
};

class Form1View
{
public:
    virtual ~Form1View() = default;

    // Text1(index), index 0 to 3.
    virtual std::u16string text(int index) = 0;
    virtual void setText(int index, std::u16string_view text) = 0;
    virtual void setShown(Control control, bool shown) = 0;

    virtual WindowGeometry &windowGeometry() = 0;

    // Modal to the application, OK only, no icon; returns once it is closed.
    virtual void messageBox(std::u16string_view caption, std::u16string_view prompt) = 0;
    // A wait cursor for the key derivation, which takes a noticeable moment.
    virtual void setBusy(bool busy) = 0;
    // At once, every window with it; no further event is handled.
    virtual void endProgram() = 0;

    // The panel if it exists and has not been closed by the window system.
    virtual Form2View *existingForm2() = 0;
    // A new panel window, not yet shown; the caller runs its Load.
    virtual Form2View &createForm2() = 0;
};

} // namespace form
