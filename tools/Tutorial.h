#pragma once
// The first levels' teaching aids. A TutorialHelper follows one target (a character or a jammer)
// through find, swap and zap: the find hint while the scanner looks for it, the changer's arrow when
// the wrong tool is in hand, the outline and the zap hint once it was scanned and the gun is out;
// it removes itself once the target is dealt with. A SwerveTutorial is an on-screen hand tracing
// the drag gesture, fading in when shown and out when hidden.
#include <cstdint>
#include <string>
#include <vector>

#include "characters/Character.h"
#include "engine/core/Routine.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "game/GameControl.h"

namespace engine {
class Animator;
class Image;
class Outline;
class UIRect;
}  // namespace engine

namespace zelk {

class Jammer;

class TutorialHelper : public engine::Behaviour {
public:
    ZELK_COMPONENT(TutorialHelper)

    bool anyScan = false;  // any use of the scanner counts as having scanned the target
    engine::Ref<engine::SceneObject> topRightGO;
    engine::Ref<engine::SceneObject> botLeftGO;
    std::vector<engine::Ref<engine::Outline>> outlines;
    engine::Ref<Character> outlinedCharacter;
    engine::Ref<Jammer> outlinedJammer;
    engine::Ref<engine::Animator> characterAnim;
    Character::Anim startAnim = Character::Anim::Idle;
    std::string zapTutorialString = "点击外星人消灭它";
    float outlineWidth = 16;
    float outlineDisplaySpeed = 32;  // width per second

    void OnScannerUpdate(bool scannerOn, engine::Vec4 scannerBounds);
    void DisplayTutorials(bool showFind, bool showZap);

    bool target_scanned() const { return tutorialObjectScanned; }
    bool find_shown() const { return scanTutorialShown; }
    bool zap_shown() const { return zapTutorialShown; }

protected:
    void on_enable() override;
    void on_disable() override;
    void start() override;
    void update() override;

private:
    engine::Routine StartTutorial();
    bool HasTarget() const;
    bool TargetDealtWith() const;
    void HideHints();
    void ShowArrow(bool show);
    void EnableOutlines(bool enable);
    void GrowOutlines(float target);
    void Finish();
    // Wiring problems are said once per helper, then the missing piece is skipped.
    void ReportOnce(uint32_t bit, const std::string& message);

    bool tutorialObjectScanned = false;
    bool scanTutorialShown = false;
    bool zapTutorialShown = false;
    bool finished = false;
    bool arrowShown = false;
    ScannerListeners::Id listener = 0;
    uint32_t reported = 0;
};

class SwerveTutorial : public engine::Behaviour {
public:
    ZELK_COMPONENT(SwerveTutorial)

    engine::Ref<engine::UIRect> handRect;
    float fadeTime = 0.5f;
    std::vector<engine::Ref<engine::Image>> fadeImages;
    engine::Vec2 startPos{0, 0};
    float speed = 1;
    float xScale = 0;
    float yScale = 0;

    // Fades out, then deactivates the object; a hide during the fade-in turns that fade round.
    void HideTutorial();

    bool is_fading() const { return fading; }
    bool is_shown() const { return show; }

protected:
    void on_enable() override;
    void on_disable() override;
    void update() override;

private:
    engine::Routine Fade();
    void StartFade();
    void SetAlpha(float alpha);

    bool fading = false;
    bool show = false;
    bool reportedUnset = false;
    engine::RoutineHandle fadeRoutine;
};

}  // namespace zelk
