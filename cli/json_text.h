#pragma once
// JSON as zelvora-cli prints it, on one line: written by the JSON library, valid UTF-8 kept as
// it is, and no byte that acts on a terminal (JSON's own escapes for every control character,
// DEL and the C1 controls included).

#include <nlohmann/json.hpp>
#include <string>

namespace cli {

using Json = nlohmann::ordered_json;

std::string JsonLine(const Json& json);

}  // namespace cli
