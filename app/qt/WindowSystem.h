#pragma once

// What the window manager adds around our windows, and the few hints it
// needs from us, behind a plain interface.
//
// Form1 centres its outer rectangle (frame included) on the screen before it
// is first shown: it asks outerGeometry() for its size and places itself with
// moveOuterTo(). Form2 docks against Form1's outer rectangle the same way and
// calls setSkipTaskbar() so that only Form1 is listed in the taskbar. Form1
// calls setFixedWindowHints() so the window manager offers neither minimise,
// maximise nor resize. Call these after the window flags are final: changing
// flags recreates the native window and drops the hints.
//
// Qt only learns the frame once a window is mapped. On X11 this asks the
// window manager beforehand (_NET_REQUEST_FRAME_EXTENTS), once per native
// window, and waits for its answer (_NET_FRAME_EXTENTS) at most
// frameExtentsTimeoutMs from the request; the wait blocks without running the
// event loop. setFixedWindowHints() sends the request, so the work between it
// and the first question hides most of the wait. A window manager that
// answers late, or only once the window is mapped, does not hold the window
// up: a move made before the frame was known is corrected once, when the
// frame becomes known, unless the window was moved again meanwhile. Without
// an X11 window manager (none running, or another platform such as
// offscreen, or a build without X11) Qt's own frameGeometry() stands and the
// hints are not set.
//
// All geometry is in device-independent pixels, in screen coordinates, for
// top-level widgets. Which implementation is built is chosen by CMake:
// x11/ (WindowSystemX11.cpp on the files beside it) or
// generic/WindowSystemGeneric.cpp.

#include <QMargins>
#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

namespace app::windowsystem {

// How long, from the request, the first question about a window may wait for
// the window manager. Openbox answers within a few milliseconds, also on a
// loaded machine; past this the window goes ahead and is corrected later.
inline constexpr int frameExtentsTimeoutMs = 100;

// The frame rectangle: Qt's frameGeometry() once Qt knows the frame; before
// that, on X11, the client geometry grown by the window manager's extents.
// Creates the native window if it has to ask the window manager.
QRect outerGeometry(QWidget *window);

// Puts the frame's top-left corner at outerTopLeft, whether the window is
// mapped or not and whether its native window exists yet or not. Where the
// frame is not known yet, the client goes to outerTopLeft and moves by the
// frame once the window manager tells it.
void moveOuterTo(QWidget *window, QPoint outerTopLeft);

// Motif hints: move and close only; border, title and window menu only.
// Openbox still draws minimise and maximise buttons; only minimise works.
// Also asks the window manager for the frame these decorations make.
void setFixedWindowHints(QWidget *window);

// Keeps the window out of taskbars and pagers (_NET_WM_STATE_SKIP_TASKBAR,
// _NET_WM_STATE_SKIP_PAGER). Best called before the window is first shown.
void setSkipTaskbar(QWidget *window);

// The frame extents (left, top, right, bottom) the window manager reported
// for this window, if one did, late answers included.
std::optional<QMargins> frameExtents(QWidget *window);

// Sends what Qt has queued for the window system now rather than at the next
// event loop pass, e.g. a wait cursor before a blocking computation.
void flush();

} // namespace app::windowsystem
