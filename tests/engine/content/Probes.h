#pragma once
// Small reflected types for the content tests: one of every field kind, and a base and derived pair.
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/reflect/Reflect.h"

namespace engine::test {

enum class Mood { Calm = 0, Angry = 3 };
ZELK_ENUM(Mood, Calm, Angry)

struct Step {
    ZELK_RECORD(Step)
    Vec3 at;
    float wait = 1;
    Ref<SceneObject> target;
};

class Probe : public Behaviour {
public:
    ZELK_COMPONENT(Probe)
    int count = 2;
    float speed = 1.5f;
    std::string label = "probe";
    bool flag = false;
    Mood mood = Mood::Calm;
    Vec2 size{1, 2};
    Vec3 offset;
    Vec4 extra;
    Color tint = Color::white();
    Quat turn;
    Curve ease;
    Ref<SceneObject> other;
    Ref<Probe> peer;
    std::vector<Step> route;
    std::vector<int> numbers;
    AssetRef<Template> spawn;
    int ticks = 0;  // runtime state
};

class Trigger : public Behaviour {
public:
    ZELK_COMPONENT(Trigger)
    float delay = 0;
};

class Lamp : public Trigger {
public:
    ZELK_COMPONENT(Lamp)
    Color color = Color::yellow();
};

// Called once at the test binary's start.
void register_probes();

}  // namespace engine::test
