/*
 * Reads a decimal int that must be the whole text. AllDigits checks the characters first, then
 * from_chars converts, refusing a value out of range or unused characters. ReadInt removes a '+'
 * itself but leaves a '-' for from_chars.
 */
#include "platform/basics/number_text.h"

#include <algorithm>
#include <charconv>

namespace basics {
namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
}

// from_chars takes a leading '-' itself, and so reaches INT_MIN.
std::optional<int> Convert(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out of range, such as "2147483648", gives nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<int> ReadDigits(std::string_view text) {
    return AllDigits(text) ? Convert(text) : std::nullopt;
}

std::optional<int> ReadInt(std::string_view text) {
    // The rest must be digits alone, so "+-5" and "+" are refused.
    if (text.starts_with('+')) return ReadDigits(text.substr(1));
    // A lone "-" fails, as AllDigits refuses empty text.
    if (text.starts_with('-')) return AllDigits(text.substr(1)) ? Convert(text) : std::nullopt;
    return ReadDigits(text);
}

}  // namespace basics
