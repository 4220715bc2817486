#pragma once
// The desktop back end of the publisher's SDK: it answers the SDK's calls from its settings, sends
// the advertisement results and the remote configuration back as the SDK would, and keeps what a
// phone would show (an advertisement over the game, the banner, native advertisements, the SDK's
// own pages) for the window to draw. Headless nothing is drawn and every result comes by its delay.
// Every call and delivered message goes to the event log. Scripted answers (tests) come first.
//
// Settings file, every key optional:
//   {"channel": "opposd", "appid": "10001", "lsn": "A1B2", "buyUserId": "default",
//    "localTime": "2026-12-24 23:59:00",
//    "switches": {"vlogo": "0"}, "settings": {"Email": "help@example.com"},
//    "config": {"values": {"hbsh": "1"}, "answer": "0", "delay": 1},
//    "exitDialog": false, "panelSeconds": 5,
//    "ads": {"default": {"ready": true},
//            "double_mfzs": {"kind": "video", "result": "failure", "delay": "1.5s", "fromLevel": 2}}}
// A delay is a whole number of frames, a number of seconds as "1.5s", or "never". A position's
// kind is "interstitial", "video" or "banner" (default: "banner" for the position named so,
// "interstitial" otherwise); native advertisements are those opened in a rectangle.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/external/PublisherBridge.h"

namespace engine {

class EventLog;

// A wait before an answer: frames or seconds of unscaled time; none is never.
struct SimulatorDelay {
    uint64_t frames = 1;
    std::optional<double> seconds;
    bool never = false;
};

struct PublisherSettings {
    struct Position {
        std::string kind;  // empty: by the position's name
        bool ready = true;
        bool success = true;
        SimulatorDelay delay;
        int from_level = 0;  // allowed after levels from this one on
    };
    std::string channel = "test";
    std::string appid;
    std::string lsn;
    std::string buy_user_id = "default";
    // The device's local date and time when the session starts (local seconds since 1970), so a
    // day change can be scripted; none: the system clock.
    std::optional<int64_t> local_time;
    BridgeMap switches;
    BridgeMap settings;
    BridgeMap config_values;
    std::string config_answer = "0";
    SimulatorDelay config_delay;
    bool exit_dialog = false;
    double panel_seconds = 5;
    Position defaults;
    std::map<std::string, Position, std::less<>> ads;

    const Position& position(std::string_view name) const;
    std::string kind_of(std::string_view name) const;
};

// "YYYY-MM-DD HH:MM:SS" as local seconds since 1970-01-01 00:00; none when it does not read.
std::optional<int64_t> parse_local_time(std::string_view text);

// Settings from a file's text; none with `error` naming the field and what is wrong.
std::optional<PublisherSettings> parse_publisher_settings(std::string_view text, std::string& error);
// The same from a file; the error starts with the file's name.
std::optional<PublisherSettings> read_publisher_settings(const std::filesystem::path& file, std::string& error);

class PublisherSimulator final : public PublisherBridge {
public:
    using Answer = std::function<BridgeValue(const BridgeArgs& args)>;
    // The receiver the SDK's messages go to.
    static constexpr std::string_view receiver = "PublisherSdk";

    explicit PublisherSimulator(EventLog& log) : log_(&log) {}

    void set_settings(PublisherSettings settings) { settings_ = std::move(settings); }
    const PublisherSettings& settings() const { return settings_; }
    // With a window, advertisements and pages stay on screen until closed (close_panel, close_page).
    void set_interactive(bool interactive) { interactive_ = interactive; }
    bool interactive() const { return interactive_; }

    void answer(std::string method, BridgeValue value);
    // Computed per call; it may also send messages back, as the SDK would.
    void answer_with(std::string method, Answer answer);
    void clear_answers() { answers_.clear(); }

    // What a phone would show.
    struct AdPanel {
        std::string position;
        std::string kind;
        double opened_at = 0;  // unscaled seconds
    };
    struct NativeRect {
        int width = 0, height = 0, x = 0, y = 0;
    };
    const std::optional<AdPanel>& ad_panel() const { return panel_; }
    double panel_seconds_left() const;
    bool banner_shown() const { return banner_; }
    const std::map<std::string, NativeRect, std::less<>>& natives() const { return natives_; }
    const std::vector<std::string>& pages() const { return pages_; }  // the last is on top
    bool config_fetched() const { return fetched_; }

    // Closing a rewarded video before its countdown ends fails it.
    void close_panel();
    void close_page();

protected:
    BridgeValue invoke(std::string_view method, const BridgeArgs& args) override;
    void on_frame(uint64_t frame) override;
    void on_delivered(std::string_view receiver, std::string_view method, std::string_view text,
                      bool received) override;

private:
    BridgeValue simulate(std::string_view method, const BridgeArgs& args);
    void open_ad(const std::string& name);
    void send_result(const std::string& name, bool success, const SimulatorDelay& delay);
    void send_later(std::string method, std::string text, const SimulatorDelay& delay);
    void open_page(std::string page);

    struct Timed {
        std::string method, text;
        double due = 0;
    };
    EventLog* log_;
    PublisherSettings settings_;
    bool interactive_ = false;
    std::map<std::string, Answer, std::less<>> answers_;
    std::optional<AdPanel> panel_;
    bool banner_ = false;
    std::map<std::string, NativeRect, std::less<>> natives_;
    std::vector<std::string> pages_;
    std::vector<Timed> timed_;
    bool fetched_ = false;
    bool config_answered_ = false;
};

}  // namespace engine
