#include "platform/afx/up_down_position.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace afx {
namespace {

// Surrounding blanks are allowed, as in a field someone typed into; a number far outside
// the range is only ever clamped, so it is held as its sign and a large magnitude.
std::optional<long long> ParseTyped(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (stop != end || text.empty()) return std::nullopt;
    if (error == std::errc::result_out_of_range) return text.front() == '-' ? -1 : 1LL << 40;
    if (error != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

std::string UpDownPosition::Step(std::string_view buddyText, int direction) {
    if (const auto typed = ParseTyped(buddyText)) {
        value_ = static_cast<int>(std::clamp<long long>(*typed, kMinimum, kMaximum));
    }
    value_ = std::clamp(value_ + (direction > 0 ? 1 : -1), kMinimum, kMaximum);
    return std::to_string(value_);
}

}  // namespace afx
