/*
 * Keeps the line in its world's Drawables while enabled and measures it: length() adds up the gaps
 * between world_position() results, which pass through the transform unless useWorldSpace is set.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Transform.h"
#include "engine/math/Scalar.h"
#include "engine/render/Drawables.h"

namespace engine {

void LineRenderer::reflect(Fields<LineRenderer>& f) {
    f.field("positions", &LineRenderer::positions);
    f.field("widthMultiplier", &LineRenderer::widthMultiplier);
    f.field("startWidth", &LineRenderer::startWidth);
    f.field("endWidth", &LineRenderer::endWidth);
    f.field("color", &LineRenderer::color);
    f.field("useWorldSpace", &LineRenderer::useWorldSpace);
    f.field("material", &LineRenderer::material);
    f.field("textureScale", &LineRenderer::textureScale);
}
ZELK_REGISTER(LineRenderer)

void LineRenderer::set_position(size_t i, Vec3 p) {
    // Index 4 on a line of two points leaves five, with points 2 and 3 value-initialised.
    if (i >= positions.size()) positions.resize(i + 1);
    positions[i] = p;
}

Vec3 LineRenderer::world_position(size_t i) const {
    const Vec3 p = get_position(i);
    return useWorldSpace ? p : transform().transform_point(p);
}

// Widths 1 to 3 with multiplier 2 give 4 at fraction 0.5.
float LineRenderer::width_at(float fraction) const { return lerp(startWidth, endWidth, fraction) * widthMultiplier; }

float LineRenderer::length() const {
    float sum = 0;
    // Starting at 1 makes a line of no points or one point 0 long.
    for (size_t i = 1; i < positions.size(); ++i) sum += distance(world_position(i - 1), world_position(i));
    return sum;
}

void LineRenderer::on_enable() { Drawables::of(world()).add(*this); }
void LineRenderer::on_disable() { Drawables::of(world()).remove(*this); }

}  // namespace engine
