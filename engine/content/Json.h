#pragma once
// Internal to engine/content: the JSON library and the shared error record. Only .cpp files of
// this folder include it, so the library stays out of everyone else's build.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace engine::content {

using json = nlohmann::json;

// Parses a whole file through parse_json_text (engine/services/JsonParse.h); on failure `error`
// says where ("line 3, column 7: ...").
bool parse_json(std::string_view text, json& out, std::string& error);

}  // namespace engine::content
