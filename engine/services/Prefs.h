#pragma once
// Stored preferences: named int, float or text values in one file. Changes are kept in memory and
// written by flush() (the engine calls it at the end of every frame) or save(). Main thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Prefs {
public:
    // Loads `file`. Missing: starts empty. Damaged (its content does not parse): the file is kept
    // aside, a warning says where and why, and it starts empty. If it cannot be kept aside, or it
    // could not be read at all (an I/O error, not its content), it starts empty and nothing is
    // ever written over it.
    explicit Prefs(std::filesystem::path file);
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // A key holds one value of one type; reading it as another type gives `def`.
    int get_int(std::string_view key, int def = 0) const;
    float get_float(std::string_view key, float def = 0) const;
    std::string get_string(std::string_view key, std::string_view def = "") const;

    // Replaces whatever the key held. Keys must be valid UTF-8 (an error is logged otherwise).
    void set_int(std::string_view key, int value);
    void set_float(std::string_view key, float value);
    void set_string(std::string_view key, std::string_view value);

    bool has_key(std::string_view key) const;
    void delete_key(std::string_view key);
    void delete_all();

    using Value = std::variant<int, float, std::string>;
    // Every key with its value, in key order (the state dump lists them).
    template <class F>
    void for_each(F&& f) const {
        for (auto& [key, value] : values_) f(key, value);
    }

    bool flush();  // writes if dirty; true when nothing is left unwritten
    bool save();   // writes now
    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }

private:

    void load();
    void set(std::string_view key, Value value);

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    std::string refusal_;          // why nothing may be written over the file (it must survive); empty: none
    bool failing_ = false;         // inside a streak of failed writes, reported once
};

}  // namespace engine
