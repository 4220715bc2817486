#pragma once
// The publisher's SDK, reached by static calls by method name, and the text messages it sends
// back to named receivers.
//
//   BridgeValue ready = Services::bridge().call("isAdReady", {"reward"});
//   Services::bridge().add_receiver("PublisherSdk", [](std::string_view method, std::string_view text) {...});
//
// A message is delivered on the game thread at the start of a later frame (the next by default)
// than the one it was sent in, so an answer never arrives inside the call that caused it.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using BridgeMap = std::map<std::string, std::string, std::less<>>;
// Text, whole number, number or a map of texts: what the SDK's static methods take.
using BridgeArg = std::variant<std::string, int, double, BridgeMap>;
using BridgeArgs = std::vector<BridgeArg>;

// What a call returns: none, a text, a number or a boolean.
class BridgeValue {
public:
    BridgeValue() = default;
    BridgeValue(std::string text) : value_(std::move(text)) {}  // NOLINT: implicit on purpose, as for each below
    BridgeValue(const char* text) : value_(std::string(text)) {}
    BridgeValue(std::string_view text) : value_(std::string(text)) {}
    BridgeValue(double number) : value_(number) {}
    BridgeValue(int number) : value_(static_cast<double>(number)) {}
    BridgeValue(bool flag) : value_(flag) {}

    bool is_none() const { return value_.index() == 0; }
    bool is_text() const { return value_.index() == 1; }
    bool is_number() const { return value_.index() == 2; }
    bool is_bool() const { return value_.index() == 3; }
    // The value when it is of that kind, else the fallback.
    std::string text_or(std::string_view fallback = {}) const;
    double number_or(double fallback = 0) const;
    bool bool_or(bool fallback = false) const;
    std::string to_string() const;  // for messages: none, "text", 1.5, true

    friend bool operator==(const BridgeValue&, const BridgeValue&) = default;

private:
    std::variant<std::monostate, std::string, double, bool> value_;
};

using BridgeReceiver = std::function<void(std::string_view method, std::string_view text)>;

class PublisherBridge {
public:
    virtual ~PublisherBridge() = default;

    BridgeValue call(std::string_view method, const BridgeArgs& args = {}) { return invoke(method, args); }

    // One receiver per name; adding one again replaces it. A receiver that captures a component
    // removes itself when that component is destroyed.
    void add_receiver(std::string name, BridgeReceiver receiver);
    void remove_receiver(std::string_view name);
    bool has_receiver(std::string_view name) const;

    // Game thread. Queued for the receiver, delivered `message_delay_frames` frames later.
    void send_message(std::string receiver, std::string method, std::string text);
    // Any thread (the SDK's own): handed to the game thread and delivered a frame after it takes it.
    void post_message(std::string receiver, std::string method, std::string text);
    void set_message_delay_frames(int frames) { delay_ = frames < 1 ? 1 : static_cast<uint64_t>(frames); }
    size_t pending_messages() const;

    // The services' clock calls these at the start of every frame, and when the world whose
    // frames it counted ends (frame numbers start again).
    void deliver_messages(uint64_t frame);
    void on_frames_restarted(uint64_t last_frame);

protected:
    virtual BridgeValue invoke(std::string_view method, const BridgeArgs& args) = 0;
    // At the start of each delivery pass, before what is due is delivered.
    virtual void on_frame(uint64_t /*frame*/) {}
    // Game thread: as send_message, `frames` frames later (0: in this frame's pass, when given
    // from on_frame).
    void send_message_after(std::string receiver, std::string method, std::string text, uint64_t frames);
    // As each message is handed over, before its receiver runs; `received` is false when no
    // receiver had that name.
    virtual void on_delivered(std::string_view /*receiver*/, std::string_view /*method*/, std::string_view /*text*/,
                              bool /*received*/) {}

private:
    struct Message {
        std::string receiver, method, text;
        uint64_t due = 0;
    };
    std::map<std::string, BridgeReceiver, std::less<>> receivers_;
    std::vector<Message> queue_;  // in sending order
    mutable std::mutex inbox_mutex_;
    std::vector<Message> inbox_;  // from other threads, not yet given a frame
    uint64_t delay_ = 1;
    uint64_t frame_ = 0;  // of the last delivery pass
};

}  // namespace engine
