#pragma once
// A line or block of text drawn in its UIRect. Texts never take presses.
#include <string>

#include "engine/assets/Asset.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Font.h"

namespace engine {

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
ZELK_ENUM(TextAlignment, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
          LowerCenter, LowerRight)

class Text : public Behaviour {
public:
    ZELK_COMPONENT(Text)

    std::string text;
    int fontSize = 14;
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::UpperLeft;
    AssetRef<Font> font;

    // The colour as drawn: alpha times that of the fade groups above.
    Color shown_color() const;
};

}  // namespace engine
