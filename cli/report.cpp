#include "cli/report.h"

#include <algorithm>
#include <array>

#include "link/json_text.h"
#include "link/setup_changes.h"
#include "platform/basics/shown_text.h"
#include "platform/basics/translation.h"

namespace cli {
namespace {

using timerlink::AddPort;
using timerlink::AddSettings;
using timerlink::AddTimer;
using timerlink::Change;
using timerlink::Json;
using timerlink::JsonLine;

// Every line of `show` fits a terminal of 80 columns: the labels take 16 of them.
constexpr size_t kLineWidth = 80;
constexpr size_t kLabelWidth = 16;

Json Settings(const timerlink::TimerSettings& s) {
    Json json = Json::object();
    AddSettings(json, s);
    return json;
}

Json Names(const std::vector<Change>& changes) {
    Json names = Json::array();
    for (const Change& change : changes) names.push_back(timerlink::SettingNameOf(change));
    return names;
}

void PrintJson(std::ostream& out, const Json& json) {
    out << JsonLine(json) << '\n';
}

// The columns a shown text takes: one a character.
size_t Columns(std::string_view shown) {
    return static_cast<size_t>(std::count_if(shown.begin(), shown.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }));
}

// A value cut into pieces of at most `width` columns, at a space where there is one: each
// character of the shown text takes one column, an escape as many as it has characters.
std::vector<std::string> Wrapped(std::string_view value, size_t width) {
    struct Piece {
        std::string text;
        size_t width;
    };
    std::vector<Piece> pieces;
    for (size_t at = 0; at < value.size();) {
        const size_t length = std::max<size_t>(basics::ReadUtf8(value, at).length, 1);
        std::string shown = basics::ShownText(value.substr(at, length));
        const size_t columns = shown.front() == '\\' ? shown.size() : 1;
        pieces.push_back({std::move(shown), columns});
        at += length;
    }
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < pieces.size()) {
        size_t end = begin;
        size_t used = 0;
        while (end < pieces.size() && used + pieces[end].width <= width)
            used += pieces[end++].width;
        if (end == begin) ++end;  // an escape wider than the line has a line of its own
        const auto isSpace = [&](size_t i) { return pieces[i].text == " "; };
        size_t next = end;
        if (end < pieces.size() && !isSpace(end)) {
            // Back to the last space, when the line holds one after its first character.
            for (size_t i = end - 1; i > begin; --i) {
                if (isSpace(i)) {
                    end = i;
                    next = i;
                    break;
                }
            }
        }
        // The spaces where a line is broken are left out, at its end and at the next one's start.
        while (end > begin + 1 && isSpace(end - 1)) --end;
        while (next < pieces.size() && isSpace(next)) ++next;
        std::string line;
        for (size_t i = begin; i < end; ++i) line += pieces[i].text;
        lines.push_back(line);
        begin = next;
    }
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// The label column: 16 columns, wider for all labels alike when a language's labels need it.
size_t LabelWidth() {
    size_t width = kLabelWidth;
    for (const char* label :
         {_("Port:"), _("Version:"), _("Setup mode:"), _("Race timeout:"), _("Finish line:"),
          _("Starting gate:"), _("Segments:"), _("Digits:"), _("Active lanes:")})
        width = std::max(width, Columns(label) + 2);
    return width;
}

// A value under its label, wrapped to the line's width.
void Labelled(std::ostream& out, size_t labelWidth, std::string_view label,
              std::string_view value) {
    std::string_view shownLabel = label;
    for (const std::string& piece : Wrapped(value, kLineWidth - labelWidth)) {
        out << shownLabel << std::string(labelWidth - Columns(shownLabel), ' ') << piece << '\n';
        shownLabel = "";
    }
}

// The port's name and its device, then what else the tooltip tells, one line each; then the
// timer's version.
void PrintPortAndVersion(std::ostream& out, size_t labelWidth, const std::string& port,
                         const timerlink::PortDescription& description, std::string_view version1,
                         std::string_view version2) {
    const std::vector<std::string> described = description.Lines();
    Labelled(out, labelWidth, _("Port:"),
             port + " (" + (described.empty() ? _("no device") : described.front()) + ")");
    for (size_t i = 1; i < described.size(); ++i) Labelled(out, labelWidth, "", described[i]);
    Labelled(out, labelWidth, _("Version:"), version1);
    Labelled(out, labelWidth, "", version2);
}

void PrintText(std::ostream& out, const TimerReport& r) {
    const timerlink::TimerSettings& s = r.settings;
    const size_t labelWidth = LabelWidth();
    const auto line = [&](std::string_view label, std::string_view value) {
        Labelled(out, labelWidth, label, value);
    };
    PrintPortAndVersion(out, labelWidth, r.port, r.description, r.version[0].Text(),
                        r.version[1].Text());
    line(_("Setup mode:"), r.setupConfirmed ? _("confirmed") : _("not confirmed"));
    line(_("Race timeout:"),
         s.timeout
             ? basics::Formatted(basics::TranslatedCount("%d seconds", "%d seconds",
                                                         static_cast<unsigned long>(*s.timeout)),
                                 *s.timeout)
             : _("(no valid reply)"));
    line(_("Finish line:"), s.finish.text.Text());
    line(_("Starting gate:"), s.gate.text.Text());
    line(_("Segments:"), s.segment.text.Text());
    line(_("Digits:"), s.digit.text.Text());
    line(_("Active lanes:"), s.Lanes() ? timerlink::LanesText(*s.Lanes()) : _("(no valid reply)"));
}

}  // namespace

