// A button shows pressed while a press that went down on it is held over it, and every click is told
// to the listeners of all buttons first.
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"

namespace engine::test {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr Vec2 kOn{540, 1200};   // the button, centred on the default 1080 x 2400 screen
constexpr Vec2 kOff{540, 1700};  // the play area

class ButtonLook : public ::testing::Test {
protected:
    // World is declared above source, so it already exists when the test input is installed in it;
    // swapping the two members would break this.
    ButtonLook() : source(TestInputSource::install(world)) {
        SceneObject& ui = world.create("Canvas");
        ui.add_component<Canvas>();
        SceneObject& o = world.create("Start", &ui);
        UIRect& r = o.add_component<UIRect>();
        r.sizeDelta = {300, 200};
        // Neither this scale nor the colour is a plain 1, so a button that put back fixed defaults
        // instead of the look it found would be caught.
        o.transform().set_local_scale({2, 2, 1});
        image = &o.add_component<Image>();
        image->color = {1, 0.5f, 0.2f, 1};
        button = &o.add_component<Button>();
        button->add_listener([this] { log.push_back("own"); });
    }
    void step() { world.step(kFrame); }
    // The input helpers each run a frame, since the button reacts to input during a step.
    void press(Vec2 at) {
        source.press(at.x, at.y);
        step();
    }
    void move(Vec2 to) {
        source.move(to.x, to.y);
        step();
    }
    void release() {
        source.release();
        step();
    }
    void expect_released_look() {
        EXPECT_FALSE(button->pressed());
        EXPECT_EQ(button->transform().local_scale(), (Vec3{2, 2, 1}));
        EXPECT_FLOAT_EQ(image->color.g, 0.5f);
    }

    World world;
    TestInputSource& source;
    Image* image = nullptr;
    Button* button = nullptr;
    std::vector<std::string> log;
};

TEST_F(ButtonLook, ShowsPressedWhileHeldOverItAndPutsItsLookBack) {
    press(kOn);
    step();
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(button->transform().local_scale(), (Vec3{2, 2, 1} * button->pressedScale));
    EXPECT_FLOAT_EQ(image->color.g, 0.5f * button->pressedTint.g);
    EXPECT_FLOAT_EQ(image->color.a, 1);

    move(kOff);  // slid off: no longer pressed, and no click on release
    expect_released_look();
    // Sliding back on continues the same press, so it shows pressed again and the release counts
    // as a click, the only one logged.
    move(kOn);
    EXPECT_TRUE(button->pressed());
    release();
    expect_released_look();
    EXPECT_EQ(log, (std::vector<std::string>{"own"}));
}

TEST_F(ButtonLook, APressFromThePlayAreaOrOnANonInteractableButtonLeavesItAlone) {
    press(kOff);
    // The press went down elsewhere, so arriving over the button while held must not take it over.
    move(kOn);
    expect_released_look();
    release();

    button->interactable = false;
    press(kOn);
    step();
    expect_released_look();
    release();
    EXPECT_TRUE(log.empty());
}

TEST_F(ButtonLook, HiddenWhilePressedItComesBackAsItWas) {
    press(kOn);
    step();
    ASSERT_TRUE(button->pressed());
    button->object().set_active(false);
    // Checked without a step in between: hiding the button has to restore its scale and colour at
    // once.
    expect_released_look();
    release();
    button->object().set_active(true);
    step();
    expect_released_look();
}

TEST_F(ButtonLook, EveryClickIsToldToTheAnyClickListenersFirst) {
    const ListenerId id = Button::add_any_click_listener([this](Button& b) { log.push_back("any " + b.object().name()); });
    press(kOn);
    release();
    // The listener belongs to the class, not to one button, and captures this fixture, so it has
    // to go before the test ends. The second click then logs just "own".
    Button::remove_any_click_listener(id);
    press(kOn);
    release();
    EXPECT_EQ(log, (std::vector<std::string>{"any Start", "own", "own"}));
}

}  // namespace
}  // namespace engine::test
