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
// reported and left out. Lengths and key times go up to kMaxLength seconds, tracks up to kMaxTracks.
#include "engine/animation/AnimationClip.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/assets/AssetJson.h"
#include "engine/assets/Assets.h"
#include "engine/math/Scalar.h"
#include "engine/reflect/Registration.h"
#include "engine/services/Log.h"

namespace engine {

// A length that is zero, negative or NaN gives 0, so repeat() is not called with one. With length
// 2, time 5 becomes 1 in a looping clip and 2 in one that does not loop.
float AnimationClip::clip_time(float time) const {
    if (!(length > 0)) return 0;
    if (loop) return repeat(time, length);
    return clamp(time, 0.0f, length);
}

// The angles are interpolated as Euler degrees and only then made into a quaternion, so a turn of
// more than half a circle between two keys is kept. An index past the last track gives an empty
// pose.
BonePose AnimationClip::sample(size_t track, float t) const {
    BonePose pose;
    if (track >= tracks.size()) return pose;
    const BoneTrack& k = tracks[track];
    if (k.position) pose.position = k.position->evaluate(t);
    if (k.rotation) pose.rotation = Quat::euler(k.rotation->evaluate(t));
    if (k.scale) pose.scale = k.scale->evaluate(t);
    return pose;
}

// The first track with exactly this name wins. The pointer leads into tracks, so it is good only
// until that vector changes.
const BoneTrack* AnimationClip::find_track(std::string_view bone) const {
    for (const BoneTrack& t : tracks)
        if (t.bone == bone) return &t;
    return nullptr;
}

// load_clip() has already baked its clips, so the table is built here only for clips made in code.
// The reference holds until bake() replaces the table.
const ClipTable& AnimationClip::table() const {
    if (!table_) table_.emplace(tracks, length);
    return *table_;
}

void AnimationClip::bake() { table_.emplace(tracks, length); }

namespace {

// An infinite tangent marks a held key, which cannot move a value that is equal on both sides, so
// only finite slopes other than zero count as change. A curve without keys passes as constant.
bool constant_curve(const Curve& c) {
    for (const Keyframe& k : c.keys())
        if (k.value != c.keys().front().value || (std::isfinite(k.in_tangent) && k.in_tangent != 0) ||
            (std::isfinite(k.out_tangent) && k.out_tangent != 0))
            return false;
    return true;
}

// All three axes must be flat, because a channel is stored as a whole, either as one constant or
// as values in the rows.
bool constant_curves(const Vec3Curve& v) {
    return constant_curve(v.axes[0]) && constant_curve(v.axes[1]) && constant_curve(v.axes[2]);
}

// Where a curve's value may jump or its cubic change within [0, end]: its keys (repeated where it
// wraps), and just before each jump, so no row's stretch has one inside it.
void add_breaks(const Curve& c, float end, std::vector<float>& times) {
    const auto& keys = c.keys();
    if (keys.empty()) return;
    const double first = keys.front().time, len = keys.back().time - keys.front().time;
    double lo = 0, hi = end;  // the stretch the curve repeats over
    // A clamped side has no repeats, so the stretch is cut back to the first key, and below to the
    // last. A curve whose keys all share one time is treated the same way.
    if (c.pre_wrap == WrapMode::Clamp || !(len > 0)) lo = first;
    if (c.post_wrap == WrapMode::Clamp || !(len > 0)) hi = first + len;
    // Counts whole repeats before and after the keys. With keys from 1 to 3, wrapping on both
    // sides and an end of 6, from is -1 and to is 3; the copies that land outside 0 to 6 are
    // skipped below.
    const double from = len > 0 ? std::floor((lo - first) / len) : 0, to = len > 0 ? std::ceil((hi - first) / len) : 0;
    if (to - from > 1000) return;  // too fine to follow: sampled at the base rate only
    const bool wraps = lo < first || hi > first + len;
    for (double rep = from; rep <= to; ++rep)
        for (size_t i = 0; i < keys.size(); ++i) {
            const float t = static_cast<float>(keys[i].time + rep * len);
            if (t < 0 || t > end) continue;
            times.push_back(t);
            // Two keys at the same time make the value jump there.
            const bool jump = i + 1 < keys.size() && keys[i + 1].time == keys[i].time;
            const bool held_before = i > 0 && (std::isinf(keys[i - 1].out_tangent) || std::isinf(keys[i].in_tangent));
            // The extra row on the float just below t keeps the old value up to the jump. For a
            // step at 0.5, the change is squeezed into one float step before 0.5 instead of being
            // spread back to the previous row.
            if ((jump || held_before || wraps) && t > 0) times.push_back(std::nextafter(t, -1.0f));
            if (wraps) times.push_back(std::nextafter(t, end + 1));  // the last key holds only at its own time

        }
}

Quat rotation_at(const Vec3Curve& c, float t) { return Quat::euler(c.evaluate(t)); }

// Linear blend of unit quaternions, normalised (they are signed alike already).
Quat blend(Quat a, Quat b, float u) {
    return normalized(Quat{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u, a.w + (b.w - a.w) * u});
}

// Distance between two orientations. A quaternion and its negative are the same rotation, so b is
// first brought to a's side.
double gap(Quat a, Quat b) {
    if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
    return std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
}

}  // namespace

// Works in passes over the tracks: find the time span, collect the breaks, place rows between
// them, give each changing channel its place in a row, then fill the rows. Sizes are known before
// the rows are allocated, so a table that is too large is refused before it costs memory.
ClipTable::ClipTable(const std::vector<BoneTrack>& tracks, float length) {
    std::vector<const Vec3Curve*> rotations;
    float end = std::max(length, 0.0f);
    for (const BoneTrack& t : tracks)
        for (const auto* ch : {&t.position, &t.rotation, &t.scale})
            if (*ch)
                for (const Curve& c : (*ch)->axes) end = std::max(end, c.end_time());
    if (!(end <= AnimationClip::kMaxLength)) end = AnimationClip::kMaxLength;  // and NaN: rows are counted in ints
    std::vector<float> breaks{0, end};
    for (const BoneTrack& t : tracks)
        for (const auto* ch : {&t.position, &t.rotation, &t.scale})
            if (*ch && !constant_curves(**ch))
                for (const Curve& c : (*ch)->axes) add_breaks(c, end, breaks);
    // Only changing rotations need the closeness test below; positions and scales are stored as
    // cubics, which more rows would not improve.
    for (const BoneTrack& t : tracks)
        if (t.rotation && !constant_curves(*t.rotation)) rotations.push_back(&*t.rotation);
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());

