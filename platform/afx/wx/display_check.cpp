#include "platform/afx/wx/display_check.h"

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace afx::wx {
namespace {

enum class DisplayKind { Wayland, X11 };

// The display kinds the toolkit tries, in its order: GDK_BACKEND lists them separated by
// commas, "*" standing for its default order; kinds it cannot open here (broadway) are left out.
std::vector<DisplayKind> ToolkitOrder(const char* backends) {
    const std::vector<DisplayKind> defaults{DisplayKind::Wayland, DisplayKind::X11};
    if (backends == nullptr || *backends == '\0') return defaults;
    std::vector<DisplayKind> order;
    const auto add = [&order](DisplayKind kind) {
        for (DisplayKind known : order)
            if (known == kind) return;
        order.push_back(kind);
    };
    std::string_view rest(backends);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (name == "wayland") add(DisplayKind::Wayland);
        if (name == "x11") add(DisplayKind::X11);
        if (name == "*")
            for (DisplayKind kind : defaults) add(kind);
    }
    return order;
}

bool WaylandAnswers() {
    // The socket taking the connection is answer enough, as it is for X below; a round trip
    // would wait forever on a compositor that has hung, where the toolkit will hang anyway.
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    wl_display_disconnect(display);
    return true;
}

bool XAnswers() {
    // The bare connection, without what Xlib sets up on it, costs a third of an Xlib one and
    // leaves the toolkit's own start-up untouched.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

std::string Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr ? value : "";
}

}  // namespace

std::string WhyNoDisplay() {
    const std::string wayland = Named("WAYLAND_DISPLAY");
    const std::string x11 = Named("DISPLAY");
    std::string why;
    for (DisplayKind kind : ToolkitOrder(std::getenv("GDK_BACKEND"))) {
        if (kind == DisplayKind::Wayland && !wayland.empty()) {
            if (WaylandAnswers()) return {};
            if (why.empty()) why = "cannot reach the Wayland compositor '" + wayland + "'";
        }
        if (kind == DisplayKind::X11 && !x11.empty()) {
            if (XAnswers()) return {};
            if (why.empty()) why = "cannot open display '" + x11 + "'";
        }
    }
    return why.empty() ? "no display (DISPLAY is not set)" : why;
}

}  // namespace afx::wx
