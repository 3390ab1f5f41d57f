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

// Whether `a` sorts before `b` in the order people expect of numbered names: runs of digits
// compare as numbers (COM2 before COM10), everything else as CompareNoCase does. Names alike
// in that order but written differently (COM07 and COM7) are told apart by CompareNoCase.
constexpr bool NaturalLess(std::string_view a, std::string_view b) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t endA = i;
            size_t endB = j;
            while (endA < a.size() && isDigit(a[endA])) ++endA;
            while (endB < b.size() && isDigit(b[endB])) ++endB;
            // Compared without their leading zeros: the longer run is the larger number.
            while (i + 1 < endA && a[i] == '0') ++i;
            while (j + 1 < endB && b[j] == '0') ++j;
            const std::string_view runA = a.substr(i, endA - i);
            const std::string_view runB = b.substr(j, endB - j);
            if (runA.size() != runB.size()) return runA.size() < runB.size();
            if (runA != runB) return runA < runB;
            i = endA;
            j = endB;
            continue;
        }
        const int order = CompareNoCase(a.substr(i, 1), b.substr(j, 1));
        if (order != 0) return order < 0;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i == a.size();  // the shorter one first
    return CompareNoCase(a, b) < 0;
}

}  // namespace basics
