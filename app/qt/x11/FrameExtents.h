// The window manager's frame around one of our windows before Qt knows it:
// asked with _NET_REQUEST_FRAME_EXTENTS once per native window while it is
// unmapped, answered in _NET_FRAME_EXTENTS, read by polling the property.
#pragma once

#include "app/qt/x11/WindowRecords.h"
#include "app/qt/x11/Xcb.h"

#include <QMargins>

#include <optional>

class QWidget;

namespace app::windowsystem::x11 {

enum class Wait { UpToTimeout, No };

// Sends a frame request for an unmapped window; the answer is read later.
void sendFrameRequest(xcb_connection_t *c, const Atoms &a, xcb_window_t native, Record &r);

// The window manager's extents for a window. Asks it if nobody has yet and
// the window is not mapped, and with Wait::UpToTimeout waits for the answer
// up to frameExtentsTimeoutMs from the request.
std::optional<QMargins> frameExtents(xcb_connection_t *c, QWidget *window, Wait wait);

// The frame around the client area: Qt's own figure once it has one,
// otherwise the window manager's answer, otherwise nothing yet.
std::optional<QMargins> frameMargins(xcb_connection_t *c, QWidget *window, Wait wait);

// Whether a frame is still to come for a window whose frame is not known.
bool frameExpected(xcb_connection_t *c, Record &r);

} // namespace app::windowsystem::x11
