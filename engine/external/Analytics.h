#pragma once
// The analytics service: progression, design and error events, and remote configuration values
// that arrive some time after initialize().
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ListenerList.h"

namespace engine {

enum class ProgressionStatus { Start, Complete, Fail };
enum class ErrorSeverity { Undefined = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Critical = 5 };

std::string_view to_string(ProgressionStatus status);  // "Start", "Complete", "Fail"
std::string_view to_string(ErrorSeverity severity);    // "Undefined" ... "Critical"

class Analytics {
public:
    virtual ~Analytics() = default;

    // The service's keys come from a setting, never from code; they are not logged or recorded.
    virtual void set_keys(std::string game_key, std::string secret_key) = 0;
    virtual void initialize() = 0;

    // Empty ids are the ones not given.
    void progression_event(ProgressionStatus status, std::string_view id1, std::string_view id2 = {},
                           std::string_view id3 = {}, std::optional<int> score = std::nullopt) {
        send_progression(status, id1, id2, id3, score);
    }
    void design_event(std::string_view id, std::optional<double> value = std::nullopt) { send_design(id, value); }
    void error_event(ErrorSeverity severity, std::string_view text) { send_error(severity, text); }

    virtual bool remote_configs_ready() const = 0;
    // None before the configuration is ready or when the key is not in it.
    std::optional<std::string> remote_config_value(std::string_view key) { return find_remote_config(key); }
    std::string remote_config_value(std::string_view key, std::string_view fallback) {
        return find_remote_config(key).value_or(std::string(fallback));
    }
    // Called once, on the game thread, when the configuration becomes ready; at once when it already is.
    void add_remote_configs_listener(std::function<void()> listener);

    // Called by the services' clock at the start of every frame, and when the world whose frames
    // it counted ends (frame numbers start again).
    virtual void on_frame(uint64_t /*frame*/) {}
    virtual void on_frames_restarted(uint64_t /*last_frame*/) {}

protected:
    virtual void send_progression(ProgressionStatus status, std::string_view id1, std::string_view id2,
                                  std::string_view id3, std::optional<int> score) = 0;
    virtual void send_design(std::string_view id, std::optional<double> value) = 0;
    virtual void send_error(ErrorSeverity severity, std::string_view text) = 0;
    virtual std::optional<std::string> find_remote_config(std::string_view key) = 0;
    // Implementations call this once their configuration has arrived.
    void notify_remote_configs_ready();

private:
    ListenerList<> listeners_;
};

}  // namespace engine
