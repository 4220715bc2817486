/*
 * Writes analytics calls to the event log and serves remote configuration values from a local JSON
 * file. initialize() fixes the frame at which the configuration becomes ready; on_frame() waits
 * for it, and become_ready() loads the file and calls notify_remote_configs_ready(). Until then
 * lookups find nothing, but they are recorded all the same.
 */
#include "engine/external/OfflineAnalytics.h"

#include <algorithm>
#include <optional>

#include "engine/external/detail/EventJson.h"
#include "engine/services/JsonParse.h"
#include "engine/services/Log.h"
#include "engine/services/SafeFile.h"

namespace engine {

namespace {

// Words for an error message about a root that is not an object; with objects ruled out by the
// caller, the default is left with the number types.
const char* kind_of(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::array: return "a list";
        case nlohmann::json::value_t::string: return "a text";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::null: return "null";
        default: return "a number";
    }
}

}  // namespace

std::map<std::string, std::string, std::less<>> OfflineAnalytics::read_remote_config(const std::filesystem::path& file,
                                                                                     std::string& error) {
    std::map<std::string, std::string, std::less<>> values;
    bool missing = false;
    std::string why;
    // A configuration is a few keys; a huge file is refused before it is read into memory.
    constexpr std::uintmax_t kMaxBytes = 1u << 20;
    std::error_code ec;
    // A failed size query is not reported here: it falls through to read_file(), which tells a
    // missing file from an unreadable one.
    if (const std::uintmax_t size = std::filesystem::file_size(file, ec); !ec && size > kMaxBytes) {
        error = "larger than 1 MiB (" + std::to_string(size) + " bytes)";
        return values;
    }
    std::optional<std::string> text = read_file(file, &why, &missing);
    if (!text) {
        error = missing ? "no such file" : why;
        return values;
    }
    if (text->find_first_not_of(" \t\r\n") == std::string::npos) {
        error = "empty file, expected a JSON object of keys to values";
        return values;
    }
    nlohmann::json root;
    if (std::optional<JsonError> e = parse_json_text(*text, root)) {
        error = "not valid JSON: " + e->text();
        return values;
    }
    if (!root.is_object()) {
        error = std::string("expected a JSON object of keys to values, found ") + kind_of(root);
        return values;
    }
    for (auto& [key, value] : root.items()) {
        if (value.is_null()) continue;
        // Texts are taken without their JSON quotes, the rest as JSON text: true becomes "true",
        // [1, 2] becomes "[1,2]".
        values.emplace(key, value.is_string() ? value.get<std::string>() : value.dump());
    }
    return values;
}

void OfflineAnalytics::set_keys(std::string game_key, std::string secret_key) {
    // Offline there is nothing to sign; only whether keys were given is kept.
    has_keys_ = !game_key.empty() && !secret_key.empty();
}

void OfflineAnalytics::initialize() {
    detail::record_event(*log_, "analytics", "initialize", {{"keys", has_keys_}});
    // A repeated call is recorded but must not move ready_frame_ or load the file again.
    if (initialized_) return;
    initialized_ = true;
    // With the default delay of 1, a call in frame 10 gives 11. A delay of 0 runs become_ready()
    // before this returns, without waiting for on_frame().
    ready_frame_ = detail::current_frame() + ready_delay_;
    if (ready_delay_ == 0) become_ready();
}

void OfflineAnalytics::on_frame(uint64_t frame) {
    if (ready_frame_ && !ready_ && frame >= *ready_frame_) become_ready();
}

void OfflineAnalytics::on_frames_restarted(uint64_t last_frame) {
    // Frame numbers start again, so the frames still to wait are carried over: ready at 105 with a
    // last frame of 100 becomes 5. A frame already passed would wrap the unsigned subtraction, so
    // it becomes 1.
    if (ready_frame_ && !ready_) ready_frame_ = *ready_frame_ > last_frame ? *ready_frame_ - last_frame : 1;
}

void OfflineAnalytics::become_ready() {
    // Set before the notification, because find_remote_config() answers nothing while it is false.
    // A broken file still ends in ready, with no values.
    ready_ = true;
    values_.clear();
    if (!config_file_.empty()) {
        std::string error;
        values_ = read_remote_config(config_file_, error);
        if (!error.empty())
            Log::error("remote config file ", config_file_.string(), ": ", error, "; no remote values");
    }
    detail::record_event(*log_, "analytics", "remote_configs_ready", {{"values", values_.size()}});
    notify_remote_configs_ready();
}

void OfflineAnalytics::send_progression(ProgressionStatus status, std::string_view id1, std::string_view id2,
                                        std::string_view id3, std::optional<int> score) {
    detail::EventArgs args{{"status", to_string(status)}, {"id1", id1}};
    if (!id2.empty()) args["id2"] = id2;
    if (!id3.empty()) args["id3"] = id3;
    if (score) args["score"] = *score;
    detail::record_event(*log_, "analytics", "progression_event", args);
}

void OfflineAnalytics::send_design(std::string_view id, std::optional<double> value) {
    detail::EventArgs args{{"id", id}};
    if (value) args["value"] = *value;
    detail::record_event(*log_, "analytics", "design_event", args);
}

void OfflineAnalytics::send_error(ErrorSeverity severity, std::string_view text) {
    detail::record_event(*log_, "analytics", "error_event", {{"severity", to_string(severity)}, {"text", text}});
}

std::optional<std::string> OfflineAnalytics::find_remote_config(std::string_view key) {
    std::optional<std::string> value;
    if (ready_)
        if (auto it = values_.find(key); it != values_.end()) value = it->second;
    detail::EventArgs args{{"key", key}};
    // A null is recorded both for an unknown key and for a lookup before the configuration is
    // ready.
    args["value"] = value ? detail::EventArgs(*value) : detail::EventArgs(nullptr);
    detail::record_event(*log_, "analytics", "remote_config_value", args);
    return value;
}

}  // namespace engine
