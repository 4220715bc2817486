#pragma once
// A publisher logo that the remote switch "vlogo" = "0" hides.
#include "engine/reflect/Reflect.h"

namespace zelk {

class KavoCheckIcon : public engine::Behaviour {
public:
    ZELK_COMPONENT(KavoCheckIcon)

protected:
    void on_enable() override;
};

}  // namespace zelk
