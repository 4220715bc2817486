#pragma once
// Callbacks of a widget event (a click, a toggle's new value), with the list's safe changes during
// delivery (engine/core/ListenerList.h). A listener that throws is logged, naming the widget, and
// the others still run.
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/ListenerList.h"
#include "engine/services/Log.h"

namespace engine {

using ListenerId = uint32_t;

template <class... Args>
class Listeners {
public:
    ListenerId add(std::function<void(Args...)> f) { return list_.add(std::move(f)); }
    void remove(ListenerId id) { list_.remove(id); }
    void clear() { list_.clear(); }
    size_t size() const { return list_.size(); }

    void invoke(const Component& owner, const char* event, Args... args) {
        list_.for_each([&](const std::function<void(Args...)>& f) {
            try {
                f(args...);
            } catch (const std::exception& ex) {
                Log::exception(owner.to_string(), ": a ", event, " listener threw: ", ex.what());
            } catch (...) {
                Log::exception(owner.to_string(), ": a ", event, " listener threw");
            }
        });
    }

private:
    ListenerList<Args...> list_;
};

}  // namespace engine
