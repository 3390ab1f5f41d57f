#pragma once
// A private X server (Xvfb) for tests that open real windows in their own process. It picks a
// free display number itself and reports it, so several test programs can run side by side.

#include <sys/types.h>

#include <string>

namespace afx_wx_test {

class VirtualDisplay {
  public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when the server could not start (why is in Problem()).
    const std::string& Name() const { return name_; }
    const std::string& Problem() const { return problem_; }

  private:
    pid_t server_ = -1;
    std::string name_;
    std::string problem_;
};

}  // namespace afx_wx_test
