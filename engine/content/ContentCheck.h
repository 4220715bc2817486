#pragma once
// Loads every scene, template and asset of a content folder without running any game code, and
// reports every problem with its file, object path and field.
#include <filesystem>

#include "engine/content/Problems.h"

namespace engine {

struct ContentCheckResult {
    ContentProblems problems;
    int scenes = 0, templates = 0, assets = 0;
};

ContentCheckResult check_content(const std::filesystem::path& folder);

}  // namespace engine
