#include "platform/afx/wx/end_requests.h"

#include "platform/afx/wx/wx_dialog.h"
#include "platform/comm/stop_notice.h"
// The toolkits after the framework's types: they define TRUE and FALSE as macros.
#include <X11/Xlib.h>
#include <glib-unix.h>
#include <unistd.h>
#include <wx/toplevel.h>

#include <csignal>
#include <vector>

namespace afx::wx {
namespace {

bool closeRequested = false;

// GLib takes the signal in a handler of its own and calls this from the event loop, where
// closing windows is safe.
gboolean CloseWindows(gpointer) {
    closeRequested = true;
    // A handler waiting for the timer's reply stops waiting, so that its window can close.
    comm::RaiseStopNotice();
    std::vector<wxTopLevelWindow*> shown;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* topLevel = dynamic_cast<wxTopLevelWindow*>(window);
        if (topLevel && topLevel->IsShown()) shown.push_back(topLevel);
    }
    // Newer windows sit on older ones: a message box closes before the dialog it asks for.
    for (auto window = shown.rbegin(); window != shown.rend(); ++window) (*window)->Close();
    return G_SOURCE_CONTINUE;
}

// Called by Xlib inside whatever toolkit call found the connection gone; it must not return.
int DisplayLost(Display*) {
    static const char kMessage[] = "zelvora: the connection to the display was lost\n";
    WxDialog::DestroyRunningWithoutDisplay();
    // The toolkit's own exit handlers would talk to the display again.
    if (write(STDERR_FILENO, kMessage, sizeof kMessage - 1) < 0) {
        // Nowhere left to say it.
    }
    _exit(1);
}

}  // namespace

void CloseWindowsOnSignals() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, &CloseWindows, nullptr);
}

bool CloseRequested() {
    return closeRequested;
}

void DestroyDialogsOnDisplayLoss() {
    XSetIOErrorHandler(&DisplayLost);
}

}  // namespace afx::wx
