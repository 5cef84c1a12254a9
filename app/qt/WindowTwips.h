// form::WindowGeometry for a Qt top-level window, the one that both Qt forms
// hand to the form's handlers: the outer rectangle (frame and title bar
// included, screen coordinates) read and set in twips, as floating-point
// values, and the size in twips of the screen the window is on. The
// conversion to whole pixels happens here, at the toolkit's door; the frame
// comes from the window system layer.
#pragma once

#include "app/form/FormView.h"

class QWidget;

namespace app {

class WindowTwips final : public form::WindowGeometry
{
public:
    explicit WindowTwips(QWidget &window)
        : m_window(window)
    {}

    double left() override;
    double top() override;
    double width() override;
    double height() override;
    // A move that changes no whole pixel is not made: the docking tick asks
    // twenty times a second.
    void setLeft(double twips) override;
    void setTop(double twips) override;
    // The frame keeps its size: the client area takes the difference.
    void setWidth(double twips) override;
    void setHeight(double twips) override;
    // The whole screen, as the toolkit reports it.
    double screenWidth() override;
    double screenHeight() override;

private:
    QWidget &m_window;
};

} // namespace app
