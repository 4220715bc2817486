#pragma once
// Where the game's screen lies in the frame a platform draws into. The game is portrait: a frame
// wider than a 3:4 tablet (a landscape desktop window, say) shows it in a centred 3:4 area with
// black bars beside it. That area is the game's screen (engine::Screen), so pointer positions
// are taken relative to its corner and widgets and cameras lay out inside it.
namespace engine {

struct ScreenArea {
    int x = 0, y = 0;  // lower-left corner in frame pixels, origin bottom left
    int width = 0, height = 0;
    friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

// Width over height of the widest game screen.
inline constexpr float kWidestScreenAspect = 3.0f / 4.0f;

// The whole frame when it is no wider than kWidestScreenAspect; otherwise the centred area of the
// frame's height at that aspect. Frames without pixels give an empty area.
ScreenArea screen_area(int frame_width, int frame_height);

}  // namespace engine
