/*
 * Names the analytics enums as text and keeps callbacks until the remote configuration arrives. A
 * listener added before then waits in listeners_ until a subclass calls
 * notify_remote_configs_ready(), which runs and drops it; one added afterwards runs at once and is
 * not stored.
 */
#include "engine/external/Analytics.h"

#include <exception>
#include <utility>

#include "engine/services/Log.h"

namespace engine {

std::string_view to_string(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    // Reached only by a value outside the enumerators, such as a cast from 7.
    return "Undefined";
}

std::string_view to_string(ErrorSeverity severity) {
    switch (severity) {
        case ErrorSeverity::Undefined: return "Undefined";
        case ErrorSeverity::Debug: return "Debug";
        case ErrorSeverity::Info: return "Info";
        case ErrorSeverity::Warning: return "Warning";
        case ErrorSeverity::Error: return "Error";
        case ErrorSeverity::Critical: return "Critical";
    }
    return "Undefined";
}

void Analytics::add_remote_configs_listener(std::function<void()> listener) {
    if (!listener) return;
    if (remote_configs_ready()) {
        // Runs inside the caller's call, so an exception from the listener reaches the caller
        // here.
        listener();
        return;
    }
    listeners_.add(std::move(listener));
}

void Analytics::notify_remote_configs_ready() {
    // Each is called once: the list is taken first, so one added meanwhile waits for the next call.
    ListenerList<> listeners = std::exchange(listeners_, {});
    listeners.for_each([](const std::function<void()>& listener) {
        // Caught per listener, so one that throws does not keep the later ones from running.
        try {
            listener();
        } catch (const std::exception& e) {
            Log::exception("a remote configuration listener threw: ", e.what());
        } catch (...) {
            Log::exception("a remote configuration listener threw");
        }
    });
}

}  // namespace engine
