/*
 * Holds the values bridge calls return and carries text messages to receivers registered by name.
 * Messages sent on the game thread go straight to queue_ with a due frame; those posted from other
 * threads wait in inbox_ under a mutex until deliver_messages() gives them one. Each pass then
 * takes out what is due and hands it over in queue order.
 */
#include "engine/external/PublisherBridge.h"

#include <algorithm>
#include <exception>

#include "engine/external/detail/EventJson.h"
#include "engine/services/Log.h"

namespace engine {

std::string BridgeValue::text_or(std::string_view fallback) const {
    if (const auto* t = std::get_if<std::string>(&value_)) return *t;
    return std::string(fallback);
}

double BridgeValue::number_or(double fallback) const {
    if (const auto* n = std::get_if<double>(&value_)) return *n;
    return fallback;
}

bool BridgeValue::bool_or(bool fallback) const {
    if (const auto* b = std::get_if<bool>(&value_)) return *b;
    return fallback;
}

std::string BridgeValue::to_string() const {
    if (is_none()) return "none";
    if (is_bool()) return bool_or() ? "true" : "false";
    if (is_number()) return detail::dump_json(number_or());
    return detail::dump_json(text_or());
}

void PublisherBridge::add_receiver(std::string name, BridgeReceiver receiver) {
    // An empty function cannot be called, so adding one removes the name instead.
    if (!receiver) return remove_receiver(name);
    receivers_[std::move(name)] = std::move(receiver);
}

void PublisherBridge::remove_receiver(std::string_view name) {
    if (auto it = receivers_.find(name); it != receivers_.end()) receivers_.erase(it);
}

bool PublisherBridge::has_receiver(std::string_view name) const { return receivers_.find(name) != receivers_.end(); }

void PublisherBridge::send_message(std::string receiver, std::string method, std::string text) {
    queue_.push_back({std::move(receiver), std::move(method), std::move(text), detail::current_frame() + delay_});
}

void PublisherBridge::send_message_after(std::string receiver, std::string method, std::string text, uint64_t frames) {
    queue_.push_back({std::move(receiver), std::move(method), std::move(text), detail::current_frame() + frames});
}

void PublisherBridge::post_message(std::string receiver, std::string method, std::string text) {
    std::lock_guard lock(inbox_mutex_);
    // The 0 is only a placeholder: deliver_messages() sets the due frame when it takes the
    // message.
    inbox_.push_back({std::move(receiver), std::move(method), std::move(text), 0});
}

size_t PublisherBridge::pending_messages() const {
    // The lock covers inbox_ only; queue_ belongs to the game thread and is read without it.
    std::lock_guard lock(inbox_mutex_);
    return queue_.size() + inbox_.size();
}

void PublisherBridge::on_frames_restarted(uint64_t last_frame) {
    // Frame numbers start again: due 103 after a last frame of 100 becomes 3, and one already due
    // becomes 1. inbox_ needs nothing, as its messages have no due frame yet.
    for (Message& m : queue_) m.due = m.due > last_frame ? m.due - last_frame : 1;
}

void PublisherBridge::deliver_messages(uint64_t frame) {
    {
        // Held for this block only: a receiver that calls post_message() during delivery would
        // otherwise lock the same mutex twice.
        std::lock_guard lock(inbox_mutex_);
        for (Message& m : inbox_) {
            m.due = frame + delay_;
            queue_.push_back(std::move(m));
        }
        inbox_.clear();
    }
    frame_ = frame;
    // Must come before the partition, so that messages it queues for this frame go out in this
    // pass.
    on_frame(frame);
    auto later = std::stable_partition(queue_.begin(), queue_.end(), [&](const Message& m) { return m.due <= frame; });
    if (later == queue_.begin()) return;
    // Receivers may send more while these are delivered; those join the queue for a later frame.
    std::vector<Message> due(std::make_move_iterator(queue_.begin()), std::make_move_iterator(later));
    // Erased before a receiver runs: one that sends a message can reallocate queue_ and leave
    // these iterators dangling.
    queue_.erase(queue_.begin(), later);
    for (const Message& m : due) {
        // Looked up for each message, so a receiver that an earlier one added or removed counts at
        // once.
        auto it = receivers_.find(m.receiver);
        if (it == receivers_.end()) {
            Log::warning("bridge message ", m.method, " for ", m.receiver, ": no such receiver; dropped");
            on_delivered(m.receiver, m.method, m.text, false);
            continue;
        }
        BridgeReceiver receiver = it->second;  // it may remove itself
        on_delivered(m.receiver, m.method, m.text, true);  // before what it causes
        try {
            receiver(m.method, m.text);
        } catch (const std::exception& e) {
            Log::exception("bridge receiver ", m.receiver, " threw on ", m.method, ": ", e.what());
        } catch (...) {
            Log::exception("bridge receiver ", m.receiver, " threw on ", m.method);
        }
    }
}

}  // namespace engine
