#pragma once
// For the asset loaders (render, animation, audio): reading their hand-written JSON asset files.
// A problem in one field is logged at once as "file: field: what" and reading goes on without
// that field; only a file that is not a JSON object at all fails to load.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/Assets.h"
#include "engine/math/Color.h"
#include "engine/math/Vec.h"

namespace engine::asset_json {

using Json = nlohmann::json;

// "parts[2].mesh" from "parts[2]" and "mesh"; keys with spaces or dots are quoted.
std::string member(std::string_view prefix, std::string_view key);
std::string element(std::string_view prefix, size_t index);

class Reader {
public:
    explicit Reader(const AssetFile& file) : file_(&file) {}

    // The whole file as a JSON object; false with `error` set ("line 3, column 7: ...") if not.
    bool parse(Json& out, std::string& error) const;

    void problem(std::string_view field, std::string_view what);
    size_t problems() const { return problems_; }
    const AssetFile& file() const { return *file_; }

    // Reports keys that none of `known` names: typos would otherwise be ignored silently.
    void check_keys(const Json& object, std::string_view prefix, std::initializer_list<std::string_view> known);

    // Each reports a value of the wrong shape and returns nullopt.
    std::optional<float> number(const Json& v, std::string_view field);
    std::optional<int> integer(const Json& v, std::string_view field);
    std::optional<bool> boolean(const Json& v, std::string_view field);
    std::optional<std::string> text(const Json& v, std::string_view field);
    std::optional<Vec2> vec2(const Json& v, std::string_view field);
    std::optional<Vec3> vec3(const Json& v, std::string_view field);
    std::optional<Vec4> vec4(const Json& v, std::string_view field);
    // [r, g, b], [r, g, b, a] or "#RRGGBB" / "#RRGGBBAA".
    std::optional<Color> color(const Json& v, std::string_view field);

private:
    const AssetFile* file_;
    size_t problems_ = 0;
};

// What a JSON value is, for messages: "a number", "3 numbers", "a text", ...
std::string describe(const Json& v);

}  // namespace engine::asset_json
