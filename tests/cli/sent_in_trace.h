#pragma once
// The bytes a run's trace file says the program sent, in order: what the program itself put on
// the wire, to set beside what the timer took.

#include <filesystem>
#include <fstream>
#include <string>

namespace cli_test {

inline std::string SentInTrace(const std::filesystem::path& trace) {
    std::ifstream in(trace);
    std::string sent;
    const std::string marker = "sent  \"";
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(marker);
        if (at == std::string::npos) continue;
        const size_t begin = at + marker.size();
        const std::string quoted = line.substr(begin, line.rfind('"') - begin);
        for (size_t i = 0; i < quoted.size(); ++i) {
            if (quoted[i] == '\\' && i + 1 < quoted.size() && quoted[i + 1] == 'x') {
                sent += static_cast<char>(std::stoi(quoted.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else if (quoted[i] == '\\' && i + 1 < quoted.size()) {
                sent += quoted[++i];
            } else {
                sent += quoted[i];
            }
        }
    }
    return sent;
}

}  // namespace cli_test