void PrintSettings(std::ostream& out, const TimerReport& report, bool json) {
    if (!json) {
        PrintText(out, report);
        return;
    }
    out << timerlink::SetupJson(report) << '\n';
}

void PrintApplied(std::ostream& out, const AppliedReport& report, bool json) {
    if (json) {
        // First, so that a log tells a dry run from an apply at the start of its line.
        Json object = {{"dry_run", report.dryRun}};
        AddTimer(object, report.timer);
        object["before"] = Settings(report.timer.settings);
        object["after"] = Settings(report.after);
        object["changed"] = Names(report.changed);
        object["not_taken"] = Names(report.notTaken);
        PrintJson(out, object);
        return;
    }
    if (report.dryRun) out << _(timerlink::kDryRunLine) << '\n';
    if (report.changed.empty()) out << _(timerlink::kNothingToChange) << '\n';
    for (const Change& change : report.changed)
        out << timerlink::ChangeLine(change, report.timer.settings) << '\n';
}

void PrintFound(std::ostream& out, const std::vector<FoundTimer>& found, bool json) {
    if (json) {
        Json list = Json::array();
        for (const FoundTimer& timer : found) {
            Json port = Json::object();
            AddPort(port, timer.port, timer.description);
            port["version"] = Json::array(
                {basics::ValidUtf8(timer.version[0]), basics::ValidUtf8(timer.version[1])});
            list.push_back(std::move(port));
        }
        PrintJson(out, list);
        return;
    }
    // As show begins, a blank line between two timers.
    for (size_t i = 0; i < found.size(); ++i) {
        if (i > 0) out << '\n';
        PrintPortAndVersion(out, LabelWidth(), found[i].port, found[i].description,
                            found[i].version[0], found[i].version[1]);
    }
}

void PrintPorts(std::ostream& out, const std::vector<PortEntry>& ports, bool json) {
    if (json) {
        Json list = Json::array();
        for (const PortEntry& entry : ports) {
            Json port = Json::object();
            AddPort(port, entry.port, entry.description);
            list.push_back(std::move(port));
        }
        PrintJson(out, list);
        return;
    }
    // Columns: the name, the device, the maker line and the stable name, as far as known.
    std::vector<std::array<std::string, 4>> rows;
    std::array<size_t, 4> widths{};
    for (const PortEntry& entry : ports) {
        const timerlink::PortDescription& d = entry.description;
        // A maker's strings come from the device itself.
        rows.push_back({basics::ShownText(entry.port),
                        basics::ShownText(d.Present() ? d.device : _("no device")),
                        basics::ShownText(d.MakerLine()),
                        basics::ShownText(d.identity.stableName)});
        for (size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::max(widths[i], Columns(rows.back()[i]));
    }
    for (const auto& row : rows) {
        std::string text;
        for (size_t i = 0; i < row.size(); ++i)
            text += row[i] + std::string(widths[i] - Columns(row[i]) + 2, ' ');
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << '\n';
    }
}

}  // namespace cli
