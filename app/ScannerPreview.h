#pragma once
// The platform test scene's stand-in for the game's scanner: while the pointer is held, a square
// around it is the scanner rectangle, written into every scanner-aware material instance.
#include "engine/reflect/Reflect.h"

namespace zelk {

class ScannerPreview : public engine::Behaviour {
public:
    ZELK_COMPONENT(ScannerPreview)
    float size = 0.4f;  // side of the square, as a share of the screen width
    bool alwaysOn = false;

protected:
    void update() override;
};

}  // namespace zelk
