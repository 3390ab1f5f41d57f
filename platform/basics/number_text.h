#pragma once
// Whole numbers written as text in typed fields, command lines, state files and port names.
// The whole text must be the number: no white space, no trailing characters, and nothing
// outside int's range, so a value is never silently cut or wrapped.

#include <optional>
#include <string_view>

namespace basics {

// One or more ASCII digits.
std::optional<int> ReadDigits(std::string_view text);

// ReadDigits with an optional leading '+' or '-'.
std::optional<int> ReadInt(std::string_view text);

}  // namespace basics
