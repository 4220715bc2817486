// File format (JSON, indented, one value per key):
//   {
//     "format": 1,
//     "values": {
//       "Money": {"int": 20},
//       "Volume": {"float": 0.8},          // or "nan", "inf", "-inf"
//       "Name": {"text": "any UTF-8"},
//       "Blob": {"bytes": "00ff7f"}        // a text that is not valid UTF-8, as hex
//     }
//   }
// Floats are written as the shortest decimal that reads back as the same float. Anything else —
// bad JSON, other members, wrong types, another format number, an int out of range — is damaged.
#include "engine/services/Prefs.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/math/BitCast.h"
#include "engine/services/JsonParse.h"
#include "engine/services/Log.h"
#include "engine/services/NumberText.h"
#include "engine/services/SafeFile.h"

namespace engine {

namespace {

using nlohmann::json;

using Value = std::variant<int, float, std::string>;
using Values = std::map<std::string, Value, std::less<>>;

// Written to each file and demanded on reading, so raising it makes existing files count as
// damaged; the message in parse_values spells out the 1 separately.
constexpr int kFormat = 1;
// Far above any real preferences; a bigger file is not ours and is not read into memory.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// Decides whether a string may go into the JSON as text: the library throws when it dumps invalid
// UTF-8. Each round of the loop checks one whole character; an empty string is valid.
bool is_valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint32_t cp = 0;
        // C0 and C1 could only begin overlong forms, and F5 upward would pass 0x10FFFF, so both
        // fall through to the refusal below.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07u;
        } else {
            return false;
        }
        if (s.size() - i < len) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0u) != 0x80u) return false;
            // Six payload bits per byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return false;  // overlong, surrogate
        if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return false;
        i += len;
    }
    return true;
}

std::string to_hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

std::optional<std::string> from_hex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        const auto r = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        // from_chars stops at the first character that is not hex, so "4g" succeeds with 4 after
        // one character; only the end pointer shows that.
        if (r.ec != std::errc() || r.ptr != hex.data() + i + 2) return std::nullopt;
        out += static_cast<char>(value);
    }
    return out;
}

json float_to_json(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    // Prefer the short decimal ("0.1", not 0.10000000149011612) when it reads back exactly.
    char buf[64];
    const char* end = format_number(buf, buf + sizeof buf, f).ptr;
    // The JSON library prints doubles, so it gets the double nearest the short text instead of the
    // widened float.
    double shortest = 0;
    parse_number(buf, end, shortest);
    // Narrowing the double rounds a second time, hence the check that it still hits f. The sign is
    // compared apart because -0.0 equals 0.0. If either test fails, the widened float is used,
    // which is exact but longer.
    if (static_cast<float>(shortest) == f && std::signbit(shortest) == std::signbit(f)) return shortest;
    return static_cast<double>(f);
}

std::optional<float> float_from_json(const json& j) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
        if (s == "inf") return std::numeric_limits<float>::infinity();
        if (s == "-inf") return -std::numeric_limits<float>::infinity();
        return std::nullopt;
    }
    if (!j.is_number()) return std::nullopt;
    // From FLT_MAX + half an ulp on, a double rounds to infinity: too large for a float.
    constexpr double kOverflow = 0x1.ffffffp127;
    constexpr float kMax = std::numeric_limits<float>::max();
    const double d = j.get<double>();
    // 3.5e38 is refused here, while 3.4028235e38 lies between kMax and kOverflow and is clamped
    // below.
    if (!(std::fabs(d) < kOverflow)) return std::nullopt;
    if (std::fabs(d) > kMax) return d > 0 ? kMax : -kMax;  // "3.4028235e+38" is how FLT_MAX is written
    return static_cast<float>(d);
}

// Bitwise for floats, so -0.0 replaces 0.0 and a NaN replaces a NaN.
bool same_value(const Value& a, const Value& b) {
    const float* fa = std::get_if<float>(&a);
    const float* fb = std::get_if<float>(&b);
    if (fa && fb) return engine::bit_cast<std::uint32_t>(*fa) == engine::bit_cast<std::uint32_t>(*fb);
    // Variants holding different types are unequal, so int 1 replaces float 1.0.
    return a == b;
}

