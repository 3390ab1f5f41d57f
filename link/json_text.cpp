#include "link/json_text.h"

namespace timerlink {
namespace {

// A string, number, boolean or null as the library writes it. Strings hold valid UTF-8 by the
// time they get here; a stray byte would be replaced rather than end the program.
std::string Scalar(const Json& value) {
    return value.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

void Write(const Json& json, std::string& line) {
    if (json.is_object()) {
        line += '{';
        const char* separator = "";
        for (const auto& [key, value] : json.items()) {
            line += separator + Scalar(Json(key)) + ": ";
            Write(value, line);
            separator = ", ";
        }
        line += '}';
    } else if (json.is_array()) {
        line += '[';
        const char* separator = "";
        for (const Json& value : json) {
            line += separator;
            Write(value, line);
            separator = ", ";
        }
        line += ']';
    } else {
        line += Scalar(json);
    }
}

}  // namespace

std::string JsonLine(const Json& json) {
    std::string text;
    Write(json, text);
    // The library escapes the C0 controls and leaves DEL and the C1 controls as they are.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string safe;
    safe.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (byte == 0x7f || (byte == 0xc2 && next >= 0x80 && next <= 0x9f)) {
            const unsigned char code = byte == 0x7f ? byte : next;
            safe += "\\u00";
            safe += kHex[code >> 4];
            safe += kHex[code & 0x0f];
            if (byte == 0xc2) ++i;
        } else {
            safe += text[i];
        }
    }
    return safe;
}

}  // namespace timerlink
