/*
 * Builds JSON text by appending to one string, with a stack of open arrays and objects that
 * decides commas and line breaks. Values, keys and opening brackets pass through before_value,
 * which writes the separator they need. Calls must be balanced, with a key before each value in an
 * object; nothing checks this, and closing with no open level is undefined behaviour.
 */
#include "engine/content/JsonWriter.h"

#include "engine/services/NumberText.h"

#include <charconv>
#include <cmath>

namespace engine {

void JsonWriter::newline() {
    if (!pretty_) return;
    // Inside an inline array the break shrinks to one space after a comma, giving "[1, 2]".
    if (!stack_.empty() && stack_.back().inline_) {
        if (!stack_.back().empty) out_ += ' ';
        return;
    }
    out_ += '\n';
    out_.append(stack_.size() * 2, ' ');
}

// For {"a":1,"b":2}, key a finds an empty level and writes no comma, the value 1 only clears
// after_key_, and key b writes the comma.
void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (stack_.empty()) return;
    if (!stack_.back().empty) {
        out_ += ',';
        newline();
    } else if (!stack_.back().inline_) {
        newline();
    }
    // This marks the enclosing level, so it must happen before begin_object or begin_array pushes
    // the new one.
    stack_.back().empty = false;
}

JsonWriter& JsonWriter::begin_object() {
    before_value();
    out_ += '{';
    stack_.push_back({false, true});
    return *this;
}

JsonWriter& JsonWriter::end_object() {
    bool empty = stack_.back().empty;
    // Popped before the line break so that the brace lines up with the parent's indentation. An
    // empty object skips the break and stays "{}".
    stack_.pop_back();
    if (!empty) newline();
    out_ += '}';
    return *this;
}

JsonWriter& JsonWriter::begin_array() {
    before_value();
    out_ += '[';
    stack_.push_back({true, true});
    return *this;
}

JsonWriter& JsonWriter::end_array() {
    bool empty = stack_.back().empty, inline_array = stack_.back().inline_;
    stack_.pop_back();
    if (!empty && !inline_array) newline();
    out_ += ']';
    return *this;
}

JsonWriter& JsonWriter::begin_inline_array() {
    before_value();
    out_ += '[';
    stack_.push_back({true, true, true});
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view k) {
    before_value();
    // Keys are escaped like any other string.
    write_string(k);
    out_ += pretty_ ? ": " : ":";
    after_key_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view s) {
    before_value();
    write_string(s);
    return *this;
}

void JsonWriter::write_string(std::string_view s) {
    out_ += '"';
    // Unsigned, so that UTF-8 bytes of 0x80 and above are not negative; they fail the control
    // character test and are copied unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                if (c < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out_ += "\\u00";
                    out_ += hex[c >> 4];
                    out_ += hex[c & 15];
                } else {
                    out_ += static_cast<char>(c);
                }
        }
    }
    out_ += '"';
}

JsonWriter& JsonWriter::value(bool b) {
    before_value();
    out_ += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(int64_t i) {
    before_value();
    // The longest int64_t, its minimum, takes 20 characters, so to_chars cannot run out of room.
    char buf[24];
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, i).ptr);
    return *this;
}

JsonWriter& JsonWriter::value(uint64_t i) {
    before_value();
    char buf[24];
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, i).ptr);
    return *this;
}

JsonWriter& JsonWriter::value(double d) {
    // JSON has no such numbers. These return before before_value, as the string overload calls it
    // itself and a second call would add another comma.
    if (std::isnan(d)) return value(std::string_view("nan"));
    if (std::isinf(d)) return value(std::string_view(d > 0 ? "inf" : "-inf"));
    before_value();
    char buf[32];
    out_.append(buf, format_number(buf, buf + sizeof buf, d).ptr);
    return *this;
}

JsonWriter& JsonWriter::value(float f) {
    if (!std::isfinite(f)) return value(static_cast<double>(f));
    before_value();
    char buf[32];
    out_.append(buf, format_number(buf, buf + sizeof buf, f).ptr);  // shortest text that reads back as f
    return *this;
}

JsonWriter& JsonWriter::null() {
    before_value();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json) {
    before_value();
    out_ += json;
    return *this;
}

}  // namespace engine