// Builds the whole file text. Both maps are sorted by key, so the same values give the same text.
std::string dump_values(const Values& values) {
    json out = json::object();
    for (const auto& [key, value] : values) {
        json entry = json::object();
        if (const int* i = std::get_if<int>(&value)) {
            entry["int"] = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            entry["float"] = float_to_json(*f);
        } else {
            const std::string& s = std::get<std::string>(value);
            if (is_valid_utf8(s)) {
                entry["text"] = s;
            } else {
                entry["bytes"] = to_hex(s);
            }
        }
        out[key] = std::move(entry);
    }
    json root = json::object();
    root["format"] = kFormat;
    root["values"] = std::move(out);
    return root.dump(2) + "\n";
}

// Fills `values` from a file's text; on damage returns why.
std::optional<std::string> parse_values(std::string_view text, Values& values) {
    // On damage, values may already hold the entries before the bad one; load() clears them.
    json root;
    if (std::optional<JsonError> e = parse_json_text(text, root)) return "not valid JSON: " + e->text();
    if (!root.is_object()) return "not a JSON object";
    // Iterators, not items(): GCC 12 misreads items() as dangling at -O3.
    for (auto it = root.begin(); it != root.end(); ++it) {
        // dump_values writes only these two, so a member skipped here would vanish at the next
        // save.
        if (it.key() != "format" && it.key() != "values") return "unexpected member \"" + it.key() + "\"";
    }
    const auto format = root.find("format");
    if (format == root.end() || !format->is_number_integer()) return "no format number";
    if (*format != kFormat) return "format " + format->dump() + " is not supported (expected 1)";
    const auto list = root.find("values");
    if (list == root.end() || !list->is_object()) return "no \"values\" object";

    for (auto item = list->begin(); item != list->end(); ++item) {
        const std::string& key = item.key();
        const json& entry = item.value();
        const std::string where = "value \"" + key + "\"";
        // The size check is what makes entry.begin() below valid to read.
        if (!entry.is_object() || entry.size() != 1) return where + " is not one {\"type\": value} pair";
        const auto first = entry.begin();
        const std::string& type = first.key();
        const json& v = first.value();
        if (type == "int") {
            if (!v.is_number_integer()) return where + " is not an integer";
            // The library keeps non-negative integers unsigned and negative ones signed, and each
            // is compared in its own type. Read as a signed 64-bit number, 18446744073709551615
            // would turn into -1 and pass.
            if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::numeric_limits<int>::max()
                                       : (v.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                          v.get<std::int64_t>() > std::numeric_limits<int>::max())) {
                return where + " does not fit an int";
            }
            values[key] = static_cast<int>(v.get<std::int64_t>());
        } else if (type == "float") {
            const std::optional<float> f = float_from_json(v);
            if (!f) return where + " is not a float";
            values[key] = *f;
        } else if (type == "text") {
            if (!v.is_string()) return where + " is not a text";
            values[key] = v.get<std::string>();
        } else if (type == "bytes") {
            std::optional<std::string> bytes = v.is_string() ? from_hex(v.get_ref<const std::string&>()) : std::nullopt;
            if (!bytes) return where + " is not hex bytes";
            values[key] = std::move(*bytes);
        } else {
            return where + " has unknown type \"" + type + "\"";
        }
    }
    return std::nullopt;
}

// The library's type errors cannot happen after the checks above, but a damaged file must never
// end the game, so anything it throws still counts as damage.
std::optional<std::string> parse(std::string_view text, Values& values) {
    try {
        return parse_values(text, values);
    } catch (const std::exception& e) {
        return std::string("unreadable value: ") + e.what();
    }
}

}  // namespace

Prefs::Prefs(std::filesystem::path file) : file_(std::move(file)) { load(); }

