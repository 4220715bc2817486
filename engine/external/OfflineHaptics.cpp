/*
 * Maps the three pulse strengths to one path that records them in the event log, and keeps those
 * asked for while enabled in delivered_.
 */
#include "engine/external/OfflineHaptics.h"

#include "engine/external/detail/EventJson.h"

namespace engine {

namespace {
const char* call_name(HapticPulse p) {
    switch (p) {
        case HapticPulse::Light: return "light";
        case HapticPulse::Medium: return "medium";
        case HapticPulse::Heavy: return "heavy";
    }
    // Reached only by a value outside the enumeration, as the switch covers its three pulses.
    return "?";
}
}  // namespace

void OfflineHaptics::set_enabled(bool enabled) {
    enabled_ = enabled;
    detail::record_event(*log_, "haptics", "set_enabled", {{"enabled", enabled}});
}

void OfflineHaptics::pulse(HapticPulse pulse) {
    if (!enabled_) {
        detail::record_event(*log_, "haptics", call_name(pulse), {{"skipped", true}});
        return;
    }
    delivered_.push_back(pulse);
    detail::record_event(*log_, "haptics", call_name(pulse), detail::EventArgs::object());
}

}  // namespace engine
