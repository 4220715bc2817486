#pragma once
// Touch input: turns the single finger into play by the game mode. A touch that starts on the tool
// changer swaps the tools; in Scanning a held touch moves the scanner and turns the view at the
// screen edges; in Shooting a tap zaps what is under the finger and a drag pans the view.
#include "engine/camera/Camera.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class LevelControl;

class PlayerInput : public engine::Behaviour {
public:
    ZELK_COMPONENT(PlayerInput)

    float edgePanThreshold = 0.33f;  // fraction of the screen width
    float maxDistance = 2;           // inches
    float minDistance = 0.5f;        // inches
    float swipeTime = 0.25f;         // seconds
    int zapLayer = 0;                // layer mask (bit 1 << layer)
    int toolChangeLayer = 0;         // layer mask

    // Pixels per inch of every conversion: the device's own density is not used.
    static constexpr float kDpi = 160;
    // Surfaces on this layer count a shot as a miss.
    static constexpr int kMissLayer = 11;

    bool input_held() const { return inputHeld; }
    engine::Vec2 start_pos() const { return startPos; }
    float scanner_distance() const { return scannerDistance; }

protected:
    void start() override;
    void update() override;

private:
    void TouchStart(LevelControl& level);
    void TouchHold(LevelControl& level);
    void TouchEnd(LevelControl& level);
    void PlaceScanner(LevelControl& level, engine::Vec2 screenPos);
    void Zap(LevelControl& level);
    engine::Camera* ToolChangeCamera(const LevelControl& level);
    void ReportMissing(std::string_view what);

    bool inputHeld = false;
    engine::Vec2 startPos;
    float dpiValue = 0;
    float scaledMaxDistance = 0;
    float scaledMinDistance = 0;
    float tapTimer = 0;
    bool swiped = false;
    float scannerDistance = 0;
};

}  // namespace zelk