// Ends in one of four ways: no file, a file that cannot be read, a damaged one, or loaded values.
// dirty_ stays false in each, so flush() writes nothing until something changes.
void Prefs::load() {
    // Leftovers of a write that was cut off. This object has not written anything yet, so none of
    // its own temporaries can be in use.
    remove_stale_temporaries(file_);
    std::string error;
    bool missing = false;
    std::error_code size_error;
    // An error here is not judged: too_large stays false, and read_file then finds out whether the
    // file is missing or unreadable.
    const std::uintmax_t size = std::filesystem::file_size(file_, size_error);
    const bool too_large = !size_error && size > kMaxFileBytes;
    const std::optional<std::string> text =
        too_large ? std::optional<std::string>(std::string()) : read_file(file_, &error, &missing);
    if (missing) return;
    if (!text) {
        // Not damage: the file may be whole and readable next time. Keep it where it is and
        // keep every write off it, or the defaults would replace what the player owns.
        refusal_ = "it could not be read at start (" + error + "), so it is not overwritten";
        Log::error("cannot read preferences file '", file_.string(), "' (", error,
                   "); using defaults for this run and leaving the file as it is");
        return;
    }
    std::optional<std::string> damage =
        too_large ? "larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB" : parse(*text, values_);
    if (!damage) return;

    // Drops what was read before the damage, so the run starts from nothing rather than from half
    // a file.
    values_.clear();
    std::string move_error;
    const std::filesystem::path aside = keep_aside(file_, &move_error);
    // An empty path means the damaged file is still in place; refusal_ then stops every later
    // save.
    if (aside.empty()) {
        refusal_ = "the damaged file there could not be kept aside, so it is not overwritten";
        Log::error("preferences file '", file_.string(), "' is damaged (", *damage, ") and could not be kept aside (",
                   move_error, "); using defaults and never writing over it");
        return;
    }
    // The path is free now and refusal_ stays empty, so the next save creates a new file.
    Log::warning("preferences file '", file_.string(), "' is damaged (", *damage, "); kept it as '", aside.string(),
                 "' and started from defaults");
}

// The map's transparent comparison finds a string_view without building a string. get_if gives
// null for another type, which ends in def just like a missing key; nothing is converted.
int Prefs::get_int(std::string_view key, int def) const {
    const auto it = values_.find(key);
    const int* v = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
    return v ? *v : def;
}

float Prefs::get_float(std::string_view key, float def) const {
    const auto it = values_.find(key);
    const float* v = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string Prefs::get_string(std::string_view key, std::string_view def) const {
    const auto it = values_.find(key);
    const std::string* v = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return v ? *v : std::string(def);
}

// The three setters meet here, each with the exact type that selects the variant's alternative.
void Prefs::set(std::string_view key, Value value) {
    // One bad key would make dump_values throw and so block the saving of all the other keys.
    if (!is_valid_utf8(key)) {
        Log::error("preference key is not valid UTF-8; value not stored");
        return;
    }
    const auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else if (same_value(it->second, value)) {
        // An unchanged value leaves dirty_ alone, so setting it every frame causes no writes.
        return;
    } else {
        it->second = std::move(value);
    }
    dirty_ = true;
}

void Prefs::set_int(std::string_view key, int value) { set(key, value); }
void Prefs::set_float(std::string_view key, float value) { set(key, value); }
void Prefs::set_string(std::string_view key, std::string_view value) { set(key, std::string(value)); }

bool Prefs::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::delete_key(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void Prefs::delete_all() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

// After a failed save dirty_ is still set, so the next call tries again.
bool Prefs::flush() { return !dirty_ || save(); }

// Writes even when nothing changed, unless refusal_ is set; then it fails with that reason and
// does not touch the file.
bool Prefs::save() {
    std::string error;
    bool ok = false;
    if (!refusal_.empty()) {
        error = refusal_;
    } else {
        // Building the text can throw as well as the write, and either must end as a failed save
        // instead of leaving this method.
        try {
            ok = write_file_atomically(file_, dump_values(values_), &error);
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    if (ok) {
        // Cleared only once the new file is in place; clearing it earlier would lose the changes
        // after a failed write.
        dirty_ = false;
        failing_ = false;
        return true;
    }
    // Flushing each frame on a full disk would otherwise log each time; a success rearms the
    // message.
    if (!failing_) Log::error("cannot save preferences to '", file_.string(), "': ", error);
    failing_ = true;
    return false;
}

}  // namespace engine
