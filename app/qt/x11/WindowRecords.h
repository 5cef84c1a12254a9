// What the X11 layer knows of each of our native windows before Qt does:
// the frame request and its answer, and a move made while the frame was
// unknown; and the native event filter that keeps both current, installed
// only while some window waits for an answer or its frame.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QHash>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <optional>

class QAbstractEventDispatcher;

namespace app::windowsystem::x11 {

struct FrameRequest
{
    enum class State { NotSent, Sent, Answered, NoWindowManager, NotTaken };

    State state = State::NotSent;
    QElapsedTimer sentAt;
    std::optional<QMargins> extents;
    // Openbox answers a request for an unmapped window with a synthetic
    // ConfigureNotify that places the would-be frame at 0,0, before it sets
    // _NET_FRAME_EXTENTS. Qt would take that as the window's position and lose
    // the one we gave it, so such reports are kept from Qt until the answer
    // itself has been seen or the window is mapped, when reports are real.
    bool holdSyntheticConfigure = false;
};

// A move made while the frame was unknown: the outer corner asked for, and
// where the client was put meanwhile.
struct PendingMove
{
    std::optional<QPoint> outer;
    QPoint placedClient;
    // Which move the lapse timer belongs to, and whether it runs.
    int generation = 0;
    bool lapseArmed = false;
    bool settleQueued = false;
};

struct Record
{
    QPointer<QWidget> widget;
    FrameRequest frame;
    PendingMove move;
};

class Records final : public QAbstractNativeEventFilter
{
public:
    static Records &instance();

    // The record of the widget's current native window, made if need be.
    Record &of(QWidget *window);
    Record *find(xcb_window_t native);

    // Installs or removes the event filter as the records need it.
    void updateFilter();

    void setFrameExtentsAtom(xcb_atom_t atom) { m_frameExtents = atom; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override;

private:
    QHash<xcb_window_t, Record> m_records;
    xcb_atom_t m_frameExtents = XCB_ATOM_NONE;
    QPointer<QAbstractEventDispatcher> m_dispatcher;
};

} // namespace app::windowsystem::x11
