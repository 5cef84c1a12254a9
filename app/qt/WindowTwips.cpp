#include "app/qt/WindowTwips.h"

#include "app/qt/Twips.h"
#include "app/qt/WindowSystem.h"

#include <QScreen>
#include <QWidget>

#include <cmath>

namespace app::windowtwips {

namespace {

QRect outer(const QWidget *w)
{
    return windowsystem::outerGeometry(const_cast<QWidget *>(w));
}

int toWholePixels(double twipsValue)
{
    return int(std::lround(twips::toPixels(twipsValue)));
}

const QScreen *screenOf(const QWidget *w)
{
    return w->screen();
}

} // namespace

double outerLeft(const QWidget *w)
{
    return twips::fromPixels(outer(w).x());
}
double outerTop(const QWidget *w)
{
    return twips::fromPixels(outer(w).y());
}
double outerWidth(const QWidget *w)
{
    return twips::fromPixels(outer(w).width());
}
double outerHeight(const QWidget *w)
{
    return twips::fromPixels(outer(w).height());
}

void setOuterLeft(QWidget *w, double left)
{
    const QPoint now = outer(w).topLeft();
    const QPoint target(toWholePixels(left), now.y());
    if (target != now)
        windowsystem::moveOuterTo(w, target);
}

void setOuterTop(QWidget *w, double top)
{
    const QPoint now = outer(w).topLeft();
    const QPoint target(now.x(), toWholePixels(top));
    if (target != now)
        windowsystem::moveOuterTo(w, target);
}

void setOuterWidth(QWidget *w, double width)
{
    w->resize(toWholePixels(width), w->height());
}
void setOuterHeight(QWidget *w, double height)
{
    w->resize(w->width(), toWholePixels(height));
}

double screenWidth(const QWidget *w)
{
    return twips::fromPixels(screenOf(w) ? screenOf(w)->geometry().width() : 0);
}

double screenHeight(const QWidget *w)
{
    return twips::fromPixels(screenOf(w) ? screenOf(w)->geometry().height() : 0);
}

} // namespace app::windowtwips
