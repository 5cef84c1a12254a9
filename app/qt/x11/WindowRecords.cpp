#include "app/qt/x11/WindowRecords.h"

#include "app/qt/x11/PendingMoves.h"

#include <QAbstractEventDispatcher>

#include <algorithm>

namespace app::windowsystem::x11 {

Records &Records::instance()
{
    static Records records;
    return records;
}

Record &Records::of(QWidget *window)
{
    const auto native = xcb_window_t(window->winId());
    auto it = m_records.find(native);
    if (it == m_records.end() || it->widget != window) {
        // Entries of deleted widgets or recreated windows would pile up.
        m_records.removeIf([](const auto &entry) {
            return entry.value().widget.isNull() ||
                   xcb_window_t(entry.value().widget->internalWinId()) != entry.key();
        });
        it = m_records.insert(native, Record{});
        it->widget = window;
    }
    return *it;
}

Record *Records::find(xcb_window_t native)
{
    const auto it = m_records.find(native);
    return it == m_records.end() ? nullptr : &*it;
}

void Records::updateFilter()
{
    const bool needed = std::any_of(m_records.cbegin(), m_records.cend(), [](const Record &r) {
        return r.frame.holdSyntheticConfigure || r.move.outer;
    });
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (m_dispatcher && (!needed || m_dispatcher != dispatcher)) {
        // Removing is safe even from within nativeEventFilter().
        m_dispatcher->removeNativeEventFilter(this);
        m_dispatcher = nullptr;
    }
    if (needed && dispatcher && !m_dispatcher) {
        dispatcher->installNativeEventFilter(this);
        m_dispatcher = dispatcher;
    }
}

bool Records::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const bool synthetic = event->response_type & 0x80;
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        Record *r = find(configure->window);
        if (!r)
            return false;
        if (synthetic && r->frame.holdSyntheticConfigure)
            return true;
        settleSoon(configure->window, *r);
        return false;
    }
    case XCB_MAP_NOTIFY:
    case XCB_REPARENT_NOTIFY: {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        const xcb_window_t window =
            mapped ? reinterpret_cast<const xcb_map_notify_event_t *>(event)->window
                   : reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window;
        Record *r = find(window);
        if (!r)
            return false;
        r->frame.holdSyntheticConfigure = false;
        if (mapped)
            armLapse(window, *r);
        settleSoon(window, *r);
        updateFilter();
        return false;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (property->atom != m_frameExtents || property->state != XCB_PROPERTY_NEW_VALUE)
            return false;
        Record *r = find(property->window);
        if (!r)
            return false;
        r->frame.holdSyntheticConfigure = false;
        settleSoon(property->window, *r);
        updateFilter();
        return false;
    }
    case XCB_DESTROY_NOTIFY:
        if (m_records.remove(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window))
            updateFilter();
        return false;
    default:
        return false;
    }
}

} // namespace app::windowsystem::x11
