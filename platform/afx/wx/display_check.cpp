#include "platform/afx/wx/display_check.h"
#include "platform/basics/translation.h"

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

// The socket taking the connection is answer enough, as it is for X below; a round trip would
// wait forever on a compositor that has hung, where the toolkit will hang anyway.
wl_display* ReachWayland() {
    return wl_display_connect(nullptr);
}

// The bare connection, without what Xlib sets up on it, costs a third of an Xlib one and
// leaves the toolkit's own start-up untouched.
xcb_connection_t* ReachX11() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) == 0) return connection;
    xcb_disconnect(connection);
    return nullptr;
}

std::string Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr ? value : "";
}

}  // namespace

DisplayCheck::DisplayCheck() {
    const std::string wayland = Named("WAYLAND_DISPLAY");
    const std::string x11 = Named("DISPLAY");
    for (DisplayKind kind : ToolkitOrder(std::getenv("GDK_BACKEND"))) {
        if (kind == DisplayKind::Wayland && !wayland.empty()) {
            wayland_ = ReachWayland();
            if (wayland_ != nullptr) break;
            if (why_.empty()) why_ = basics::Formatted(basics::Translated("cannot reach the Wayland compositor '%s'"),
                                         wayland.c_str());
        }
        if (kind == DisplayKind::X11 && !x11.empty()) {
            x11_ = ReachX11();
            if (x11_ != nullptr) break;
            if (why_.empty()) why_ = basics::Formatted(basics::Translated("cannot open display '%s'"), x11.c_str());
        }
    }
    if (wayland_ != nullptr || x11_ != nullptr) {
        why_.clear();
    } else if (why_.empty()) {
        why_ = basics::Translated("no display (DISPLAY is not set)");
    }
}

DisplayCheck::~DisplayCheck() {
    Release();
}

void DisplayCheck::Release() {
    if (wayland_ != nullptr) wl_display_disconnect(wayland_);
    if (x11_ != nullptr) xcb_disconnect(x11_);
    wayland_ = nullptr;
    x11_ = nullptr;
}

}  // namespace afx::wx
