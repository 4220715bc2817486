// The widgets as content files write them, driven by a script: the field names are the ones
// designers type, so a rename shows up here.
#include <gtest/gtest.h>

#include "engine/input/Script.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIRect.h"
#include "tests/engine/content/ContentFixture.h"

namespace engine::test {
namespace {

TEST_F(ContentTest, AnInterfaceLoadsFromAFileAndAnswersAScript) {
    // The canvas matches by width, so its scale is 1080 / 540 = 2. Label has anchors 0 to 1 and no
    // sizeDelta, so it covers all of Play, and a tap at its centre lands on the button. Sound
    // gives no sizeDelta and so takes the default 100 x 100 units, 200 pixels square in the top
    // right corner.
    write("scenes/menu.json", R"({"objects": [
      {"name": "Canvas", "components": [
         {"type": "Canvas", "sortOrder": 3, "referenceResolution": [540, 1200], "matchWidthOrHeight": 0}],
       "children": [
         {"name": "Menu",
          "components": [{"type": "FadeGroup", "alpha": 0.5, "interactable": true, "blocksRaycasts": true}],
          "children": [
            {"name": "Play", "components": [
               {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                "anchoredPosition": [10, 20], "sizeDelta": [100, 50]},
               {"type": "Image", "color": "#FF0000", "fillAmount": 0.5, "raycastTarget": true},
               {"type": "Button", "interactable": true}],
             "children": [
               {"name": "Label", "components": [
                  {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                  {"type": "Text", "text": "Play", "fontSize": 40, "color": "#FFFFFF", "alignment": "MiddleCenter"}]}]},
            {"name": "Sound", "components": [
               {"type": "UIRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1]},
               {"type": "Toggle", "isOn": true}]}]}]}
    ]})");
    ContentProblems problems;
    manager().load_file(dir / "scenes/menu.json", LoadMode::Single, &problems);
    ASSERT_TRUE(problems.empty()) << problems.all().front().text();

    SceneObject* play = world.find("Canvas/Menu/Play");
    ASSERT_NE(play, nullptr);
    // In units Play runs from (10, 20) to (110, 70); twice that gives the pixels below.
    const ScreenRect r = play->get_component<UIRect>()->screen_rect();  // scale 2: width 1080 / 540
    EXPECT_EQ(r.min, (Vec2{20, 40}));
    EXPECT_EQ(r.max, (Vec2{220, 140}));
    // The colour has no alpha of its own and counts as 1, so the 0.5 comes from the FadeGroup on
    // Menu.
    EXPECT_FLOAT_EQ(play->get_component<Image>()->shown_color().a, 0.5f);
    const Text& label = *world.find("Canvas/Menu/Play/Label")->get_component<Text>();
    EXPECT_EQ(label.alignment, TextAlignment::MiddleCenter);
    EXPECT_EQ(label.fontSize, 40);
    Toggle& sound = *world.find("Canvas/Menu/Sound")->get_component<Toggle>();
    EXPECT_TRUE(sound.isOn);

    int clicks = 0;
    play->get_component<Button>()->add_listener([&] { ++clicks; });
    world.set_fixed_frame_time(1.0 / 50);
    ScriptHooks hooks;
    // The script names widgets by path. This hook turns a path into a pixel position, taken from
    // the layout of this world.
    hooks.widget_point = [&](std::string_view path) { return widget_center(world, path); };
    // The last tap, at (1000, 10), lies outside Play, which ends at (220, 140), and outside Sound,
    // so it must change neither the click count nor the toggle.
    ScriptPlayer::install(world, parse_input_script("tap-widget Canvas/Menu/Play/Label\ntap-widget Canvas/Menu/Sound\n"
                                                    "frames 1\ntap 1000 10", "menu.script"), hooks);
    for (int i = 0; i < 6; ++i) world.step();
    EXPECT_EQ(clicks, 1);  // through the label, which takes no presses itself
    EXPECT_FALSE(sound.isOn);
    EXPECT_FALSE(log.contains(LogLevel::Error, ""));
}

}  // namespace
}  // namespace engine::test
