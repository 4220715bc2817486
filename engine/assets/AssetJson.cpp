/*
 * Turns JSON text into checked values for the asset loaders. Reader::parse reads the file and
 * insists on an object at the top. A loader then hands single values to the typed readers, with a
 * field path built by member() and element(). A value of the wrong shape goes to problem(), which
 * counts and logs it, while parse only fills its error text and leaves count and log alone.
 */
#include "engine/assets/AssetJson.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/services/Log.h"

namespace engine::asset_json {

namespace {
// An empty key is not plain, so a path shows it as "" instead of ending in a bare dot.
bool plain_key(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key)
        if (c == '.' || c == ' ' || c == '[' || c == '"') return false;
    return true;
}

// Numbers of an array, when it holds only numbers; nullopt for anything else.
template <size_t N>
std::optional<std::array<float, N>> numbers(const Json& v) {
    // The length must match exactly, which lets color() tell three components from four by trying
    // each size.
    if (!v.is_array() || v.size() != N) return std::nullopt;
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i) {
        if (!v[i].is_number()) return std::nullopt;
        // A number that fits a double may not fit a float: 1e39 becomes infinity here and the next
        // check refuses it.
        out[i] = v[i].get<float>();
        if (!std::isfinite(out[i])) return std::nullopt;
    }
    return out;
}
}  // namespace

// An empty prefix stands for the top level and adds no dot, so "mesh" stays as it is, while "my
// mesh" under "parts" becomes parts."my mesh".
std::string member(std::string_view prefix, std::string_view key) {
    std::string out(prefix);
    if (!out.empty()) out += '.';
    if (plain_key(key)) {
        out += key;
    } else {
        out += '"';
        out += key;
        out += '"';
    }
    return out;
}

// The index is written as given, counting from zero: "parts" and 2 give "parts[2]", which can
// serve as the prefix of a further member() call.
std::string element(std::string_view prefix, size_t index) {
    return std::string(prefix) + "[" + std::to_string(index) + "]";
}

std::string describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "true or false";
        case Json::value_t::string: return "a text";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: {
            // Starts true, so an empty list would pass as all numbers; that is why the empty case
            // is answered before this flag is used.
            bool all_numbers = true;
            for (const Json& e : v) all_numbers = all_numbers && e.is_number();
            if (v.empty()) return "an empty list";
            if (all_numbers) return v.size() == 1 ? "1 number" : std::to_string(v.size()) + " numbers";
            return "a list of " + std::to_string(v.size());
        }
        // The library stores non-negative and negative whole numbers as different types, but a
        // reader of the message needs only one wording.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "a whole number";
        case Json::value_t::number_float: return "a number";
        default: return "an unusable value";
    }
}

bool Reader::parse(Json& out, std::string& error) const {
    std::ifstream in(file_->path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        out = Json::parse(text);
    } catch (const Json::exception& e) {  // a syntax error, or a number too large for a double
        // Drop the library's "[json.exception.parse_error.101] " prefix: designers read this.
        std::string what = e.what();
        // The prefix is cut only when both its start and its end are found; the 2 covers the
        // bracket and the space. Any other text is kept whole.
        if (auto end = what.find("] "); what.starts_with("[json.") && end != std::string::npos) what.erase(0, end + 2);
        error = "not valid JSON: " + what;
        return false;
    }
    // By now `out` has been overwritten, so a caller that gets false cannot count on its earlier
    // content.
    if (!out.is_object()) {
        error = "expected a JSON object {...}, found " + describe(out);
        return false;
    }
    return true;
}

// An empty field means the problem concerns the file as a whole, and that part of the message is
// left out.
void Reader::problem(std::string_view field, std::string_view what) {
    ++problems_;
    std::string message = file_->path.string();
    message += ": ";
    if (!field.empty()) {
        message += field;
        message += ": ";
    }
    message += what;
    Log::error(message);
}

// Looks at this object's own keys only; a nested object needs its own call with its own prefix. A
// value that is not an object is passed over without a report.
void Reader::check_keys(const Json& object, std::string_view prefix, std::initializer_list<std::string_view> known) {
    if (!object.is_object()) return;
    // Iterators are used because a range-for over a Json object yields the values without their
    // keys.
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool found = false;
        for (std::string_view k : known) found = found || k == it.key();
        if (!found) problem(member(prefix, it.key()), "unknown field");
    }
}

// Whole numbers are accepted as well. A value too large for a float takes the same path as a wrong
// type.
std::optional<float> Reader::number(const Json& v, std::string_view field) {
    if (v.is_number()) {
        const float f = v.get<float>();
        if (std::isfinite(f)) return f;
    }
    problem(field, "expected a number, found " + describe(v));
    return std::nullopt;
}

// Goes by how the number was written: 3 is accepted, 3.0 is stored as a float and refused.
std::optional<int> Reader::integer(const Json& v, std::string_view field) {
    if (v.is_number_integer()) {
        // Read wide first, so that 3000000000 can be compared with the range of int before it is
        // narrowed.
        const auto i = v.get<long long>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
    }
    problem(field, "expected a whole number, found " + describe(v));
    return std::nullopt;
}

std::optional<bool> Reader::boolean(const Json& v, std::string_view field) {
    if (v.is_boolean()) return v.get<bool>();
    problem(field, "expected true or false, found " + describe(v));
    return std::nullopt;
}

std::optional<std::string> Reader::text(const Json& v, std::string_view field) {
    if (v.is_string()) return v.get<std::string>();
    problem(field, "expected a text, found " + describe(v));
    return std::nullopt;
}

std::optional<Vec2> Reader::vec2(const Json& v, std::string_view field) {
    if (auto n = numbers<2>(v)) return Vec2{(*n)[0], (*n)[1]};
    problem(field, "expected 2 numbers, found " + describe(v));
    return std::nullopt;
}

std::optional<Vec3> Reader::vec3(const Json& v, std::string_view field) {
    if (auto n = numbers<3>(v)) return Vec3{(*n)[0], (*n)[1], (*n)[2]};
    problem(field, "expected 3 numbers, found " + describe(v));
    return std::nullopt;
}

std::optional<Vec4> Reader::vec4(const Json& v, std::string_view field) {
    if (auto n = numbers<4>(v)) return Vec4{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
    problem(field, "expected 4 numbers, found " + describe(v));
    return std::nullopt;
}

std::optional<Color> Reader::color(const Json& v, std::string_view field) {
    if (v.is_string()) {
        if (auto c = Color::from_hex(v.get<std::string>())) return *c;
        problem(field, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + v.get<std::string>() + "\"");
        return std::nullopt;
    }
    if (auto n = numbers<4>(v)) return Color{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
    // Three components leave alpha at 1, so [1, 0, 0] is an opaque red. Components must be finite
    // but are not clamped to 0..1.
    if (auto n = numbers<3>(v)) return Color{(*n)[0], (*n)[1], (*n)[2], 1};
    problem(field, "expected a colour (3 or 4 numbers, or \"#RRGGBB\"), found " + describe(v));
    return std::nullopt;
}

}  // namespace engine::asset_json
