// A window's outer rectangle (frame and title bar included, screen
// coordinates) read and set in twips, as floating-point values, and the
// screen's size in twips. The conversion to whole pixels happens here, at the
// toolkit's door; the frame comes from the window system layer.
#pragma once

class QWidget;

namespace app::windowtwips {

double outerLeft(const QWidget *window);
double outerTop(const QWidget *window);
double outerWidth(const QWidget *window);
double outerHeight(const QWidget *window);

void setOuterLeft(QWidget *window, double left);
void setOuterTop(QWidget *window, double top);
// Only for frameless windows, whose outer rectangle is their client area.
void setOuterWidth(QWidget *window, double width);
void setOuterHeight(QWidget *window, double height);

// The whole screen the window is on, as the toolkit reports it.
double screenWidth(const QWidget *window);
double screenHeight(const QWidget *window);

} // namespace app::windowtwips
