#pragma once
// Case rules for names and replies that are plain ASCII on the wire or on disk. Only A-Z and
// a-z pair up: the meaning of a port name, a reply or a store key must not change with the
// user's locale, and bytes above 0x7F are left as they are.

#include <algorithm>
#include <string_view>

namespace basics {

constexpr char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldCase(x) == FoldCase(y);
           });
}

// -1, 0 or 1 as `a` sorts before, with or after `b`, comparing folded bytes as unsigned.
constexpr int CompareNoCase(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(FoldCase(a[i]));
        const auto y = static_cast<unsigned char>(FoldCase(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return (a.size() > b.size()) - (a.size() < b.size());
}

}  // namespace basics
