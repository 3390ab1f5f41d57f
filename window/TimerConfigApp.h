#pragma once
// The application object: starts the one window and ends when it closes.

#include "link/stored_port.h"
#include "platform/afx/afx.h"

class CTimerConfigApp : public CWinApp {
  public:
    // Named after the program, not after its binary: the name is the store's file and the
    // caption of every message box, and the command line reads the same store.
    CTimerConfigApp() : CWinApp(timerlink::kStoredPort.program) {}
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CTimerConfigApp theApp;
