#include "cli/report.h"

#include <algorithm>
#include <cstdio>

namespace cli {
namespace {

using timerlink::Mode;

// Bytes outside printable ASCII are written as \u00XX, so the output is valid JSON (and
// valid UTF-8) whatever the timer sends.
std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte >= 0x20 && byte < 0x7f) {
            json += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
            json += escaped;
        }
    }
    return json + "\"";
}

const char* ModeWord(Mode mode, BOOL flag) {
    if (mode == Mode::Gate) return flag == 1 ? "closed-on" : "closed-off";
    return flag == 1 ? "high" : "low";
}

std::string JsonMode(Mode mode, const std::optional<BOOL>& flag) {
    return flag ? JsonString(ModeWord(mode, *flag)) : "null";
}

std::string JsonLanes(const std::optional<timerlink::LaneValues>& lanes) {
    if (!lanes) return "null";
    std::string json = "[";
    for (size_t i = 0; i < lanes->size(); ++i) {
        if ((*lanes)[i] != 1) continue;
        if (json.size() > 1) json += ", ";
        json += std::to_string(i + 1);
    }
    return json + "]";
}

void PrintJson(std::ostream& out, const TimerReport& r) {
    const timerlink::TimerSettings& s = r.settings;
    out << "{\"port\": " << JsonString(r.port) << ", \"device\": " << JsonString(r.device)
        << ", \"version\": [" << JsonString(r.version[0].Text()) << ", "
        << JsonString(r.version[1].Text())
        << "], \"setup_confirmed\": " << (r.setupConfirmed ? "true" : "false")
        << ", \"timeout\": " << (s.timeout ? std::to_string(*s.timeout) : "null")
        << ", \"finish\": " << JsonMode(Mode::Finish, s.finish)
        << ", \"gate\": " << JsonMode(Mode::Gate, s.gate)
        << ", \"segment\": " << JsonMode(Mode::Segment, s.segment)
        << ", \"digit\": " << JsonMode(Mode::Digit, s.digit)
        << ", \"lanes\": " << JsonLanes(s.lanes) << "}\n";
}

void PrintText(std::ostream& out, const TimerReport& r) {
    const timerlink::TimerSettings& s = r.settings;
    const auto line = [&](const char* label, std::string_view value) {
        out << label << value << '\n';
    };
    line("Port:           ", r.port + " (" + r.device + ")");
    line("Version:        ", r.version[0].Text());
    line("                ", r.version[1].Text());
    line("Setup mode:     ", r.setupConfirmed ? "confirmed" : "not confirmed");
    line("Race timeout:   ",
         s.timeout ? std::to_string(*s.timeout) + " seconds" : "(no valid reply)");
    line("Finish line:    ", s.finishText.Text());
    line("Starting gate:  ", s.gateText.Text());
    line("Segments:       ", s.segmentText.Text());
    line("Digits:         ", s.digitText.Text());
    line("Active lanes:   ", s.lanes ? LaneList(*s.lanes) : "(no valid reply)");
}

}  // namespace

std::string LaneList(const timerlink::LaneValues& lanes) {
    std::string list;
    for (size_t i = 0; i < lanes.size(); ++i) {
        if (lanes[i] != 1) continue;
        if (!list.empty()) list += ' ';
        list += std::to_string(i + 1);
    }
    return list.empty() ? "none" : list;
}

void PrintSettings(std::ostream& out, const TimerReport& report, bool json) {
    if (json) {
        PrintJson(out, report);
    } else {
        PrintText(out, report);
    }
}

void PrintPorts(std::ostream& out, const std::vector<PortEntry>& ports, bool json) {
    if (json) {
        out << '[';
        for (size_t i = 0; i < ports.size(); ++i) {
            out << (i == 0 ? "" : ", ") << "{\"port\": " << JsonString(ports[i].port)
                << ", \"device\": " << JsonString(ports[i].device)
                << ", \"description\": " << JsonString(ports[i].description) << '}';
        }
        out << "]\n";
        return;
    }
    size_t nameWidth = 0;
    size_t deviceWidth = 0;
    for (const PortEntry& entry : ports) {
        nameWidth = std::max(nameWidth, entry.port.size());
        deviceWidth = std::max(deviceWidth, entry.device.size());
    }
    for (const PortEntry& entry : ports) {
        out << entry.port << std::string(nameWidth - entry.port.size() + 2, ' ') << entry.device
            << std::string(deviceWidth - entry.device.size() + 2, ' ') << entry.description << '\n';
    }
}

}  // namespace cli
