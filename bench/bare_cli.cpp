// The yardstick for zelvora-cli's own start-up: a C++ program built and linked as it is (the
// same compiler flags, the C++ runtime linked in the same way) that prints one line through the
// standard stream and ends. What it costs is what the language's runtime costs any such tool
// before its first line of its own runs: loading, relocating, setting up the streams.

#include <iostream>

int main() {
    std::cout << "bare\n";
    return 0;
}
