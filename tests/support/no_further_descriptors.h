#pragma once
// Test support: while one lives, this process may open no further descriptor, so the next
// open fails with the kernel's own EMFILE ("Too many open files").

#include <sys/resource.h>
#include <unistd.h>

namespace test_support {

class NoFurtherDescriptors {
  public:
    NoFurtherDescriptors() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = dup(STDIN_FILENO);
        close(lowestFree);
        const rlimit limit{static_cast<rlim_t>(lowestFree), saved_.rlim_max};
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~NoFurtherDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }
    NoFurtherDescriptors(const NoFurtherDescriptors&) = delete;
    NoFurtherDescriptors& operator=(const NoFurtherDescriptors&) = delete;

  private:
    rlimit saved_{};
};

}  // namespace test_support
