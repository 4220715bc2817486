// An animation clip, animations/<name>.json:
//   {"length": 1, "loop": true,
//    "tracks": {
//      "Arm.L": {"rotation": [[0, 0, 0, 0], [0.5, 0, 0, 90], [1, 0, 0, 0]]},
//      "Hips": {"position": {"keys": [[0, 0, 1, 0], [1, 0, 1.2, 0]], "interpolation": "smooth"}}}}
// A track is named after the bone object it moves (see BoneTrack) and keys its "position",
// "rotation" (Euler degrees) and "scale" with lists of [time, x, y, z] in rising time. Keys are
// joined by straight lines unless the channel's long form asks for "smooth" (curves through the
// keys with slopes from their neighbours, flat at both ends) or "step" (each key held until the
// next). "length" defaults to the last key's time, "loop" to false. A broken key or track is
// reported and left out.
#include "engine/animation/AnimationClip.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/assets/Assets.h"
#include "engine/math/Scalar.h"
#include "engine/render/detail/AssetJson.h"
#include "engine/services/Log.h"

namespace engine {

float AnimationClip::clip_time(float time) const {
    if (!(length > 0)) return 0;
    if (loop) return repeat(time, length);
    return clamp(time, 0.0f, length);
}

BonePose AnimationClip::sample(size_t track, float t) const {
    BonePose pose;
    if (track >= tracks.size()) return pose;
    const BoneTrack& k = tracks[track];
    if (k.position) pose.position = k.position->evaluate(t);
    if (k.rotation) pose.rotation = Quat::euler(k.rotation->evaluate(t));
    if (k.scale) pose.scale = k.scale->evaluate(t);
    return pose;
}

const BoneTrack* AnimationClip::find_track(std::string_view bone) const {
    for (const BoneTrack& t : tracks)
        if (t.bone == bone) return &t;
    return nullptr;
}

namespace {

using asset_json::Json;

enum class Interpolation { Linear, Smooth, Step };

struct Key {
    float time;
    Vec3 value;
};

Vec3Curve make_curves(const std::vector<Key>& keys, Interpolation how) {
    Vec3Curve out;
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<Keyframe> frames(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) frames[i] = {keys[i].time, keys[i].value[axis], 0, 0};
        const auto slope = [&](size_t a, size_t b) {
            const float dt = frames[b].time - frames[a].time;
            return dt > 0 ? (frames[b].value - frames[a].value) / dt : 0.0f;
        };
        for (size_t i = 0; i + 1 < frames.size(); ++i) {
            switch (how) {
                case Interpolation::Linear:
                    frames[i].out_tangent = frames[i + 1].in_tangent = slope(i, i + 1);
                    break;
                case Interpolation::Step:
                    frames[i].out_tangent = inf;
                    break;
                case Interpolation::Smooth:
                    if (i > 0) frames[i].in_tangent = frames[i].out_tangent = slope(i - 1, i + 1);
                    break;
            }
        }
        out.axes[static_cast<size_t>(axis)] = Curve(std::move(frames));
    }
    return out;
}

std::optional<Vec3Curve> read_channel(asset_json::Reader& reader, const Json& v, const std::string& field,
                                      float& last_time) {
    const Json* keys = &v;
    std::string keys_field = field;
    Interpolation how = Interpolation::Linear;
    if (v.is_object()) {
        reader.check_keys(v, field, {"keys", "interpolation"});
        if (auto it = v.find("interpolation"); it != v.end()) {
            const std::string at = asset_json::member(field, "interpolation");
            if (auto name = reader.text(*it, at)) {
                if (*name == "smooth")
                    how = Interpolation::Smooth;
                else if (*name == "step")
                    how = Interpolation::Step;
                else if (*name != "linear")
                    reader.problem(at, "expected \"linear\", \"smooth\" or \"step\", found \"" + *name + "\"");
            }
        }
        auto it = v.find("keys");
        if (it == v.end()) {
            reader.problem(asset_json::member(field, "keys"), "missing");
            return std::nullopt;
        }
        keys = &*it;
        keys_field = asset_json::member(field, "keys");
    }
    if (!keys->is_array()) {
        reader.problem(keys_field, "expected a list of keys [time, x, y, z], found " + asset_json::describe(*keys));
        return std::nullopt;
    }
    std::vector<Key> out;
    for (size_t i = 0; i < keys->size(); ++i) {
        const std::string at = asset_json::element(keys_field, i);
        auto k = reader.vec4((*keys)[i], at);
        if (!k) continue;
        if (k->x < 0) {
            reader.problem(at, "a key's time is 0 or more, found " + detail::concat(k->x));
            continue;
        }
        if (!out.empty() && k->x < out.back().time) {
            reader.problem(at, "keys go in rising time: " + detail::concat(k->x) + " comes after " +
                                   detail::concat(out.back().time));
            continue;
        }
        out.push_back({k->x, {k->y, k->z, k->w}});
    }
    if (out.empty()) {
        reader.problem(keys_field, "no usable keys");
        return std::nullopt;
    }
    last_time = std::max(last_time, out.back().time);
    return make_curves(out, how);
}

std::shared_ptr<Asset> load_clip(const AssetFile& file, std::string& error) {
    asset_json::Reader reader(file);
    Json json;
    if (!reader.parse(json, error)) return nullptr;
    auto tracks = json.find("tracks");
    if (tracks == json.end() || !tracks->is_object()) {
        error = tracks == json.end() ? "tracks: missing"
                                     : "tracks: expected an object of bone tracks, found " + asset_json::describe(*tracks);
        return nullptr;
    }
    reader.check_keys(json, "", {"length", "loop", "tracks"});
    auto clip = std::make_shared<AnimationClip>();
    float last_time = 0;
    for (auto t = tracks->begin(); t != tracks->end(); ++t) {
        const std::string field = asset_json::member("tracks", t.key());
        if (!t->is_object()) {
            reader.problem(field, "expected {\"position\" / \"rotation\" / \"scale\": keys}, found " +
                                      asset_json::describe(*t));
            continue;
        }
        reader.check_keys(*t, field, {"position", "rotation", "scale"});
        BoneTrack track{t.key(), {}, {}, {}};
        const struct {
            const char* key;
            std::optional<Vec3Curve> BoneTrack::*channel;
        } channels[] = {{"position", &BoneTrack::position}, {"rotation", &BoneTrack::rotation},
                        {"scale", &BoneTrack::scale}};
        for (const auto& c : channels)
            if (auto it = t->find(c.key); it != t->end())
                track.*c.channel = read_channel(reader, *it, asset_json::member(field, c.key), last_time);
        if (track.position || track.rotation || track.scale) clip->tracks.push_back(std::move(track));
    }
    clip->length = last_time;
    if (auto it = json.find("length"); it != json.end())
        if (auto length = reader.number(*it, "length")) {
            if (*length > 0)
                clip->length = *length;
            else
                reader.problem("length", "expected more than 0 seconds, found " + detail::concat(*length));
        }
    if (auto it = json.find("loop"); it != json.end())
        if (auto loop = reader.boolean(*it, "loop")) clip->loop = *loop;
    return clip;
}

[[maybe_unused]] const bool registered =
    Assets::register_type({std::string(AnimationClip::asset_type), "animations", {".json"}, &load_clip});

}  // namespace

}  // namespace engine
