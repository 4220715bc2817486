/*
 * Holds three independent components. SetAnim and CamSetting act only in start, so a screen that
 * changes shape later keeps the first field of view. ShowFrameRate keeps the time stamps of recent
 * frames and divides their number by the time they span.
 */
#include "presentation/SceneSetup.h"

#include <cmath>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Scalar.h"
#include "presentation/SceneryReport.h"

namespace zelk {

using namespace engine;

void SetAnim::reflect(Fields<SetAnim>& f) {
    f.field("startAnim", &SetAnim::startAnim).field("offset", &SetAnim::offset);
}
ZELK_REGISTER(SetAnim)

void SetAnim::start() {
    Animator* animator = object().get_component<Animator>();
    // Without a controller there are no parameters to set.
    if (!animator || !animator->controller) return;
    animator->set_integer("AnimInt", static_cast<int>(startAnim));
    animator->set_float("Offset", offset);
}

void CamSetting::reflect(Fields<CamSetting>&) {}
ZELK_REGISTER(CamSetting)

void CamSetting::start() {
    Camera* camera = object().get_component<Camera>();
    if (!camera) {
        destroy(*this);
        return;
    }
    if (Screen::width() <= 0) {
        ReportScenery(*this, "CamSetting screen width is 0");
        return;
    }
    const float aspect = static_cast<float>(Screen::height()) / static_cast<float>(Screen::width());
    // A 1080 by 1920 screen gets 80; a square one would get 45 and is raised to 50.
    camera->fieldOfView = clamp(aspect * 45.0f, 50.0f, 160.0f);
}

void ShowFrameRate::reflect(Fields<ShowFrameRate>& f) {
    f.field("display", &ShowFrameRate::display).field("sampleTime", &ShowFrameRate::sampleTime);
}
ZELK_REGISTER(ShowFrameRate)

void ShowFrameRate::start() {
    if (display) display->text = "waiting";
}

void ShowFrameRate::update() {
    // Real time: a frame rate is still worth showing while the game is paused.
    const float now = Time::unscaled_time();
    times_.push_back(now);
    const float span = now - times_.front();
    // The second test prevents a division by zero when sampleTime is 0 and only the first stamp is
    // stored.
    if (span > sampleTime && span > 0) {
        if (display) display->text = std::to_string(static_cast<int>(std::floor(static_cast<float>(times_.size()) / span)));
        while (!times_.empty() && now - times_.front() > sampleTime) times_.pop_front();
    }
}

}  // namespace zelk
