// The window-system layer where the build has no X11: Qt's frameGeometry()
// and move(), and no hints.
#include "app/qt/WindowSystem.h"
#include "app/qt/WindowSystemQt.h"

namespace app::windowsystem {

QRect outerGeometry(QWidget *window)
{
    return qtonly::outerGeometry(window);
}

void moveOuterTo(QWidget *window, QPoint outerTopLeft)
{
    qtonly::moveOuterTo(window, outerTopLeft);
}

void setFixedWindowHints(QWidget *) {}

void setSkipTaskbar(QWidget *) {}

std::optional<QMargins> frameExtents(QWidget *)
{
    return std::nullopt;
}

void flush() {}

} // namespace app::windowsystem
