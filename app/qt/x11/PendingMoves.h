// Moves made while a window's frame was not known yet: the client goes
// where the outer corner was asked for, and is corrected once, when the
// window manager makes the frame known, unless the window was moved again
// meanwhile. A move that no frame follows within a grace period after
// mapping lapses.
#pragma once

#include "app/qt/x11/WindowRecords.h"

#include <QPoint>

#include <xcb/xcb.h>

namespace app::windowsystem::x11 {

// Records a move to outerTopLeft that put the client at clientTopLeft.
void setPending(xcb_window_t native, Record &r, QPoint outerTopLeft, QPoint clientTopLeft,
                bool mapped);
void clearPending(Record &r);

// Corrects a pending move from the event loop, once for a burst of events:
// settling reads properties and moves the widget, which is not for within
// Qt's event handling.
void settleSoon(xcb_window_t native, Record &r);

// Starts the grace period of a pending move; from mapping on.
void armLapse(xcb_window_t native, Record &r);

} // namespace app::windowsystem::x11
