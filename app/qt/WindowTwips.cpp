#include "app/qt/WindowTwips.h"

#include "app/qt/Twips.h"
#include "app/qt/WindowSystem.h"

#include <QScreen>
#include <QWidget>

#include <cmath>

namespace app {

namespace {

int toWholePixels(double twipsValue)
{
    return int(std::lround(twips::toPixels(twipsValue)));
}

QSize screenSize(const QWidget &w)
{
    const QScreen *screen = w.screen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}

} // namespace

double WindowTwips::left()
{
    return twips::fromPixels(windowsystem::outerGeometry(&m_window).x());
}
double WindowTwips::top()
{
    return twips::fromPixels(windowsystem::outerGeometry(&m_window).y());
}
double WindowTwips::width()
{
    return twips::fromPixels(windowsystem::outerGeometry(&m_window).width());
}
double WindowTwips::height()
{
    return twips::fromPixels(windowsystem::outerGeometry(&m_window).height());
}

void WindowTwips::setLeft(double twips)
{
    const QPoint now = windowsystem::outerGeometry(&m_window).topLeft();
    const QPoint target(toWholePixels(twips), now.y());
    if (target != now)
        windowsystem::moveOuterTo(&m_window, target);
}

void WindowTwips::setTop(double twips)
{
    const QPoint now = windowsystem::outerGeometry(&m_window).topLeft();
    const QPoint target(now.x(), toWholePixels(twips));
    if (target != now)
        windowsystem::moveOuterTo(&m_window, target);
}

void WindowTwips::setWidth(double twips)
{
    const int frame = windowsystem::outerGeometry(&m_window).width() - m_window.width();
    m_window.resize(toWholePixels(twips) - frame, m_window.height());
}

void WindowTwips::setHeight(double twips)
{
    const int frame = windowsystem::outerGeometry(&m_window).height() - m_window.height();
    m_window.resize(m_window.width(), toWholePixels(twips) - frame);
}

double WindowTwips::screenWidth()
{
    return twips::fromPixels(screenSize(m_window).width());
}

double WindowTwips::screenHeight()
{
    return twips::fromPixels(screenSize(m_window).height());
}

} // namespace app
