/*
 * Answers what the fade groups around an object add up to. Each query walks from the object to its
 * root and caches nothing, so a changed group or a new parent counts at the next query.
 */
#include "engine/ui/FadeGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Scalar.h"

namespace engine {

void FadeGroup::reflect(Fields<FadeGroup>& f) {
    f.field("alpha", &FadeGroup::alpha);
    f.field("interactable", &FadeGroup::interactable);
    f.field("blocksRaycasts", &FadeGroup::blocksRaycasts);
}
ZELK_REGISTER(FadeGroup)

namespace {
// Calls f for each enabled group, nearest object first; several groups on one object all count.
template <class F>
void each_group(const SceneObject& object, F&& f) {
    for (const SceneObject* o = &object; o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* g = dynamic_cast<const FadeGroup*>(c.get()); g && g->enabled()) f(*g);
}
}  // namespace

float FadeGroup::alpha_at(const SceneObject& object) {
    float a = 1;
    // Clamped before multiplying, so alphas 2 and 0.5 give 0.5, not 1.
    each_group(object, [&](const FadeGroup& g) { a *= clamp01(g.alpha); });
    return a;
}

bool FadeGroup::interactable_at(const SceneObject& object) {
    bool yes = true;
    each_group(object, [&](const FadeGroup& g) { yes = yes && g.interactable; });
    return yes;
}

bool FadeGroup::blocks_raycasts_at(const SceneObject& object) {
    bool yes = true;
    each_group(object, [&](const FadeGroup& g) { yes = yes && g.blocksRaycasts; });
    return yes;
}

}  // namespace engine
