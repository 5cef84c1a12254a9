#include "app/qt/x11/PendingMoves.h"

#include "app/qt/x11/FrameExtents.h"

#include <QTimer>
#include <QWidget>

namespace app::windowsystem::x11 {

namespace {

// How long after mapping a move made before the frame was known may still be
// corrected: window managers frame a window as they map it, so anything
// later is no answer to that move.
constexpr int lateFrameGraceMs = 5000;

// The one correction of a move made while the frame was unknown, once it is
// known. A window moved since (by the user, the window manager or the
// program) is where someone wants it: left alone.
void settle(xcb_window_t native)
{
    Records &records = Records::instance();
    Record *r = records.find(native);
    if (!r)
        return;
    r->move.settleQueued = false;
    QWidget *window = r->widget;
    xcb_connection_t *c = connection();
    if (!r->move.outer || !window || !c || xcb_window_t(window->internalWinId()) != native)
        return;
    if (window->geometry().topLeft() != r->move.placedClient) {
        clearPending(*r);
        return;
    }
    const auto margins = frameMargins(c, window, Wait::No);
    r = records.find(native);
    if (!margins || !r || !r->move.outer)
        return;
    const QPoint client = *r->move.outer + QPoint(margins->left(), margins->top());
    clearPending(*r);
    if (client != window->geometry().topLeft())
        window->setGeometry(QRect(client, window->size()));
}

} // namespace

void setPending(xcb_window_t native, Record &r, QPoint outerTopLeft, QPoint clientTopLeft,
                bool mapped)
{
    ++r.move.generation;
    r.move.lapseArmed = false;
    r.move.outer = outerTopLeft;
    r.move.placedClient = clientTopLeft;
    if (mapped)
        armLapse(native, r);
    Records::instance().updateFilter();
}

void clearPending(Record &r)
{
    r.move.outer.reset();
    Records::instance().updateFilter();
}

void settleSoon(xcb_window_t native, Record &r)
{
    if (!r.move.outer || r.move.settleQueued || !r.widget)
        return;
    r.move.settleQueued = true;
    QTimer::singleShot(0, r.widget.data(), [native] { settle(native); });
}

void armLapse(xcb_window_t native, Record &r)
{
    if (!r.move.outer || r.move.lapseArmed || !r.widget)
        return;
    r.move.lapseArmed = true;
    const int generation = r.move.generation;
    QTimer::singleShot(lateFrameGraceMs, r.widget.data(), [native, generation] {
        Record *late = Records::instance().find(native);
        if (late && late->move.generation == generation)
            clearPending(*late);
    });
}

} // namespace app::windowsystem::x11
