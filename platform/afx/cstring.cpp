/*
 * A byte string that keeps every byte it is given, embedded NULs included, while every read
 * through Text() stops at the first NUL. Emptiness, comparison and equality therefore see only the
 * text before that NUL. Null pointers read as empty text, and slicing clamps its bounds instead of
 * failing.
 */
#include "platform/afx/cstring.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/basics/ascii.h"
#include "platform/basics/translation.h"

namespace {

// A null pointer reads as empty text, so each const char* entry point below accepts nullptr.
std::string_view TextOf(const char* text) {
    return text == nullptr ? std::string_view() : std::string_view(text);
}

// Folds any comparison result into -1, 0 or 1: the bool subtraction gives 1 - 0 for positive and 0
// - 1 for negative.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

}  // namespace

CString::CString(const char* text) : bytes_(TextOf(text)) {}

// Copies exactly `length` bytes, embedded NULs included; a null pointer or a length of zero or
// less gives an empty string.
CString::CString(const char* text, int length)
    : bytes_(text == nullptr || length <= 0 ? std::string()
                                            : std::string(text, static_cast<size_t>(length))) {}

CString::CString(const std::string& bytes) : bytes_(bytes) {}

bool CString::IsEmpty() const {
    return Text().empty();
}

std::string_view CString::Text() const {
    // Built from c_str(), so the view ends at the first NUL even when bytes_ holds more; IsEmpty,
    // Compare and operator== all see only that prefix.
    return std::string_view(bytes_.c_str());
}

int CString::Compare(const char* other) const {
    return Sign(Text().compare(TextOf(other)));
}

int CString::CompareNoCase(const char* other) const {
    return basics::CompareNoCase(Text(), TextOf(other));
}

CString& CString::operator=(const char* text) {
    bytes_.assign(TextOf(text));
    return *this;
}

CString& CString::operator+=(const char* text) {
    bytes_.append(TextOf(text));
    return *this;
}

// Joining strings keeps every byte, as the bytes were received; only a later use of the text
// stops at the first NUL.
CString& CString::operator+=(const CString& text) {
    bytes_.append(text.bytes_);
    return *this;
}

CString& CString::operator+=(char byte) {
    bytes_.push_back(byte);
    return *this;
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Formatted into a separate buffer: an argument may be this string's own text.
    std::string result = basics::FormattedList(format, args);
    va_end(args);
    bytes_ = std::move(result);
}

CString CString::Left(int count) const {
    return Mid(0, count);
}

CString CString::Mid(int first) const {
    return Mid(first, GetLength());
}

// Both bounds are clamped rather than checked: with a length of 6, Mid(4, 10) gives start 4 and
// length 2, and Mid(-3, 2) gives start 0 and length 2.
CString CString::Mid(int first, int count) const {
    const int start = std::clamp(first, 0, GetLength());
    const int length = std::clamp(count, 0, GetLength() - start);
    return CString(bytes_.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
}

bool operator==(const CString& a, const CString& b) {
    return a.Text() == b.Text();
}

bool operator==(const CString& a, const char* b) {
    return a.Compare(b) == 0;
}

CString operator+(const CString& a, const CString& b) {
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, const char* b) {
    CString result(a);
    result += b;
    return result;
}

CString operator+(const char* a, const CString& b) {
    CString result(a);
    result += b;
    return result;
}
