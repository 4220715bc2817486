// A model file, meshes/<name>.json: parts placed in the model's frame, each a built-in primitive
// or another model.
//   {"parts": [
//     {"mesh": "capsule", "position": [0, 1, 0], "scale": [0.4, 0.5, 0.3], "bone": "Spine"},
//     {"mesh": "sphere", "position": [0, 0.2, 0], "rotation": [0, 45, 0], "color": "#FFCC99",
//      "bone": "Head", "material": 1}]}
// "position" defaults to zero, "rotation" (Euler degrees) to none, "scale" to one. "color" is
// optional ([r, g, b], [r, g, b, a] or "#RRGGBB"); "bone" names the bone object the part follows on
// a body renderer; "material" is the renderer's material slot, 0 by default.
// A part that is another model brings all of that model's parts, placed by this part: their
// material slots count from this part's, their own colour wins over this part's, and those that
// name their own bone are placed by that bone instead.
// A broken part is reported and left out, as are parts past kMaxParts once every model is flattened.
#include "engine/render/Mesh.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/assets/AssetJson.h"
#include "engine/assets/Assets.h"
#include "engine/math/Quat.h"
#include "engine/reflect/Registration.h"

namespace engine {

bool Bounds::contains(Vec3 p) const {
    const Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

void Bounds::encapsulate(Vec3 p) { *this = from_min_max(engine::min(min(), p), engine::max(max(), p)); }

void Bounds::encapsulate(const Bounds& b) {
    *this = from_min_max(engine::min(min(), b.min()), engine::max(max(), b.max()));
}

Bounds Bounds::transformed(const Mat4& m) const {
    // The extents of a carried box are the absolute values of the matrix times the extents.
    Vec3 e;
    for (int r = 0; r < 3; ++r)
        e[r] = std::fabs(m(r, 0)) * extents.x + std::fabs(m(r, 1)) * extents.y + std::fabs(m(r, 2)) * extents.z;
    return {m.transform_point(center), e};
}

const Mesh& Mesh::level_of_detail(float pixels_across) const {
    const Mesh* chosen = this;
    // NaN (a degenerate projection) keeps full detail.
    for (const Detail& d : coarser)
        if (d.mesh && pixels_across < d.below_px) chosen = d.mesh.get();
    return *chosen;
}

void Mesh::recalculate_bounds() {
    bool any = false;
    auto add = [&](const Bounds& b) {
        if (any)
            bounds.encapsulate(b);
        else
            bounds = b;
        any = true;
    };
    for (Vec3 p : positions) add(Bounds{p, {}});
    for (const MeshPart& part : parts)
        if (part.mesh) add(part.mesh->bounds.transformed(part.local));
    if (!any) bounds = {};
}

namespace {

using asset_json::Json;

// Models being loaded, innermost last: a model inside itself would recurse for ever.
std::vector<std::string>& loading() {
    static std::vector<std::string> names;
    return names;
}

struct Loading {
    explicit Loading(std::string name) { loading().push_back(std::move(name)); }
    ~Loading() { loading().pop_back(); }
    Loading(const Loading&) = delete;
    Loading& operator=(const Loading&) = delete;
};

void read_part(asset_json::Reader& reader, Mesh& model, const Json& v, const std::string& field) {
    if (!v.is_object()) {
        reader.problem(field, "expected a part {\"mesh\": ...}, found " + asset_json::describe(v));
        return;
    }
    reader.check_keys(v, field, {"mesh", "position", "rotation", "scale", "color", "bone", "material"});
    auto it = v.find("mesh");
    if (it == v.end()) {
        reader.problem(asset_json::member(field, "mesh"), "missing: name a primitive or another model");
        return;
    }
    auto name = reader.text(*it, asset_json::member(field, "mesh"));
    if (!name) return;
    if (std::find(loading().begin(), loading().end(), *name) != loading().end()) {
        reader.problem(asset_json::member(field, "mesh"), "\"" + *name + "\" contains itself");
        return;
    }
    if (loading().size() >= Mesh::kMaxNesting) {  // each level is a load on the stack
        reader.problem(asset_json::member(field, "mesh"),
                       "models inside models nest deeper than " + std::to_string(Mesh::kMaxNesting) + " files");
        return;
    }
    std::string why;
    AssetRef<Mesh> mesh = Assets::load<Mesh>(*name, &why);
    if (!mesh) {
        reader.problem(asset_json::member(field, "mesh"), why);
        return;
    }

    Vec3 position{}, euler{}, scale{1, 1, 1};
    std::optional<Color> color;
    std::optional<std::string> bone;
    int material = 0;
    auto read = [&](const char* key, auto&& reader_fn) {
        if (auto m = v.find(key); m != v.end()) reader_fn(*m, asset_json::member(field, key));
    };
    read("position", [&](const Json& j, const std::string& f) { position = reader.vec3(j, f).value_or(position); });
    read("rotation", [&](const Json& j, const std::string& f) { euler = reader.vec3(j, f).value_or(euler); });
    read("scale", [&](const Json& j, const std::string& f) { scale = reader.vec3(j, f).value_or(scale); });
    read("color", [&](const Json& j, const std::string& f) { color = reader.color(j, f); });
    read("bone", [&](const Json& j, const std::string& f) { bone = reader.text(j, f); });
    read("material", [&](const Json& j, const std::string& f) {
        const auto slot = reader.integer(j, f);
        if (slot && *slot < 0)
            reader.problem(f, "a material slot is 0 or more, found " + std::to_string(*slot));
        else if (slot)
            material = *slot;
    });
    const Mat4 local = Mat4::trs(position, Quat::euler(euler), scale);

    if (mesh->has_geometry()) {
        model.parts.push_back({mesh, local, color, bone.value_or(""), material});
        return;
    }
    if (model.parts.size() + mesh->parts.size() > Mesh::kMaxParts) {
        reader.problem(asset_json::member(field, "mesh"),
                       "\"" + *name + "\" brings " + std::to_string(mesh->parts.size()) + " parts: the model would have more than " +
                           std::to_string(Mesh::kMaxParts));
        return;
    }
    for (const MeshPart& inner : mesh->parts) {
        MeshPart part = inner;
        if (inner.bone.empty()) {
            part.local = local * inner.local;
            part.bone = bone.value_or("");
        }
        if (!inner.color) part.color = color;
        part.material = inner.material + material;
        model.parts.push_back(std::move(part));
    }
}

std::shared_ptr<Asset> load_mesh(const AssetFile& file, std::string& error) {
    asset_json::Reader reader(file);
    Json json;
    if (!reader.parse(json, error)) return nullptr;
    auto it = json.find("parts");
    if (it == json.end() || !it->is_array()) {
        error = it == json.end() ? "parts: missing" : "parts: expected a list of parts, found " + asset_json::describe(*it);
        return nullptr;
    }
    reader.check_keys(json, "", {"parts"});
    const Loading guard(file.name);
    auto model = std::make_shared<Mesh>();
    for (size_t i = 0; i < it->size(); ++i) {
        if (model->parts.size() >= Mesh::kMaxParts) {
            reader.problem(asset_json::element("parts", i),
                           "the model has " + std::to_string(Mesh::kMaxParts) + " parts already; the rest are left out");
            break;
        }
        read_part(reader, *model, (*it)[i], asset_json::element("parts", i));
    }
    model->recalculate_bounds();
    return model;
}

}  // namespace

ZELK_REGISTRATION(MeshFiles) { Assets::register_type({std::string(Mesh::asset_type), "meshes", {".json"}, &load_mesh}); }

}  // namespace engine
