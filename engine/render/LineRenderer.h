#pragma once
// A line through points, drawn as a flat strip facing the camera: a laser beam, an aiming line.
// Its width runs from startWidth at the first point to endWidth at the last, times
// widthMultiplier. Points are in world space, or in the object's frame without useWorldSpace.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"

namespace engine {

class LineRenderer : public Behaviour {
public:
    ZELK_COMPONENT(LineRenderer)

    std::vector<Vec3> positions;
    float widthMultiplier = 1;
    float startWidth = 1;
    float endWidth = 1;
    Color color = Color::white();
    bool useWorldSpace = true;
    AssetRef<Material> material;
    Vec2 textureScale{1, 1};  // texture repeats along and across the line

    size_t position_count() const { return positions.size(); }
    void set_positions(std::span<const Vec3> points) { positions.assign(points.begin(), points.end()); }
    // Adds points up to i when needed.
    void set_position(size_t i, Vec3 p);
    Vec3 get_position(size_t i) const { return i < positions.size() ? positions[i] : Vec3{}; }
    // Point i in world space whatever useWorldSpace says.
    Vec3 world_position(size_t i) const;
    // Width at a fraction of the way along the points (0 first, 1 last), multiplier included.
    float width_at(float fraction) const;
    // Sum of the segment lengths, in world space.
    float length() const;

    // This line's own instance of `material` (for texture scales and offsets), made on first use.
    Material* material_instance() { return instance_.get(material).get(); }
    const Material* drawn_material() const { return instance_.drawn(material); }

protected:
    void on_enable() override;
    void on_disable() override;

private:
    MaterialInstance instance_;
};

}  // namespace engine
