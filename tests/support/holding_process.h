#pragma once
// Test support: another program using a serial line, as a terminal program or a logger does:
// a child process that opens the device without any lock or exclusive flag and keeps it open.
//
//   PtyPair line;
//   HoldingProcess logger(line.SlavePath(), "line-logger", "half a line");
//   ... the code under test must leave the line to it ...
//
// The child closes every descriptor it inherited first, so it holds nothing but the device
// (in particular not the pair's master: it is a user of the line, not its far end). It writes
// `output` to the device once it has it open, then waits until the object goes away.
// Set-up failures throw std::system_error.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace test_support {

class HoldingProcess {
  public:
    HoldingProcess(const std::string& device, const std::string& command,
                   std::string_view output = {});
    ~HoldingProcess();
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    pid_t Pid() const { return pid_; }

  private:
    void Stop();

    pid_t pid_ = -1;
    int release_ = -1;  // closing it lets the child end
};

}  // namespace test_support
