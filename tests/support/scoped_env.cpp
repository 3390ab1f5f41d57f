/*
 * Keeps the variable's previous value, if it had one, and then sets or unsets it. The destructor
 * sets that value back, or unsets the variable if there was none.
 */
#include "tests/support/scoped_env.h"

#include <cstdlib>
#include <utility>

namespace test_support {

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str()); old != nullptr) {
        previous_ = old;
    }
    if (value != nullptr) {
        ::setenv(name_.c_str(), value, 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

}  // namespace test_support
