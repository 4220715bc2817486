#pragma once
// Callbacks of a widget event (a click, a toggle's new value). A listener removed while the event is
// being delivered is not called from then on; one added then waits for the next event. A listener
// that throws is logged, naming the widget, and the others still run.
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/services/Log.h"

namespace engine {

using ListenerId = uint32_t;

template <class... Args>
class Listeners {
public:
    ListenerId add(std::function<void(Args...)> f) {
        entries_.push_back({next_, std::move(f)});
        return next_++;
    }
    void remove(ListenerId id) { std::erase_if(entries_, [&](const Entry& e) { return e.id == id; }); }
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

    void invoke(const Component& owner, const char* event, Args... args) {
        std::vector<ListenerId> ids;
        ids.reserve(entries_.size());
        for (const Entry& e : entries_) ids.push_back(e.id);
        for (ListenerId id : ids) {
            std::function<void(Args...)> f;
            for (const Entry& e : entries_)
                if (e.id == id) f = e.fn;
            if (!f) continue;
            try {
                f(args...);
            } catch (const std::exception& ex) {
                Log::exception(owner.to_string(), ": a ", event, " listener threw: ", ex.what());
            } catch (...) {
                Log::exception(owner.to_string(), ": a ", event, " listener threw");
            }
        }
    }

private:
    struct Entry {
        ListenerId id;
        std::function<void(Args...)> fn;
    };
    std::vector<Entry> entries_;
    ListenerId next_ = 1;
};

}  // namespace engine
