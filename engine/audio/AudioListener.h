#pragma once
// The ears of the scene. Sound is not placed in space yet, so the listener only carries the
// switches that act on all sound of the current world: pause and the overall volume.
#include "engine/core/Component.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class AudioListener : public Behaviour {
public:
    ZELK_COMPONENT(AudioListener)

    // While paused no sound moves on and the output is silent; plays started meanwhile wait.
    static void pause(bool paused);
    static bool paused();
    static void set_volume(float volume);  // 0..1
    static float volume();
};

}  // namespace engine
