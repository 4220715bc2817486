#pragma once
// What an animator plays: its named parameters, its states (each a clip) and the rules that pick
// the current state. An integer parameter selects the state whose `whenInt` equals its value; a
// trigger transition moves to another state, which then plays until its clip ends (or, for a
// looping clip, until the integer changes) and hands back to the state the integer selects.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/assets/Asset.h"
#include "engine/reflect/Reflect.h"

namespace engine {

enum class ParameterKind { Float, Int, Bool, Trigger };
ZELK_ENUM(ParameterKind, Float, Int, Bool, Trigger)
std::string_view to_string(ParameterKind kind);  // "float", "int", "bool", "trigger"

// A parameter with its value: the controller holds the defaults, each animator its own copy.
struct AnimatorParameter {
    ZELK_RECORD(AnimatorParameter)
    std::string name;
    int id = 0;  // Animator::string_to_hash(name)
    ParameterKind kind = ParameterKind::Float;
    float number = 0;  // Float
    int integer = 0;   // Int
    bool flag = false; // Bool, Trigger
};

struct AnimatorState {
    std::string name;
    AssetRef<AnimationClip> clip;  // none: the bones hold still
    std::optional<int> whenInt;
    float speed = 1;
    int speedParameter = -1;   // a float parameter the speed is multiplied by, or -1
    int offsetParameter = -1;  // a float parameter: where in the clip (0 to 1) the state starts, or -1
};

struct AnimatorTransition {
    std::vector<int> from;  // states it leaves; empty: any state
    int trigger = -1;       // the trigger parameter that fires it
    int to = -1;
    std::optional<float> crossfade;  // seconds; the controller's when absent
};

class AnimatorController : public Asset {
public:
    static constexpr std::string_view asset_type = "AnimatorController";

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int selectBy = -1;      // the integer parameter that selects states, or -1
    int startState = 0;     // entered first when the integer selects none
    float crossfade = 0;    // seconds of blending into a new state

    int find_parameter(int id) const;
    int find_parameter(std::string_view name) const;
    int find_state(std::string_view name) const;
    // The first state whose whenInt is `value`, or -1.
    int state_for(int value) const;
};

}  // namespace engine
