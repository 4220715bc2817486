#pragma once
// The desktop stand-in: events go to the event log only. The remote configuration is read from a
// local JSON object of keys to values (a setting; none means an empty configuration) and becomes
// ready a number of frames after initialize(), as a fetch over the network would.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/external/Analytics.h"

namespace engine {

class EventLog;

class OfflineAnalytics final : public Analytics {
public:
    explicit OfflineAnalytics(EventLog& log) : log_(&log) {}

    void set_remote_config_file(std::filesystem::path file) { config_file_ = std::move(file); }
    // Default 1; 0 makes the configuration ready inside initialize().
    void set_ready_delay_frames(int frames) { ready_delay_ = frames < 0 ? 0 : static_cast<uint64_t>(frames); }

    void set_keys(std::string game_key, std::string secret_key) override;
    void initialize() override;
    bool initialized() const { return initialized_; }
    bool remote_configs_ready() const override { return ready_; }
    void on_frame(uint64_t frame) override;
    void on_frames_restarted(uint64_t last_frame) override;

    // Texts stay texts; numbers, booleans, lists and objects become their JSON text; null is absent.
    // A missing or broken file gives an empty configuration and `error` says what is wrong.
    static std::map<std::string, std::string, std::less<>> read_remote_config(const std::filesystem::path& file,
                                                                              std::string& error);

protected:
    void send_progression(ProgressionStatus status, std::string_view id1, std::string_view id2, std::string_view id3,
                          std::optional<int> score) override;
    void send_design(std::string_view id, std::optional<double> value) override;
    void send_error(ErrorSeverity severity, std::string_view text) override;
    std::optional<std::string> find_remote_config(std::string_view key) override;

private:
    void become_ready();

    EventLog* log_;
    std::filesystem::path config_file_;
    uint64_t ready_delay_ = 1;
    std::optional<uint64_t> ready_frame_;
    bool has_keys_ = false;
    bool initialized_ = false;
    bool ready_ = false;
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace engine
