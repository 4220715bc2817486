// Every button click, and the tool changer's swap, plays the audio manager's button click.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "presentation/AudioManager.h"
#include "tests/game/GameFixture.h"
#include "tools/ChangeTool.h"

namespace zelk::test {
namespace {

// Gives the audio manager a click made in memory and reads the mixer's voices to tell what is
// sounding.
class ButtonClickSound : public GameFixture {
protected:
    ButtonClickSound() {
        AudioManager& m = world().create("Audio").add_component<AudioManager>();
        // 2400 mono samples at 48000 a second last 0.05 s, and the name "click" is what playing()
        // returns.
        m.buttonClickSFX = AudioClipInfo(engine::AssetRef<engine::AudioClip>(std::shared_ptr<const engine::AudioClip>(
                                             engine::AudioClip::from_samples("click", std::vector<float>(2400, 0.2f), 1,
                                                                             48000))),
                                         0.5f, 48, 0.05f);
        button = &world().create("Start").add_component<engine::Button>();
    }
    // The clips of the one-shots playing now.
    std::vector<std::string> playing() {
        std::vector<std::string> out;
        for (const engine::Voice& v : engine::Mixer::of(world()).voices())
            if (v.one_shot && v.clip) out.push_back(v.clip->name());
        return out;
    }
    engine::Button* button = nullptr;
};

TEST_F(ButtonClickSound, EveryClickPlaysItUntilTheManagerIsGone) {
    button->click();
    EXPECT_EQ(playing(), (std::vector<std::string>{"click"}));

    world().destroy(AudioManager::inst->object());
    // Lets the first click's voice run out, so an empty list below can only mean that the second
    // click was silent.
    frames(20);
    ASSERT_FALSE(AudioManager::inst);
    button->click();  // no manager: silent, and nothing follows a dangling listener
    EXPECT_TRUE(playing().empty());
}

TEST_F(ButtonClickSound, ATouchOnTheToolChangerClicksToo) {
    ChangeTool& changer = world().create("Changer").add_component<ChangeTool>();
    // The button only serves as the component that runs the routine. No frame is stepped before
    // the check, so the sound has to come before the routine's first wait.
    button->start_routine(changer.SwapTools(true));
    EXPECT_EQ(playing(), (std::vector<std::string>{"click"}));
}

}  // namespace
}  // namespace zelk::test
