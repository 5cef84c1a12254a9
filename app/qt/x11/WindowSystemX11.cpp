// The window-system layer on X11. A build with X11 may still run on another
// Qt platform (offscreen, wayland): then Qt's own view stands, decided at
// run time by the platform's name. The xcb plumbing, the frame requests and
// the moves made before the frame was known live in the files beside this.
#include "app/qt/WindowSystem.h"
#include "app/qt/WindowSystemQt.h"
#include "app/qt/x11/FrameExtents.h"
#include "app/qt/x11/PendingMoves.h"
#include "app/qt/x11/WindowRecords.h"
#include "app/qt/x11/Xcb.h"

#include <QWidget>

#include <algorithm>

namespace app::windowsystem {

QRect outerGeometry(QWidget *window)
{
    xcb_connection_t *c = x11::connection();
    if (!c || !qtonly::isTopLevel(window))
        return qtonly::outerGeometry(window);
    return window->geometry().marginsAdded(
        x11::frameMargins(c, window, x11::Wait::UpToTimeout).value_or(QMargins()));
}

void moveOuterTo(QWidget *window, QPoint outerTopLeft)
{
    xcb_connection_t *c = x11::connection();
    if (!c || !qtonly::isTopLevel(window)) {
        qtonly::moveOuterTo(window, outerTopLeft);
        return;
    }
    // Qt's move() places the frame before the native window exists (by window
    // gravity) and after Qt learns the frame, but the client in between.
    // Setting the client geometry here, before the native window is created,
    // also makes Qt create it with static gravity, so the window manager keeps
    // the client exactly where it is put below.
    if (!window->internalWinId())
        window->setGeometry(QRect(outerTopLeft, window->size()));
    window->winId();
    const auto margins = x11::frameMargins(c, window, x11::Wait::UpToTimeout);
    const QMargins m = margins.value_or(QMargins());
    const QPoint client = outerTopLeft + QPoint(m.left(), m.top());
    window->setGeometry(QRect(client, window->size()));

    x11::Records &records = x11::Records::instance();
    records.setFrameExtentsAtom(x11::atoms(c).frameExtents);
    x11::Record &r = records.of(window);
    if (!margins && x11::frameExpected(c, r))
        x11::setPending(xcb_window_t(window->winId()), r, outerTopLeft, client,
                        window->isVisible());
    else if (r.move.outer)
        x11::clearPending(r);
}

void setFixedWindowHints(QWidget *window)
{
    if (!qtonly::isTopLevel(window))
        return;
    xcb_connection_t *c = x11::connection();
    if (!c)
        return;
    // Motif WM hints: flags, functions, decorations, input mode, status.
    enum : uint32_t {
        HintsFunctions = 1u << 0,
        HintsDecorations = 1u << 1,
        FuncMove = 1u << 2,
        FuncClose = 1u << 5,
        DecorBorder = 1u << 1,
        DecorTitle = 1u << 3,
        DecorMenu = 1u << 4,
    };
    const uint32_t hints[5] = {HintsFunctions | HintsDecorations, FuncMove | FuncClose,
                               DecorBorder | DecorTitle | DecorMenu, 0, 0};
    const x11::Atoms &a = x11::atoms(c);
    const auto native = xcb_window_t(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, native, a.motifWmHints, a.motifWmHints, 32, 5,
                        hints);
    xcb_flush(c);
    // Other decorations may mean another frame. Asking now lets the answer
    // come while the caller builds the rest of the window.
    x11::Records &records = x11::Records::instance();
    x11::Record &r = records.of(window);
    r.frame.state = x11::FrameRequest::State::NotSent;
    r.frame.extents.reset();
    if (!window->isVisible() && !(window->windowFlags() & Qt::FramelessWindowHint))
        x11::sendFrameRequest(c, a, native, r);
    records.updateFilter();
}

void setSkipTaskbar(QWidget *window)
{
    if (!qtonly::isTopLevel(window))
        return;
    xcb_connection_t *c = x11::connection();
    if (!c)
        return;
    const x11::Atoms &a = x11::atoms(c);
    const auto native = xcb_window_t(window->winId());
    if (window->isVisible()) {
        // Once mapped, _NET_WM_STATE belongs to the window manager: ask it.
        enum : uint32_t { StateAdd = 1, SourceApplication = 1 };
        x11::sendToRoot(c, native, a.wmState,
                        {StateAdd, a.skipTaskbar, a.skipPager, SourceApplication});
    } else {
        auto states = x11::readProperty32(c, native, a.wmState, XCB_ATOM_ATOM, 1024);
        for (xcb_atom_t wanted : {a.skipTaskbar, a.skipPager}) {
            if (std::find(states.begin(), states.end(), wanted) == states.end())
                states.push_back(wanted);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, native, a.wmState, XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.data());
    }
    xcb_flush(c);
}

std::optional<QMargins> frameExtents(QWidget *window)
{
    if (!qtonly::isTopLevel(window))
        return std::nullopt;
    if (xcb_connection_t *c = x11::connection())
        return x11::frameExtents(c, window, x11::Wait::UpToTimeout);
    return std::nullopt;
}

void flush()
{
    if (xcb_connection_t *c = x11::connection())
        xcb_flush(c);
}

} // namespace app::windowsystem
