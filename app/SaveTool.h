#pragma once
// zelk-save: a save file shown as JSON and written from JSON, for testers who set up a state.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/SaveFile.h"

namespace zelk {

// The fifteen members by name, in order; a null version stays null.
std::string save_to_json(const SaveFile& save);
// Members may be left out (they keep their defaults); unknown names and wrong types are errors.
std::optional<SaveFile> save_from_json(std::string_view json, std::string* error = nullptr);

// `zelk-save dump FILE` / `zelk-save write JSON FILE`; returns the exit status. Output and errors
// go to the given strings (one line for an error).
int run_save_tool(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace zelk
