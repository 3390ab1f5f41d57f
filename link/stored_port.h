#pragma once
// Where the last port that answered is kept, for the window to fill in at its next start and
// for the command line to use when no port is given: one place, so both programs always meet
// in the same store, whatever name their binaries were started under.

namespace timerlink {

struct StoreLocation {
    const char* company;  // the profile store's company folder
    const char* program;  // the store's file within it
    const char* section;
    const char* value;
};

inline constexpr StoreLocation kStoredPort{"Tavrick", "zelvora", "Settings", "ComPort"};

}  // namespace timerlink
