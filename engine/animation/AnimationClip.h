#pragma once
// An animation clip: tracks that move named bones (objects below the animator) over time. Each
// track may key the bone's local position, rotation (Euler degrees, one curve per axis, so a key
// may turn further than half a circle) and scale; what a track does not key stays as it is.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Curve.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"

namespace engine {

// Three curves, one per axis.
struct Vec3Curve {
    std::array<Curve, 3> axes;
    Vec3 evaluate(float t) const { return {axes[0].evaluate(t), axes[1].evaluate(t), axes[2].evaluate(t)}; }
};

struct BoneTrack {
    // An object's name, searched for below the animator depth first; a path "Body/Arm" from the
    // animator's object; or "" for the animator's own object.
    std::string bone;
    std::optional<Vec3Curve> position;
    std::optional<Vec3Curve> rotation;  // Euler degrees
    std::optional<Vec3Curve> scale;
};

// A track's values at one time; what the track does not key is absent.
struct BonePose {
    std::optional<Vec3> position;
    std::optional<Quat> rotation;
    std::optional<Vec3> scale;
};

class AnimationClip : public Asset {
public:
    static constexpr std::string_view asset_type = "AnimationClip";

    float length = 0;  // seconds
    bool loop = false;
    std::vector<BoneTrack> tracks;

    // Where in the clip a time since the start falls: wrapped into [0, length) when looping, else
    // held within [0, length].
    float clip_time(float time) const;
    // Track i at clip time t (not wrapped again).
    BonePose sample(size_t track, float t) const;
    const BoneTrack* find_track(std::string_view bone) const;
};

}  // namespace engine
