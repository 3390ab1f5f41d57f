/*
 * Keeps a window painting while user input waits. Pump installs Sort as GDK's event handler and
 * drains what is pending, then installs DeliverOne, which hands each event straight to GTK. Sort
 * copies user events into held_ and dispatches the rest. Take moves the held copies out, Deliver
 * replays and frees them, and the destructor frees any that are left. ToolkitInterest reports the
 * default main context's descriptors and next timeout, so a caller can poll for them before
 * pumping.
 */
#include "platform/afx/wx/held_input.h"

#include <gtk/gtk.h>
#include <poll.h>

namespace afx::wx {
namespace {

// These kinds are set aside: pointer, keys, touch, scrolling and the close request. Everything
// else, painting and configuration included, passes through.
bool IsUserInput(GdkEventType type) {
    switch (type) {
        case GDK_MOTION_NOTIFY:
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_KEY_PRESS:
        case GDK_KEY_RELEASE:
        case GDK_ENTER_NOTIFY:
        case GDK_LEAVE_NOTIFY:
        case GDK_SCROLL:
        case GDK_PROXIMITY_IN:
        case GDK_PROXIMITY_OUT:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL:
        case GDK_TOUCHPAD_SWIPE:
        case GDK_TOUCHPAD_PINCH:
        case GDK_DELETE:  // the close box
            return true;
        default:
            return false;
    }
}

}  // namespace

void HeldInput::DeliverOne(GdkEvent* event, void*) {
    gtk_main_do_event(event);
}

void HeldInput::Sort(GdkEvent* event, void* self) {
    if (IsUserInput(event->type)) {
        // The event belongs to GDK for this call only, so a copy is kept; Deliver or the
        // destructor frees it.
        static_cast<HeldInput*>(self)->held_.push_back(gdk_event_copy(event));
    } else {
        gtk_main_do_event(event);
    }
}

void HeldInput::Pump() {
    gdk_event_handler_set(&HeldInput::Sort, this, nullptr);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    gdk_event_handler_set(&HeldInput::DeliverOne, nullptr, nullptr);
}

comm::WaitInterest HeldInput::ToolkitInterest() {
    comm::WaitInterest interest;
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) {
        interest.due = std::chrono::milliseconds(0);  // another thread runs it: just pump
        return interest;
    }
    gint priority = 0;
    // Prepare must come before query, and the priority it returns limits which sources query
    // reports.
    g_main_context_prepare(context, &priority);
    std::vector<GPollFD> fds(8);
    gint timeout = -1;
    for (;;) {
        const gint count = g_main_context_query(context, priority, &timeout, fds.data(),
                                                static_cast<gint>(fds.size()));
        // Query returns how many descriptors it needs. When that exceeds the buffer, the buffer
        // grows to fit and the query runs again; the loop ends by trimming the buffer to the
        // count.
        if (count <= static_cast<gint>(fds.size())) {
            fds.resize(static_cast<std::size_t>(count));
            break;
        }
        fds.resize(static_cast<std::size_t>(count));
    }
    g_main_context_release(context);
    // GLib's event bits are poll's on this system.
    for (const GPollFD& fd : fds) {
        interest.fds.push_back(pollfd{fd.fd, static_cast<short>(fd.events), 0});
    }
    // A timeout of -1 means no timed work is due, and `due` is left as it was.
    if (timeout >= 0) interest.due = std::chrono::milliseconds(timeout);
    return interest;
}

std::vector<GdkEvent*> HeldInput::Take() {
    std::vector<GdkEvent*> events;
    // The swap leaves held_ empty, so no event is handed out twice.
    events.swap(held_);
    return events;
}

void HeldInput::Deliver(std::vector<GdkEvent*>& events) {
    for (GdkEvent* event : events) {
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    events.clear();
}

HeldInput::~HeldInput() {
    for (GdkEvent* event : held_) gdk_event_free(event);
}

}  // namespace afx::wx
