#pragma once
// The red-packet pieces that live in the main scene are made on first use from templates loaded by
// name. One way to do it: copy the template and return the component it brings, or leave nothing
// behind and report the missing piece once per caller.
#include <string>
#include <string_view>

#include "engine/assets/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace zelk::HongbaoStarter {

// `pick` finds the component in the copy (for a single instance: the slot it just claimed).
template <class T, class Pick>
T* spawn_named(std::string_view name, const char* what, const char* component, bool& reported, Pick pick) {
    std::string why;
    engine::AssetRef<engine::Template> t = engine::Assets::load<engine::Template>(name, &why);
    engine::SceneObject* copy = t ? engine::instantiate(*t) : nullptr;
    T* found = copy ? pick(*copy) : nullptr;
    if (!found) {
        if (!reported) engine::Log::error(what, " ", name, " missing: ", why.empty() ? std::string("no ") + component : why);
        reported = true;
        if (copy) copy->world().destroy(*copy);
    }
    return found;
}

}  // namespace zelk::HongbaoStarter
