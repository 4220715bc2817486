#include "engine/services/JsonParse.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace engine {

namespace {

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// Line and column of the byte at `offset` (0-based), columns counted in characters.
JsonError error_at(std::string_view text, std::size_t offset, std::string what) {
    JsonError e;
    e.what = std::move(what);
    if (offset > text.size()) offset = text.size();
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++e.line;
            e.column = 1;
        } else if (!continuation_byte(text[i])) {
            ++e.column;
        }
    }
    return e;
}

// The first bracket that opens a level beyond `max_depth`, found without parsing: the library's
// parser copes, but every reader, writer and copy of the value afterwards recurses.
std::optional<JsonError> check_depth(std::string_view text, std::size_t max_depth) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth)
                return error_at(text, i, "nesting deeper than " + std::to_string(max_depth) + " levels");
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

// "[json.exception.parse_error.101] parse error at line 1, column 4: syntax error while parsing
// value - ..." keeps "syntax error while parsing value - ..."; the position is given our own way.
std::string library_message(const std::string& what) {
    std::string out = what;
    if (out.starts_with("[json.exception.")) {
        const std::size_t close = out.find("] ");
        if (close != std::string::npos) out.erase(0, close + 2);
    }
    if (out.starts_with("parse error")) {
        const std::size_t colon = out.find(": ");
        if (colon != std::string::npos) out.erase(0, colon + 2);
    }
    // The token read last can be a whole line or a huge text: its end, next to the error, is enough.
    constexpr std::string_view kLastRead = "; last read: '";
    constexpr std::size_t kShown = 40;
    if (const std::size_t at = out.find(kLastRead); at != std::string::npos && out.ends_with('\'')) {
        const std::size_t begin = at + kLastRead.size();
        const std::size_t length = out.size() - 1 - begin;
        if (length > kShown) {
            std::size_t cut = out.size() - 1 - kShown;
            while (cut < out.size() - 1 && continuation_byte(out[cut])) ++cut;
            out = out.substr(0, begin) + "..." + out.substr(cut);
        }
    }
    return out;
}

// The library's own tree builder, except that an error is recorded instead of thrown: its number
// overflow is not a parse_error and slipped past readers that caught only those.
template <class Json>
class RecordingSax {
public:
    explicit RecordingSax(Json& out) : dom_(out, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(typename Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(typename Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(typename Json::number_float_t v, const typename Json::string_t& s) {
        return dom_.number_float(v, s);
    }
    bool string(typename Json::string_t& v) { return dom_.string(v); }
    bool binary(typename Json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return dom_.start_object(n); }
    bool key(typename Json::string_t& k) { return dom_.key(k); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(std::size_t n) { return dom_.start_array(n); }
    bool end_array() { return dom_.end_array(); }
    bool parse_error(std::size_t position, const std::string& last_token, const nlohmann::detail::exception& ex) {
        if (!failed_) {
            failed_ = true;
            position_ = position;
            // A number too large is whole; point at its start rather than its last digit.
            if (ex.id == 406 && last_token.size() < position) position_ = position - last_token.size() + 1;
            what_ = library_message(ex.what());
        }
        return false;
    }

    bool failed() const { return failed_; }
    std::size_t position() const { return position_; }
    const std::string& what() const { return what_; }

private:
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    bool failed_ = false;
    std::size_t position_ = 0;
    std::string what_;
};

template <class Json>
std::optional<JsonError> parse(std::string_view text, Json& out, std::size_t max_depth) {
    out = nullptr;
    if (std::optional<JsonError> deep = check_depth(text, max_depth)) return deep;
    try {
        RecordingSax<Json> sax(out);
        const bool ok = Json::sax_parse(text, &sax);
        if (ok && !sax.failed()) return std::nullopt;
        out = nullptr;
        // The position counts bytes read, the offending one included.
        const std::size_t at = sax.position() > 0 ? sax.position() - 1 : 0;
        return error_at(text, at, sax.failed() ? sax.what() : "not valid JSON");
    } catch (const std::exception& e) {
        out = nullptr;
        return error_at(text, 0, library_message(e.what()));
    }
}

}  // namespace

std::string JsonError::text() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
}

std::optional<JsonError> parse_json_text(std::string_view text, nlohmann::json& out, std::size_t max_depth) {
    return parse(text, out, max_depth);
}

std::optional<JsonError> parse_json_text(std::string_view text, nlohmann::ordered_json& out, std::size_t max_depth) {
    return parse(text, out, max_depth);
}

std::string format_json_error(std::string_view file, const JsonError& error) {
    std::string out(file);
    if (!out.empty()) out += ": ";
    out += error.text();
    return out;
}

}  // namespace engine
