#pragma once

// Qt's own view of a window's frame, asking nothing of the window system:
// all the generic implementation does, and what the X11 one falls back on
// when the program runs on another platform.

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace app::windowsystem::qtonly {

inline bool isTopLevel(const QWidget *window)
{
    return window && window->isWindow();
}

inline QRect outerGeometry(const QWidget *window)
{
    return window ? window->frameGeometry() : QRect();
}

// Qt's move() of a top-level places its frame.
inline void moveOuterTo(QWidget *window, QPoint outerTopLeft)
{
    if (window)
        window->move(outerTopLeft);
}

} // namespace app::windowsystem::qtonly
