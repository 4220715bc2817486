#pragma once
// A small streaming JSON writer: fast, no allocation beyond the output string, stable formatting
// (two-space indentation when pretty). The state dump and other tools write through it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonWriter {
public:
    explicit JsonWriter(bool pretty = true) : pretty_(pretty) {}

    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    // An array kept on one line (vectors, colours), whatever the indentation.
    JsonWriter& begin_inline_array();
    JsonWriter& end_array();
    JsonWriter& key(std::string_view k);
    JsonWriter& value(std::string_view s);
    JsonWriter& value(const char* s) { return value(std::string_view(s)); }
    JsonWriter& value(const std::string& s) { return value(std::string_view(s)); }
    JsonWriter& value(bool b);
    JsonWriter& value(int64_t i);
    JsonWriter& value(int i) { return value(static_cast<int64_t>(i)); }
    JsonWriter& value(uint64_t i);
    JsonWriter& value(double d);  // non-finite values are written as the texts "nan", "inf", "-inf"
    JsonWriter& value(float f);
    JsonWriter& null();
    // A preformatted JSON value, written as it is.
    JsonWriter& raw(std::string_view json);

    const std::string& str() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void before_value();
    void newline();
    void write_string(std::string_view s);
    std::string out_;
    struct Level {
        bool array;
        bool empty;
        bool inline_ = false;
    };
    std::vector<Level> stack_;
    bool pretty_;
    bool after_key_ = false;
};

}  // namespace engine
