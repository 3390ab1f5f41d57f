#include "cli/report.h"

#include <algorithm>
#include <array>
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

std::string JsonMode(const timerlink::TimerSettings& settings, Mode mode) {
    const std::optional<BOOL>& flag = settings.ModeOf(mode).flag;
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

// A text, or null when there is none.
std::string JsonText(std::string_view text) {
    return text.empty() ? "null" : JsonString(text);
}

// "port" and the members that describe it, as the port box's tooltip does.
std::string JsonPort(const std::string& port, const timerlink::PortDescription& d) {
    return "\"port\": " + JsonString(port) + ", \"device\": " + JsonText(d.device) +
           ", \"manufacturer\": " + JsonText(d.identity.manufacturer) +
           ", \"product\": " + JsonText(d.identity.product) +
           ", \"serial\": " + JsonText(d.identity.serial) +
           ", \"by_id\": " + JsonText(d.identity.stableName);
}

// The six settings as members: null for one that was not read.
std::string JsonSettings(const timerlink::TimerSettings& s) {
    return "\"timeout\": " + (s.timeout ? std::to_string(*s.timeout) : "null") +
           ", \"finish\": " + JsonMode(s, Mode::Finish) + ", \"gate\": " + JsonMode(s, Mode::Gate) +
           ", \"segment\": " + JsonMode(s, Mode::Segment) +
           ", \"digit\": " + JsonMode(s, Mode::Digit) + ", \"lanes\": " + JsonLanes(s.Lanes());
}

// The port, the version and the setup handshake: what a run that connected learnt first.
std::string JsonTimer(const TimerReport& r) {
    return JsonPort(r.port, r.description) + ", \"version\": [" + JsonString(r.version[0].Text()) +
           ", " + JsonString(r.version[1].Text()) +
           "], \"setup_confirmed\": " + (r.setupConfirmed ? "true" : "false");
}

std::string JsonNames(const std::vector<Change>& changes) {
    std::string json = "[";
    for (const Change& change : changes)
        json += (json.size() > 1 ? ", " : "") + JsonString(SettingNameOf(change));
    return json + "]";
}

void PrintJson(std::ostream& out, const TimerReport& r) {
    out << "{" << JsonTimer(r) << ", " << JsonSettings(r.settings) << "}\n";
}

void PrintText(std::ostream& out, const TimerReport& r) {
    const timerlink::TimerSettings& s = r.settings;
    const auto line = [&](const char* label, std::string_view value) {
        out << label << Printable(value) << '\n';
    };
    // The port's name and its device, then what else the tooltip tells, one line each.
    const std::vector<std::string> described = r.description.Lines();
    line("Port:           ",
         r.port + " (" + (described.empty() ? "no device" : described.front()) + ")");
    for (size_t i = 1; i < described.size(); ++i) line("                ", described[i]);
    line("Version:        ", r.version[0].Text());
    line("                ", r.version[1].Text());
    line("Setup mode:     ", r.setupConfirmed ? "confirmed" : "not confirmed");
    line("Race timeout:   ",
         s.timeout ? std::to_string(*s.timeout) + " seconds" : "(no valid reply)");
    line("Finish line:    ", s.finish.text.Text());
    line("Starting gate:  ", s.gate.text.Text());
    line("Segments:       ", s.segment.text.Text());
    line("Digits:         ", s.digit.text.Text());
    line("Active lanes:   ", s.Lanes() ? LaneList(*s.Lanes()) : "(no valid reply)");
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            shown += "\\\\";
        } else if ((byte >= 0x20 && byte < 0x7f) || c == '\n') {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
            shown += escaped;
        }
    }
    return shown;
}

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

void PrintApplied(std::ostream& out, const AppliedReport& report, bool json) {
    if (json) {
        out << "{" << JsonTimer(report.timer)
            << ", \"dry_run\": " << (report.dryRun ? "true" : "false") << ", \"before\": {"
            << JsonSettings(report.timer.settings) << "}, \"after\": {"
            << JsonSettings(report.after) << "}, \"changed\": " << JsonNames(report.changed)
            << ", \"not_taken\": " << JsonNames(report.notTaken) << "}\n";
        return;
    }
    if (report.changed.empty()) out << "Nothing to change: the timer holds these settings.\n";
    for (const Change& change : report.changed)
        out << SettingNameOf(change) << ' '
            << HeldText(change, report.timer.settings).value_or("unknown") << " -> "
            << ValueText(change) << '\n';
}

void PrintPorts(std::ostream& out, const std::vector<PortEntry>& ports, bool json) {
    if (json) {
        out << '[';
        for (size_t i = 0; i < ports.size(); ++i)
            out << (i == 0 ? "" : ", ") << '{' << JsonPort(ports[i].port, ports[i].description)
                << '}';
        out << "]\n";
        return;
    }
    // Columns: the name, the device, the maker line and the stable name, as far as known.
    std::vector<std::array<std::string, 4>> rows;
    std::array<size_t, 4> widths{};
    for (const PortEntry& entry : ports) {
        const timerlink::PortDescription& d = entry.description;
        // A maker's strings come from the device itself.
        rows.push_back({Printable(entry.port), Printable(d.Present() ? d.device : "no device"),
                        Printable(d.MakerLine()), Printable(d.identity.stableName)});
        for (size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::max(widths[i], rows.back()[i].size());
    }
    for (const auto& row : rows) {
        std::string text;
        for (size_t i = 0; i < row.size(); ++i)
            text += row[i] + std::string(widths[i] - row[i].size() + 2, ' ');
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << '\n';
    }
}

}  // namespace cli
