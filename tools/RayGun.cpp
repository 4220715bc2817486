#include "tools/RayGun.h"

namespace zelk {

using namespace engine;

void RayGun::reflect(Fields<RayGun>& f) {
    f.field("useNewLazers", &RayGun::useNewLazers).state("firing", &RayGun::firing);
}
ZELK_REGISTER(RayGun)

void RayGun::StartShooting(float, Vec3) {}
void RayGun::LazerAimChangedWhileFiring(float) {}

}  // namespace zelk