    // Between breaks: rows at the base rate, doubled until the rotations blend closely enough.
    const double tolerance = std::sin(kRotationTolerance * kDeg2Rad * 0.25) * 2;  // as a quaternion distance
    std::vector<float> fill;
    // When the span is zero only one break is left, the loop does not run, and the table gets its
    // single row from the push after it.
    for (size_t b = 0; b + 1 < breaks.size(); ++b) {
        const float t0 = breaks[b], t1 = breaks[b + 1];
        // A stretch of 0.26 seconds gives 15.6, so 16 steps; a sliver one float wide gets one.
        const int base = std::max(1, static_cast<int>(std::ceil((t1 - t0) * kRate)));
        for (int n = base;; n *= 2) {
            fill.clear();
            for (int k = 0; k < n; ++k) fill.push_back(t0 + (t1 - t0) * static_cast<float>(k) / static_cast<float>(n));
            // The break itself is used, not a computed value, so rounding cannot move the row off
            // the key.
            fill.push_back(t1);
            bool close = true;
            for (size_t k = 0; close && k + 1 < fill.size(); ++k) {
                // Each pair of rows is tested halfway, away from the two ends where the blend
                // matches by construction. In a sliver one float wide, mid rounds to one of the
                // ends and u becomes 0 or 1, so the test passes and a jump is not divided further.
                const float mid = fill[k] + (fill[k + 1] - fill[k]) * 0.5f;
                const float u = fill[k + 1] > fill[k] ? (mid - fill[k]) / (fill[k + 1] - fill[k]) : 0;
                for (const Vec3Curve* r : rotations) {
                    Quat a = rotation_at(*r, fill[k]), q1 = rotation_at(*r, fill[k + 1]);
                    if (dot(a, q1) < 0) q1 = {-q1.x, -q1.y, -q1.z, -q1.w};
                    // Unit quaternions whose rotations differ by some angle lie 2 sin(angle / 4)
                    // apart, which is how tolerance was turned from degrees into this distance.
                    if (gap(blend(a, q1, u), rotation_at(*r, mid)) > tolerance) {
                        close = false;
                        break;
                    }
                }
            }
            // At most five tries: a base of 16 goes through 32, 64 and 128 to 256 steps, and the
            // last try is kept whatever its result, which bounds the row count.
            if (close || n >= base * 16) break;
        }
        // The closing time is left out because the next stretch begins with it; the very last one
        // is added after the loop.
        times_.insert(times_.end(), fill.begin(), fill.end() - 1);
    }
    times_.push_back(end);
    // Times must rise strictly: at() and the cubic fit both divide by the difference between
    // neighbours.
    times_.erase(std::unique(times_.begin(), times_.end()), times_.end());

