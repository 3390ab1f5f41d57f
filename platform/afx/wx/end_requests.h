#pragma once
// Ends that come from outside the window: a signal from whoever runs the program (logging out
// sends SIGHUP and SIGTERM, Ctrl+C in a terminal SIGINT, a service manager SIGTERM) or the
// display connection gone. Either way the program's own closing path runs, so whatever it lets
// go of when its window closes is let go of. What that is stays the program's business.

namespace afx::wx {

// From now on SIGTERM, SIGINT and SIGHUP close the shown windows as their close boxes do,
// innermost first: an open message box gives its refusal, and a dialog whose handler is busy
// closes once the handler returns, which a wait for the timer's reply no longer holds up
// (the request raises the stop notice, platform/comm/stop_notice.h). Handled on the toolkit's
// thread, in its event loop, and in the waits of a busy handler too. Needs the toolkit started.
void CloseWindowsOnSignals();

// True once a signal asked the windows to close: from then on a message box answers its
// refusal without showing and a dialog about to show closes at once, so that a handler that
// asks one more question cannot keep the program open.
bool CloseRequested();

// From now on a lost connection to the X display ends the process with status 1, after every
// running dialog has gone through its destroy path. Without it the toolkit ends the process
// at once and the program never hears of it. Needs the toolkit started.
void DestroyDialogsOnDisplayLoss();

}  // namespace afx::wx
