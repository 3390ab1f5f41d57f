/*
 * Writes and reads the byte transcript. Log formats one line per byte into the stream that Open
 * created, and ReadTranscript reads a file back line by line, with ParseLine holding each line to
 * the same rules that Log writes by. Log and Flush do nothing until Open has succeeded.
 */
#include "sim/transcript.h"
#include "platform/basics/translation.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sim {
namespace {

constexpr const char* kIn = "in";
constexpr const char* kOut = "out";

// Needs exactly two hex digits, a character column present only for bytes 0x21 to 0x7E and equal
// to that byte, and nothing after it. "84467125013 in 56 V" passes; "84467126057 out 0D X" fails.
bool ParseLine(const std::string& line, TranscriptEntry& entry) {
    std::istringstream fields(line);
    std::string direction, hex, shown;
    if (!(fields >> entry.micros >> direction >> hex) || hex.size() != 2) return false;
    if (direction != kIn && direction != kOut) return false;
    unsigned value = 0;
    std::istringstream digits(hex);
    // The eof check rejects hex such as "5G", where the stream reads the 5 and stops.
    if (!(digits >> std::hex >> value) || !digits.eof()) return false;
    const bool printable = value > 0x20 && value < 0x7f;
    // Space is left out because >> skips whitespace, so a space in the column could not be read
    // back.
    if (printable != static_cast<bool>(fields >> shown)) return false;
    if (printable && shown != std::string(1, static_cast<char>(value))) return false;
    if (fields >> shown) return false;
    entry.direction = direction == kIn ? Transcript::Direction::In : Transcript::Direction::Out;
    entry.byte = static_cast<char>(value);
    return true;
}

}  // namespace

Transcript::~Transcript() {
    if (file_ != nullptr) std::fclose(file_);
}

void Transcript::Open(const std::string& path) {
    // "w" truncates, so each Open starts an empty transcript.
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        throw std::runtime_error(basics::Formatted(_("cannot write transcript %s: %s"), path.c_str(),
                                                   std::strerror(errno)));
    }
}

void Transcript::Log(std::chrono::steady_clock::time_point when, Direction direction, char byte) {
    if (file_ == nullptr) return;
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
    // Cast to unsigned so bytes above 0x7F print as two hex digits instead of being sign-extended.
    const auto value = static_cast<unsigned char>(byte);
    const char* name = direction == Direction::In ? kIn : kOut;
    if (value > 0x20 && value < 0x7f) {
        std::fprintf(file_, "%lld %s %02X %c\n", static_cast<long long>(micros), name, value,
                     value);
    } else {
        std::fprintf(file_, "%lld %s %02X\n", static_cast<long long>(micros), name, value);
    }
}

void Transcript::Flush() {
    if (file_ != nullptr) std::fflush(file_);
}

std::vector<TranscriptEntry> ReadTranscript(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read transcript " + path);
    std::vector<TranscriptEntry> entries;
    std::string line;
    // Lines are counted from 1 for the error message.
    for (int number = 1; std::getline(file, line); ++number) {
        TranscriptEntry entry;
        if (!ParseLine(line, entry)) {
            throw std::runtime_error(path + ":" + std::to_string(number) +
                                     ": not a transcript line: " + line);
        }
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace sim
