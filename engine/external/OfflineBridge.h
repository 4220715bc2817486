#pragma once
// The desktop stand-in for the publisher's SDK: every call and delivered message goes to the
// event log, and calls return what was scripted for their method (none when nothing was).
#include <functional>
#include <map>
#include <string>

#include "engine/external/PublisherBridge.h"

namespace engine {

class EventLog;

class OfflineBridge final : public PublisherBridge {
public:
    using Answer = std::function<BridgeValue(const BridgeArgs& args)>;

    explicit OfflineBridge(EventLog& log) : log_(&log) {}

    void answer(std::string method, BridgeValue value);
    // Computed per call; it may also send messages back, as the SDK would.
    void answer_with(std::string method, Answer answer);
    void clear_answers() { answers_.clear(); }

protected:
    BridgeValue invoke(std::string_view method, const BridgeArgs& args) override;
    void on_delivered(std::string_view receiver, std::string_view method, std::string_view text,
                      bool received) override;

private:
    EventLog* log_;
    std::map<std::string, Answer, std::less<>> answers_;
};

}  // namespace engine
