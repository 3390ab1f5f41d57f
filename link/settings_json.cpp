#include "link/settings_json.h"

#include "link/setting_values.h"
#include "platform/basics/shown_text.h"

namespace timerlink {
namespace {

// Text from outside for a JSON string. Valid UTF-8 stays itself, so a port name printed here
// can be passed back to --port; a byte that is no UTF-8 is written as the characters \xHH.
Json JsonString(std::string_view text) {
    return Json(basics::ValidUtf8(text));
}

// A text, or null when there is none.
Json JsonText(std::string_view text) {
    return text.empty() ? Json(nullptr) : JsonString(text);
}

Json JsonMode(const TimerSettings& settings, Mode mode) {
    const std::optional<BOOL>& flag = settings.ModeOf(mode).flag;
    return flag ? Json(ModeWord(mode, *flag)) : Json(nullptr);
}

Json JsonLanes(const std::optional<LaneValues>& lanes) {
    if (!lanes) return nullptr;
    Json list = Json::array();
    for (size_t i = 0; i < lanes->size(); ++i)
        if ((*lanes)[i] == 1) list.push_back(i + 1);
    return list;
}

}  // namespace

void AddPort(Json& json, const std::string& port, const PortDescription& d) {
    json["port"] = JsonString(port);
    json["device"] = JsonText(d.device);
    json["manufacturer"] = JsonText(d.identity.manufacturer);
    json["product"] = JsonText(d.identity.product);
    json["serial"] = JsonText(d.identity.serial);
    json["by_id"] = JsonText(d.identity.stableName);
}

void AddSettings(Json& json, const TimerSettings& s) {
    json["timeout"] = s.timeout ? Json(*s.timeout) : Json(nullptr);
    json["finish"] = JsonMode(s, Mode::Finish);
    json["gate"] = JsonMode(s, Mode::Gate);
    json["segment"] = JsonMode(s, Mode::Segment);
    json["digit"] = JsonMode(s, Mode::Digit);
    json["lanes"] = JsonLanes(s.Lanes());
}

void AddTimer(Json& json, const TimerReport& r) {
    AddPort(json, r.port, r.description);
    json["version"] =
        Json::array({JsonString(r.version[0].Text()), JsonString(r.version[1].Text())});
    json["setup_confirmed"] = r.setupConfirmed;
}

std::string SetupJson(const TimerReport& report) {
    Json object = Json::object();
    AddTimer(object, report);
    AddSettings(object, report.settings);
    return JsonLine(object);
}

}  // namespace timerlink
