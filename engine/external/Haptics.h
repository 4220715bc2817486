#pragma once
// Vibration pulses of the device, with one switch for all of them.
namespace engine {

enum class HapticPulse { Light, Medium, Heavy };

class Haptics {
public:
    virtual ~Haptics() = default;

    virtual void light() = 0;
    virtual void medium() = 0;
    virtual void heavy() = 0;
    // Off: pulses are not delivered. On by default.
    virtual void set_enabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
};

}  // namespace engine
