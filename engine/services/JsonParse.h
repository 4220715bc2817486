#pragma once
// The one way to parse JSON text from outside (preferences, content, configuration, records).
// Nothing escapes: every failure of the JSON library, a number too large for a double included,
// comes back as an error with its line and column. Nesting deeper than `max_depth` is refused
// before the library sees the text, so no reader can recurse itself off the stack afterwards.
// Only the library's forward declarations are included; the parser itself lives in the .cpp.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::size_t kMaxJsonDepth = 256;

struct JsonError {
    std::size_t line = 1;    // 1-based
    std::size_t column = 1;  // 1-based, in characters (UTF-8 sequences count once)
    std::string what;        // "number overflow parsing '1e309'", "nesting deeper than 256 levels"

    std::string text() const;  // "line 3, column 7: what"
};

// nullopt on success (`out` holds the value); otherwise the error, and `out` is left null.
std::optional<JsonError> parse_json_text(std::string_view text, nlohmann::json& out,
                                         std::size_t max_depth = kMaxJsonDepth);
std::optional<JsonError> parse_json_text(std::string_view text, nlohmann::ordered_json& out,
                                         std::size_t max_depth = kMaxJsonDepth);

// How every reader reports a file it could not parse: "<file>: line 3, column 7: what".
std::string format_json_error(std::string_view file, const JsonError& error);

}  // namespace engine
