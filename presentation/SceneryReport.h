#pragma once
// One report for a scenery component's broken wiring or authored value: a warning in the log and a
// warning-severity analytics error. Callers keep a flag so a problem met every frame is said once.
#include <string_view>

namespace engine {
class Component;
}

namespace zelk {

void ReportScenery(const engine::Component& from, std::string_view message);

// Reports the first time only; `said` is the caller's flag.
inline void ReportSceneryOnce(bool& said, const engine::Component& from, std::string_view message) {
    if (said) return;
    said = true;
    ReportScenery(from, message);
}

}  // namespace zelk