    channels_.resize(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i)
        for (size_t which = 0; which < 3; ++which) {
            const auto& curves = which == 0 ? tracks[i].position : which == 1 ? tracks[i].rotation : tracks[i].scale;
            Channel& ch = channels_[i][which];
            if (!curves) continue;
            // A flat channel takes no room in the rows. Its value may be read at 0 or at another
            // time alike, and a rotation is converted once, here.
            if (constant_curves(*curves)) {
                ch.kind = Kind::Constant;
                const Vec3 v = curves->evaluate(0);
                ch.constant = which == 1 ? Quat::euler(v) : Quat{v.x, v.y, v.z, 0};
                continue;
            }
            ch.kind = which == 1 ? Kind::Rotation : Kind::Cubic;
            // A rotation takes 4 floats in each row, a cubic 12: four coefficients for each of
            // three axes. If a clip's only track has a changing position and rotation, their
            // offsets are 0 and 12 and the stride is 16.
            ch.offset = static_cast<unsigned>(stride_);
            stride_ += which == 1 ? 4 : 12;
        }

    const size_t rows = times_.size();
    // With 128 tracks changing all three channels a row holds 3584 floats, so the limit is met
    // after 4680 rows, about 78 seconds at the base rate.
    if ((rows + 1) * stride_ > kMaxValues) {
        refused_values_ = (rows + 1) * stride_;
        // Leaves a table that can still be asked: its channels are of kind None, so the has_
        // methods answer false, and at() finds the single row at time 0.
        channels_.assign(tracks.size(), {});
        times_ = {0};
        stride_ = 0;
        return;
    }
    rows_.assign((rows + 1) * stride_, 0.0f);
    for (size_t i = 0; i < tracks.size(); ++i)
        for (size_t which = 0; which < 3; ++which) {
            const Channel& ch = channels_[i][which];
            const auto& curves = which == 0 ? tracks[i].position : which == 1 ? tracks[i].rotation : tracks[i].scale;
            if (ch.kind == Kind::Rotation) {
                Quat prev{};
                for (size_t r = 0; r < rows; ++r) {
                    Quat q = rotation_at(*curves, times_[r]);
                    if (r > 0 && dot(prev, q) < 0) q = {-q.x, -q.y, -q.z, -q.w};  // blend the authored way
                    float* out = rows_.data() + r * stride_ + ch.offset;
                    out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
                    // Keeps the sign that was stored, not the one first computed, so each row is
                    // aligned with the row before it through the whole table.
                    prev = q;
                }
            } else if (ch.kind == Kind::Cubic) {
                // Each row's stretch is one cubic of the curves (no break inside it): fitted
                // through four points, in double.
                for (size_t r = 0; r < rows; ++r) {
                    float* out = rows_.data() + r * stride_ + ch.offset;
                    const float t0 = times_[r];
                    // The last row has no stretch after it. Only its constant terms are written,
                    // and the other coefficients stay at the zeros from assign().
                    if (r + 1 == rows) {
                        const Vec3 v = curves->evaluate(t0);
                        out[0] = v.x, out[1] = v.y, out[2] = v.z;
                        continue;
                    }
                    const float h = times_[r + 1] - t0;
                    double u[4];
                    Vec3 v[4];
                    for (int k = 0; k < 4; ++k) {
                        const float t = k == 3 ? times_[r + 1] : t0 + h * static_cast<float>(k) / 3;
                        // u is worked out from the rounded time at which the curve is really read,
                        // not taken as k / 3, so the fit stays true on very short stretches.
                        u[k] = (static_cast<double>(t) - t0) / h;
                        v[k] = curves->evaluate(t);
                    }
                    for (int axis = 0; axis < 3; ++axis) {
                        // Newton's divided differences, then expanded into powers of u.
                        double d[4];
                        for (int k = 0; k < 4; ++k) d[k] = v[k][axis];
                        for (int level = 1; level < 4; ++level)
                            for (int k = 3; k >= level; --k) {
                                const double du = u[k] - u[k - level];
                                // On a stretch one float wide the four times fall together in
                                // pairs, u being 0, 0, 1, 1. The zero avoids a division by zero,
                                // and the resulting cubic still meets the values at both ends.
                                d[k] = du > 0 ? (d[k] - d[k - 1]) / du : 0;
                            }
                        // The coefficients of 1, u, u squared and u cubed. An axis going straight
                        // from 1 to 3 has differences 1, 2, 0, 0, which give c0 = 1, c1 = 2 and
                        // nothing above.
                        const double c3 = d[3];
                        const double c2 = d[2] - d[3] * (u[0] + u[1] + u[2]);
                        const double c1 = d[1] - d[2] * (u[0] + u[1]) + d[3] * (u[0] * u[1] + u[0] * u[2] + u[1] * u[2]);
                        const double c0 = d[0] - d[1] * u[0] + d[2] * u[0] * u[1] - d[3] * u[0] * u[1] * u[2];
                        // Stored by power, three axes together, so x has its coefficients at 0, 3,
                        // 6 and 9, where vector() reads them.
                        out[axis] = static_cast<float>(c0);
                        out[3 + axis] = static_cast<float>(c1);
                        out[6 + axis] = static_cast<float>(c2);
                        out[9 + axis] = static_cast<float>(c3);
                    }
                }
            }
        }
    // The spare row repeats the last one, because rotation() reads the row after the cursor's even
    // when the cursor is on the last row.
    if (rows > 0)
        std::copy_n(rows_.begin() + static_cast<std::ptrdiff_t>((rows - 1) * stride_), stride_,
                    rows_.begin() + static_cast<std::ptrdiff_t>(rows * stride_));
}

