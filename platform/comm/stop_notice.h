#pragma once
// The request to end the program (SIGTERM, SIGINT, SIGHUP), as every wait for the timer hears
// it. A read waiting for a byte ends as soon as the request comes, with what it had, as if its
// time had run out: a timer that trickles its reply cannot hold the program past the request.
// Writes do not listen, so that the release still goes out after the request.
//
// The request cannot be taken back: once raised, every later read returns at once with what
// is already there.

namespace comm {

// Makes the notice ready to be raised from a signal handler. Call before any handler that
// raises it is installed; later calls do nothing.
void PrepareStopNotice();

// Raises the notice. Safe in a signal handler; without a prepared notice, only the flag is set
// and waits already under way are not woken.
void RaiseStopNotice();

bool StopNoticeRaised();

// The descriptor that turns readable once the notice is raised, -1 when none was prepared.
int StopNoticeDescriptor();

}  // namespace comm
