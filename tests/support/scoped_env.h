#pragma once
// Test support: sets or unsets one environment variable for as long as the object lives, then
// puts back what was there before. Nested ones must end in reverse order.

#include <optional>
#include <string>

namespace test_support {

class ScopedEnv {
  public:
    // A null value unsets the variable.
    ScopedEnv(std::string name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace test_support