// Finds the last row at or before t by binary search. With rows at 0, 0.5 and 1, a t of 0.6 gives
// row 1 and u = 0.2; a t past the end gives the last row with u = 0.
ClipTable::Cursor ClipTable::at(float t) const {
    const auto next = std::upper_bound(times_.begin(), times_.end(), t);
    if (next == times_.begin()) return {};  // before the start, or NaN
    const size_t r = static_cast<size_t>(next - times_.begin()) - 1;
    if (next == times_.end()) return {r, 0};
    return {r, (t - times_[r]) / (*next - times_[r])};
}

// Evaluates the row's cubic by nested multiplication. Ask has_position() or has_scale() first: a
// channel of kind None has no values in the rows.
Vec3 ClipTable::vector(const Channel& ch, Cursor c) const {
    if (ch.kind == Kind::Constant) return {ch.constant.x, ch.constant.y, ch.constant.z};
    const float* k = row(c.row) + ch.offset;
    const float u = c.u;
    return {k[0] + u * (k[3] + u * (k[6] + u * k[9])), k[1] + u * (k[4] + u * (k[7] + u * k[10])),
            k[2] + u * (k[5] + u * (k[8] + u * k[11]))};
}

// Blends this row with the next, which the constructor signed alike. As with vector(), the channel
// must be keyed.
Quat ClipTable::rotation(size_t track, Cursor c) const {
    const Channel& ch = channel(track, 1);
    if (ch.kind == Kind::Constant) return ch.constant;
    const float* a = row(c.row) + ch.offset;
    const float* b = a + stride_;
    return blend({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, c.u);
}

namespace {

using asset_json::Json;

enum class Interpolation { Linear, Smooth, Step };

struct Key {
    float time;
    Vec3 value;
};

// Tangents start at zero, which leaves a single key flat and gives smooth curves their flat ends.
Vec3Curve make_curves(const std::vector<Key>& keys, Interpolation how) {
    Vec3Curve out;
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<Keyframe> frames(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) frames[i] = {keys[i].time, keys[i].value[axis], 0, 0};
        // Two keys may share a time to make a jump; their slope is then 0 instead of a division by
        // zero.
        const auto slope = [&](size_t a, size_t b) {
            const float dt = frames[b].time - frames[a].time;
            return dt > 0 ? (frames[b].value - frames[a].value) / dt : 0.0f;
        };
        for (size_t i = 0; i + 1 < frames.size(); ++i) {
            switch (how) {
                case Interpolation::Linear:
                    // When both ends of a segment have the slope of the line joining them, the
                    // cubic between them is that line.
                    frames[i].out_tangent = frames[i + 1].in_tangent = slope(i, i + 1);
                    break;
                case Interpolation::Step:
                    frames[i].out_tangent = inf;
                    break;
                case Interpolation::Smooth:
                    // The slope comes from the keys on either side: with values 0, 2 and 6 at
                    // times 0, 1 and 4, the middle key gets 6 / 4 = 1.5.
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
    // A channel is either the bare list of keys or an object holding it, and keys_field follows so
    // that problems name the right place.
    const Json* keys = &v;
    std::string keys_field = field;
    // Also what a channel gets when its interpolation is not a known name; that is reported, but
    // the keys are still used.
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
        // The time arrives in x and the value in y, z and w.
        auto k = reader.vec4((*keys)[i], at);
        if (!k) continue;
        if (k->x < 0 || k->x > AnimationClip::kMaxLength) {
            reader.problem(at, "a key's time is 0 to " + detail::concat(AnimationClip::kMaxLength) + " seconds, found " +
                                   detail::concat(k->x));
            continue;
        }
        // Compared with the last key that was kept: of times 0, 2, 1, 3 only the 1 is dropped.
        // Equal times pass, since they make a jump.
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
    // Only kept keys raise it, and it runs on across the channels and tracks to become the clip's
    // default length.
    last_time = std::max(last_time, out.back().time);
    return make_curves(out, how);
}

// Two kinds of failure: unreadable JSON, missing tracks or a table too large set error and give no
// clip, while a bad key, track or setting is reported through the reader and the rest still loads.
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
        // Counts the tracks kept so far; those left out for having no usable channel do not use up
        // the limit.
        if (clip->tracks.size() >= AnimationClip::kMaxTracks) {
            reader.problem(field, "more than " + std::to_string(AnimationClip::kMaxTracks) +
                                      " tracks in one clip; this one and the rest are left out");
            break;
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
    // Stands unless the file gives a usable length, so a bad one falls back to the last key's
    // time.
    clip->length = last_time;
    if (auto it = json.find("length"); it != json.end())
        if (auto length = reader.number(*it, "length")) {
            if (*length > 0 && *length <= AnimationClip::kMaxLength)
                clip->length = *length;
            else
                reader.problem("length", "expected more than 0 and at most " + detail::concat(AnimationClip::kMaxLength) +
                                             " seconds, found " + detail::concat(*length));
        }
    if (auto it = json.find("loop"); it != json.end())
        if (auto loop = reader.boolean(*it, "loop")) clip->loop = *loop;
    // Must follow the tracks and the length, since the table is built from both. Baking here also
    // lets a table that is too large fail the load instead of giving a clip that poses nothing.
    clip->bake();
    if (const size_t values = clip->table().too_large()) {
        error = "the clip would bake " + std::to_string(values) + " values, more than " +
                std::to_string(ClipTable::kMaxValues) + ": make it shorter or key fewer bones";
        return nullptr;
    }
    return clip;
}

}  // namespace

// Ties the asset type's name to its folder, its file extension and load_clip().
ZELK_REGISTRATION(AnimationFiles) { Assets::register_type({std::string(AnimationClip::asset_type), "animations", {".json"}, &load_clip}); }

}  // namespace engine
