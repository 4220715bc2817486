/*
 * Answers bridge calls from scripted functions kept by method name, and records calls and
 * delivered messages in the event log. invoke() turns the arguments into JSON, runs the script if
 * there is one, and records both together; a method without a script returns none.
 */
#include "engine/external/OfflineBridge.h"

#include <exception>

#include "engine/external/detail/EventJson.h"
#include "engine/services/Log.h"

namespace engine {

namespace {

detail::EventArgs to_json(const BridgeArg& arg) {
    return std::visit(
        [](const auto& v) -> detail::EventArgs {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, BridgeMap>) {
                detail::EventArgs map = detail::EventArgs::object();
                for (const auto& [key, value] : v) map[key] = value;
                return map;
            } else {
                return v;
            }
        },
        arg);
}

detail::EventArgs to_json(const BridgeValue& value) {
    if (value.is_text()) return value.text_or();
    if (value.is_number()) return value.number_or();
    if (value.is_bool()) return value.bool_or();
    // None is recorded as null, which is also what a script that threw leaves.
    return nullptr;
}

}  // namespace

void OfflineBridge::answer(std::string method, BridgeValue value) {
    answers_[std::move(method)] = [value](const BridgeArgs&) { return value; };
}

void OfflineBridge::answer_with(std::string method, Answer answer) {
    // An empty function would throw when called, so it removes the script instead.
    if (!answer) {
        if (auto it = answers_.find(method); it != answers_.end()) answers_.erase(it);
        return;
    }
    answers_[std::move(method)] = std::move(answer);
}

BridgeValue OfflineBridge::invoke(std::string_view method, const BridgeArgs& args) {
    detail::EventArgs arguments = detail::EventArgs::array();
    for (const BridgeArg& a : args) arguments.push_back(to_json(a));
    BridgeValue result;
    if (auto it = answers_.find(method); it != answers_.end()) {
        Answer answer = it->second;  // it may script itself anew
        try {
            // If the script throws, result stays none, and the call is still recorded and returns
            // normally.
            result = answer(args);
        } catch (const std::exception& e) {
            Log::exception("scripted answer for bridge method ", method, " threw: ", e.what());
        } catch (...) {
            Log::exception("scripted answer for bridge method ", method, " threw");
        }
    }
    // Recorded after the script has run, so events the script itself causes come before the call's
    // own line.
    detail::record_event(*log_, "bridge", method, {{"arguments", arguments}, {"answer", to_json(result)}});
    return result;
}

void OfflineBridge::on_delivered(std::string_view receiver, std::string_view method, std::string_view text,
                                 bool received) {
    detail::record_event(*log_, "bridge", "message",
                         {{"receiver", receiver}, {"method", method}, {"text", text}, {"received", received}});
}

}  // namespace engine
