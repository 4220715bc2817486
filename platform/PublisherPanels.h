#pragma once
// What a phone would show for the publisher simulator, drawn with the engine's interface widgets
// from the templates in content/templates/publisher: an advertisement over the game with its
// countdown and close button, the banner strip, native advertisements as labelled rectangles and
// the SDK's pages and dialogs. Window only; headless runs draw nothing.
#include <map>
#include <string>

#include "engine/core/Object.h"

namespace engine {
class PublisherSimulator;
class SceneObject;
class World;
}  // namespace engine

namespace zelk::platform {

class PublisherPanels {
public:
    // Brings the panels in line with the simulator; once a frame, before drawing.
    void update(engine::World& world, engine::PublisherSimulator& simulator);

private:
    engine::SceneObject* spawn(engine::World& world, const char* name);

    engine::Ref<engine::SceneObject> root_;
    engine::Ref<engine::SceneObject> ad_, banner_, page_;
    std::map<std::string, engine::Ref<engine::SceneObject>, std::less<>> natives_;
    std::string ad_for_, page_for_;
    bool reported_ = false;
};

}  // namespace zelk::platform
