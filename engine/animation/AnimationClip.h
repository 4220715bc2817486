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

// A clip's tracks sampled ahead for playback, so posing a bone is a few multiply-adds instead of
// curve searches and trigonometry. Rows lie at every key time and at least kRate a second
// between; positions and scales keep each stretch's cubic exactly, rotations are unit
// quaternions blended linearly (and normalised) between rows, which are added until that blend
// strays less than kRotationTolerance degrees from the Euler curves.
class ClipTable {
public:
    static constexpr float kRate = 60;
    static constexpr float kRotationTolerance = 0.01f;
    // A table of more values than this is not built: the clip then poses nothing (too_large()).
    static constexpr size_t kMaxValues = size_t{1} << 24;

    // A place in the table: a row and how far (0 to 1) towards the next.
    struct Cursor {
        size_t row = 0;
        float u = 0;
    };

    ClipTable() = default;
    explicit ClipTable(const std::vector<BoneTrack>& tracks, float length);

    // Clip time t (already wrapped), held within the table's span.
    Cursor at(float t) const;
    // Whether track i keys a channel; the channel's value at a cursor.
    bool has_position(size_t track) const { return channel(track, 0).kind != Kind::None; }
    bool has_rotation(size_t track) const { return channel(track, 1).kind != Kind::None; }
    bool has_scale(size_t track) const { return channel(track, 2).kind != Kind::None; }
    Vec3 position(size_t track, Cursor c) const { return vector(channel(track, 0), c); }
    Quat rotation(size_t track, Cursor c) const;
    Vec3 scale(size_t track, Cursor c) const { return vector(channel(track, 2), c); }
    size_t row_count() const { return times_.size(); }
    // The values the table would have held when it was refused for holding more than kMaxValues.
    size_t too_large() const { return refused_values_; }

private:
    enum class Kind : unsigned char { None, Constant, Cubic, Rotation, HeldRotation };
    struct Channel {
        Kind kind = Kind::None;
        unsigned offset = 0;  // first float of this channel in a row
        Quat constant;        // Constant: xyz for positions and scales
    };

    const Channel& channel(size_t track, int which) const {
        static const Channel none;
        return track < channels_.size() ? channels_[track][static_cast<size_t>(which)] : none;
    }
    const float* row(size_t r) const { return rows_.data() + r * stride_; }
    Vec3 vector(const Channel& ch, Cursor c) const;

    std::vector<float> times_;  // rising
    std::vector<std::array<Channel, 3>> channels_;  // per track: position, rotation, scale
    std::vector<float> rows_;   // stride_ floats a row, and one spare row at the end
    size_t stride_ = 0;
    size_t refused_values_ = 0;
};

class AnimationClip : public Asset {
public:
    static constexpr std::string_view asset_type = "AnimationClip";
    // Clip files are refused past these: the table grows with the length and the bones keyed.
    static constexpr float kMaxLength = 300;
    static constexpr size_t kMaxTracks = 128;

    float length = 0;  // seconds
    bool loop = false;
    std::vector<BoneTrack> tracks;

    // Where in the clip a time since the start falls: wrapped into [0, length) when looping, else
    // held within [0, length].
    float clip_time(float time) const;
    // Track i at clip time t (not wrapped again), from the curves themselves.
    BonePose sample(size_t track, float t) const;
    const BoneTrack* find_track(std::string_view bone) const;

    // What animators play from (within ClipTable's tolerance of sample()). Built from the tracks
    // at load, or on first use for a clip made in code; call bake() again after changing tracks
    // or length.
    const ClipTable& table() const;
    void bake();

private:
    mutable std::optional<ClipTable> table_;
};

}  // namespace engine
