#pragma once
// JSON as zelvora-cli prints it and a saved setup holds it: one line, laid out as
// `{"timeout": 20, "lanes": [1, 2]}` (a space after each comma and colon, which scripts match
// on), every key and value written by the JSON library. Valid UTF-8 is kept as it is, and no
// byte acts on a terminal: JSON's own escapes stand for every control character, DEL and the
// C1 controls included.

#include <nlohmann/json.hpp>
#include <string>

namespace timerlink {

using Json = nlohmann::ordered_json;

std::string JsonLine(const Json& json);

}  // namespace timerlink
