#pragma once
// The desktop stand-in: no device; every pulse and switch goes to the event log, and pulses
// asked for while switched off are recorded as skipped.
#include <vector>

#include "engine/external/Haptics.h"

namespace engine {

class EventLog;

class OfflineHaptics final : public Haptics {
public:
    explicit OfflineHaptics(EventLog& log) : log_(&log) {}

    void light() override { pulse(HapticPulse::Light); }
    void medium() override { pulse(HapticPulse::Medium); }
    void heavy() override { pulse(HapticPulse::Heavy); }
    void set_enabled(bool enabled) override;
    bool enabled() const override { return enabled_; }

    // The pulses a device would have played, in order.
    const std::vector<HapticPulse>& delivered() const { return delivered_; }

private:
    void pulse(HapticPulse pulse);
    EventLog* log_;
    bool enabled_ = true;
    std::vector<HapticPulse> delivered_;
};

}  // namespace engine
