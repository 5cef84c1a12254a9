#include "app/qt/x11/FrameExtents.h"

#include "app/qt/WindowSystem.h"

#include <QWidget>

#include <chrono>
#include <thread>

namespace app::windowsystem::x11 {

namespace {

using State = FrameRequest::State;

std::optional<QMargins> readFrameExtents(xcb_connection_t *c, const Atoms &a, xcb_window_t window,
                                         qreal dpr)
{
    const auto e = readProperty32(c, window, a.frameExtents, XCB_ATOM_CARDINAL, 4);
    if (e.size() != 4)
        return std::nullopt;
    // _NET_FRAME_EXTENTS is left, right, top, bottom in device pixels.
    const auto dip = [dpr](uint32_t v) {
        return qRound(qreal(v) / dpr);
    };
    return QMargins(dip(e[0]), dip(e[2]), dip(e[1]), dip(e[3]));
}

} // namespace

void sendFrameRequest(xcb_connection_t *c, const Atoms &a, xcb_window_t native, Record &r)
{
    switch (windowManager(c, a)) {
    case WindowManager::None:
        r.frame.state = State::NoWindowManager;
        return;
    case WindowManager::Running:
        r.frame.state = State::NotTaken;
        return;
    case WindowManager::AnswersFrameRequests:
        break;
    }
    Records::instance().setFrameExtentsAtom(a.frameExtents);
    r.frame.holdSyntheticConfigure = true;
    Records::instance().updateFilter();
    // A value left from an earlier request or mapping may be out of date.
    xcb_delete_property(c, native, a.frameExtents);
    sendToRoot(c, native, a.requestFrameExtents, {});
    xcb_flush(c);
    r.frame.state = State::Sent;
    r.frame.sentAt.start();
}

// Polls the property with round trips rather than reading events: Qt's
// reader thread takes every event off its connection, and stealing some
// would break Qt.
std::optional<QMargins> frameExtents(xcb_connection_t *c, QWidget *window, Wait wait)
{
    const Atoms &a = atoms(c);
    const auto native = xcb_window_t(window->winId());
    const qreal dpr = window->devicePixelRatioF();
    Record &r = Records::instance().of(window);
    FrameRequest &f = r.frame;
    // Without a window manager nobody sets the property: no round trip for
    // it on every tick.
    if (f.state == State::NoWindowManager)
        return f.extents;
    // The window manager keeps the property of a mapped window up to date.
    const bool mapped = window->isVisible();
    if (mapped || f.state == State::Sent) {
        if (auto extents = readFrameExtents(c, a, native, dpr)) {
            f.state = State::Answered;
            f.extents = extents;
            return extents;
        }
    }
    if (f.state == State::NotSent && !mapped && wait == Wait::UpToTimeout)
        sendFrameRequest(c, a, native, r);
    if (f.state == State::Sent && !mapped && wait == Wait::UpToTimeout) {
        while (f.sentAt.elapsed() < frameExtentsTimeoutMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (auto extents = readFrameExtents(c, a, native, dpr)) {
                f.state = State::Answered;
                f.extents = extents;
                return extents;
            }
        }
    }
    return f.extents;
}

std::optional<QMargins> frameMargins(xcb_connection_t *c, QWidget *window, Wait wait)
{
    // A frameless window is its own outer rectangle: nothing to ask.
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return QMargins();
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (frame != client)
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    return frameExtents(c, window, wait);
}

bool frameExpected(xcb_connection_t *c, Record &r)
{
    if (r.frame.state == State::NotSent && windowManager(c, atoms(c)) == WindowManager::None)
        r.frame.state = State::NoWindowManager;
    return r.frame.state != State::NoWindowManager;
}

} // namespace app::windowsystem::x11
