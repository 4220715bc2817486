#pragma once
// Gun and alien skins with their unlock progress. They come with the skins.
#include "engine/reflect/Reflect.h"

namespace zelk {

class SkinManager : public engine::Behaviour {
public:
    ZELK_COMPONENT(SkinManager)
};

}  // namespace zelk
