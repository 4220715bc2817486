/*
 * Keeps a light in its world's Drawables while it is enabled, on_enable adding it and on_disable
 * removing it, and binds its fields to their file names.
 */
#include "engine/render/Light.h"

#include "engine/render/Drawables.h"

namespace engine {

void Light::reflect(Fields<Light>& f) {
    f.field("lightType", &Light::type);  // "type" names the component in files
    f.field("color", &Light::color);
    f.field("intensity", &Light::intensity);
    f.field("range", &Light::range);
    f.field("spotAngle", &Light::spotAngle);
}
ZELK_REGISTER(Light)

void Light::on_enable() { Drawables::of(world()).add(*this); }
void Light::on_disable() { Drawables::of(world()).remove(*this); }

}  // namespace engine
