#include "engine/render/Light.h"

namespace engine {

void Light::reflect(Fields<Light>& f) {
    f.field("lightType", &Light::type);  // "type" names the component in files
    f.field("color", &Light::color);
    f.field("intensity", &Light::intensity);
    f.field("range", &Light::range);
    f.field("spotAngle", &Light::spotAngle);
}
ZELK_REGISTER(Light)

}  // namespace engine
