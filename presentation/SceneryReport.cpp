/*
 * Sends a scenery warning to the log as one line, and to analytics with the message and its source
 * kept apart.
 */
#include "presentation/SceneryReport.h"

#include <string>

#include "engine/core/Component.h"
#include "engine/external/Analytics.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"

namespace zelk {

void ReportScenery(const engine::Component& from, std::string_view message) {
    const std::string source = from.to_string();
    engine::Log::warning(std::string(message) + " " + source);
    GameControl::SubmitErrorToGA(engine::ErrorSeverity::Warning, message, source);
}

}  // namespace zelk
