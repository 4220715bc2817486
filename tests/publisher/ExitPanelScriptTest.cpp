/*
 * Runs the exit and settings panels from their own templates, together with the facade, the red
 * packet windows and the stored preferences. The exit tests follow one path: the back key shows
 * the panel and stops game time, and a button hides it and lets time run again. The settings test
 * goes from a click to the stored value and the picture, then shows the panel again to prove that
 * it reads the stored value.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/content/Template.h"
#include "engine/external/Haptics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "publisher/ExitPanelScript.h"
#include "tests/publisher/HongbaoFixture.h"

namespace zelk::test {
namespace {

using ::testing::ElementsAre;

class Panels : public HongbaoFixture {
protected:
    // The template must load and report no problems; a new instance is made on each call.
    engine::SceneObject& spawn(const char* name) {
        engine::AssetRef<engine::Template> t = engine::Assets::load<engine::Template>(name);
        EXPECT_TRUE(t);
        EXPECT_TRUE(t->problems().empty());
        return *engine::instantiate(*t);
    }
    engine::Button& button(engine::SceneObject& at, const char* path) {
        return *at.find_child(path)->get_component<engine::Button>();
    }
};

TEST_F(Panels, TheBackKeyClosesRedPacketsStopsTimeAndCancelBringsTheBannerBack) {
    enable();
    DNKavoManager& facade = make_facade();
    engine::SceneObject& exit = spawn("publisher/exit-panel");
    EXPECT_FALSE(exit.active_self());  // registered, then hidden until the back key
    EXPECT_EQ(facade.ExitPanel.get(), &exit);
    frames();
    // A red packet has to be open first, or its closing by the back key would prove nothing.
    ASSERT_TRUE(uis().isShowing<HongbaoStarter::HongbaoWin>());
    take();

    input->back();
    frames();
    EXPECT_TRUE(exit.active_in_hierarchy());
    EXPECT_FALSE(uis().isShowingAny());
    EXPECT_EQ(engine::Time::time_scale(), 0);
    // Longer than the banner's 0.2 s delay, yet no closing of the banner is in the list below.
    seconds(0.3f);  // the banner's hide waits on game time, which stands still
    EXPECT_THAT(take({"closeAd", "openAd", "openYsAd"}),
                ElementsAre(R"(closeAd["game_in"])", R"(closeAd["game_out"])", R"(closeAd["level_up"])",
                            R"(closeAd["restart_game"])", R"(closeAd["sign_game"])", R"(closeAd["mini_video"])",
                            R"(openYsAd["load_msg",0,0,0,0,1])"));
    // The count neither opens a packet over the panel.
    seconds(62);
    EXPECT_FALSE(uis().isShowingAny());

    button(exit, "Box/Cancel").click();
    frames();
    EXPECT_FALSE(exit.active_self());
    EXPECT_EQ(engine::Time::time_scale(), 1);
    // Time enough for a hide still pending from before to come due; the banner must not be closed.
    seconds(1);
    EXPECT_THAT(take({"closeAd", "openAd"}), ElementsAre(R"(openAd["banner"])", R"(closeAd["load_msg"])"));
}

TEST_F(Panels, APanelAuthoredInactiveOpensOnTheFirstBackKey) {
    DNKavoManager& facade = make_facade();
    // Under an inactive parent the panel is not active while it is made, unlike one from spawn(),
    // and the test hands it to the facade itself.
    engine::SceneObject& holder = world().create("Holder");
    holder.set_active(false);
    engine::SceneObject& exit = *engine::instantiate(*engine::Assets::load<engine::Template>("publisher/exit-panel"), &holder);
    exit.set_parent(nullptr);
    exit.set_active(false);
    facade.ExitPanel = &exit;
    frames();
    input->back();
    frames();
    EXPECT_TRUE(exit.active_in_hierarchy());
    EXPECT_EQ(engine::Time::time_scale(), 0);
    button(exit, "Box/Close").click();
    EXPECT_FALSE(exit.active_self());
    EXPECT_EQ(engine::Time::time_scale(), 1);
}

TEST_F(Panels, TheSettingsSwitchesAreStoredAndShownAfterARestart) {
    make_facade();
    engine::SceneObject& panel = spawn("publisher/setting-panel");
    auto* settings_panel = panel.get_component<SettingPanel>();
    auto picture = [&](const char* path) { return panel.find_child(path)->get_component<engine::Image>()->picture; };
    panel.set_active(true);
    frames();
    EXPECT_EQ(picture("Box/Sound"), settings_panel->soundOn);
    EXPECT_EQ(picture("Box/Taptic"), settings_panel->VariOn);

    button(panel, "Box/Sound").click();
    button(panel, "Box/Taptic").click();
    // The fallback is 1, so a value that was never stored would read as on and fail here.
    EXPECT_EQ(engine::prefs().get_int("Sound", 1), 0);
    EXPECT_EQ(engine::prefs().get_int("taptic", 1), 0);
    EXPECT_FALSE(engine::Services::haptics().enabled());
    EXPECT_EQ(picture("Box/Sound"), settings_panel->soundOff);

    panel.set_active(false);  // shown again, as after a restart: the stored values decide
    // Emptied so that the old picture cannot pass for a fresh one: showing the panel must set it
    // again.
    panel.find_child("Box/Sound")->get_component<engine::Image>()->picture = {};
    panel.set_active(true);
    EXPECT_EQ(picture("Box/Sound"), settings_panel->soundOff);
    EXPECT_EQ(picture("Box/Taptic"), settings_panel->VariOff);

    // The switch also works from a state that was read from storage, and haptics follow at once.
    button(panel, "Box/Taptic").click();
    EXPECT_EQ(engine::prefs().get_int("taptic", 1), 1);
    EXPECT_TRUE(engine::Services::haptics().enabled());
}

}  // namespace
}  // namespace zelk::test
