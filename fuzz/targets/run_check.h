#pragma once
// A fuzz target is one check over each input: a broken rule is a finding, as a crash is.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

inline int RunCheck(std::string (*check)(std::string_view), const std::uint8_t* data,
                    std::size_t size) {
    const std::string failure = check(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!failure.empty()) {
        std::fprintf(stderr, "\nRule broken: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}

}  // namespace fuzz
