#include "props/Bird.h"

#include "characters/Character.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace zelk {

using namespace engine;

void Bird::reflect(Fields<Bird>& f) {
    f.state("anim", &Bird::anim)
        .field("animOveride", &Bird::animOveride)
        .field("waypoints", &Bird::waypoints)
        .field("moveSpeed", &Bird::moveSpeed)
        .field("rotationSpeed", &Bird::rotationSpeed)
        .state("target", &Bird::target);
}
ZELK_REGISTER(Bird)

void Bird::start() {
    anim = object().get_component<Animator>();
    if (!anim) return;
    anim->set_integer(Character::kAnimInt, animOveride);
    if (!waypoints.empty()) start_routine(Fly());
}

Routine Bird::Fly() {
    for (target = 0;; ++target) {
        if (waypoints.empty()) co_return;
        if (target >= static_cast<int>(waypoints.size())) target = 0;
        const Ref<SceneObject> node = waypoints[static_cast<size_t>(target)];
        // An unset waypoint is passed over, still costing a frame so a list of them cannot spin.
        if (!node) {
            co_await NextFrame();
            continue;
        }
        const Vec3 to = node->transform().position() - transform().position();
        const Quat wanted = sqr_length(to) > 1e-10f ? Quat::look_rotation(to) : transform().rotation();
        // Every visit takes a frame at least: waypoints on one spot would otherwise loop for ever.
        do {
            transform().set_rotation(Quat::rotate_towards(transform().rotation(), wanted, rotationSpeed * Time::delta()));
            transform().set_position(move_towards(transform().position(), node->transform().position(), moveSpeed * Time::delta()));
            co_await NextFrame();
        } while (node && transform().position() != node->transform().position());
    }
}

}  // namespace zelk
