#pragma once
// Test support: a file's whole text, read or written in one call.

#include <filesystem>
#include <string>

namespace test_support {

// Empty when the file cannot be read.
std::string ReadFile(const std::filesystem::path& file);

// Creates the folders on the way.
void WriteFile(const std::filesystem::path& file, const std::string& text);

}  // namespace test_support
