#pragma once
// The one way a path written in a content file becomes a file to open: it must stay inside the
// content folder. Absolute paths, "../" climbing out, and links that lead outside are refused, so a
// content file can never make the game read what lies beyond its own folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// `relative` ("scenes/street.json") below `root`. Returns root/relative (lexically normalised), or
// nullopt with `error` set to what is wrong ("'../x' leads outside the content folder").
// A missing file is not an error here; callers report that themselves.
std::optional<std::filesystem::path> resolve_content_path(const std::filesystem::path& root, std::string_view relative,
                                                          std::string* error = nullptr);

// `relative` as written in `file` (a file below `root`, e.g. root/fonts/ui.json naming "ui.ttf"):
// resolved from that file's folder ("../x.ttf" from fonts/sub/ is fonts/x.ttf), with the same rule.
std::optional<std::filesystem::path> resolve_content_path_beside(const std::filesystem::path& root,
                                                                 const std::filesystem::path& file,
                                                                 std::string_view relative,
                                                                 std::string* error = nullptr);

}  // namespace engine
