// The presentation components as a scene file writes them: the field and value names are the ones
// designers type, so a rename shows up here.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "presentation/BouncyNumberUpdate.h"
#include "presentation/PulseText.h"
#include "presentation/ScoreRiser.h"
#include "presentation/UINumberUpdateAndAnim.h"
#include "presentation/UIProgressIndicator.h"
#include "presentation/UITransition.h"
#include "tests/presentation/PresentationFixture.h"
#include "tests/support/TempDir.h"

namespace zelk::test {
namespace {

using engine::SceneObject;

class PresentationContentTest : public PresentationTest {};

// Loads one scene holding each component, reads the fields back while the menu is still inactive,
// then activates the menu to see the transition act on them.
TEST_F(PresentationContentTest, ComponentsLoadFromASceneFile) {
    engine::test::TempDir content;
    // Ids are used before the objects that carry them appear, as with "#coins" and "#skull", so
    // references can be settled only once the objects exist. "#coins" serves both the menu's
    // childTransitions and the number's own text, so the component taken from the object depends
    // on the field.
    std::ofstream(content / "menu.json") << R"({"objects": [
      {"name": "Menu", "active": false, "components": [
         {"type": "UIRect"},
         {"type": "UITransition", "transition": "SpinPop", "whenTo": "Hide", "waitBeforeChildrenShow": false,
          "waitAfterChildrenHide": false, "transitionCurve": "linear", "startDelay": 0.1, "transitionTime": 0.4,
          "childTransitions": ["#coins"]}],
       "children": [
         {"name": "Coins", "id": "coins", "components": [
            {"type": "UIRect"}, {"type": "Text"}, {"type": "UITransition", "whenTo": "Show"},
            {"type": "UINumberUpdateAndAnim", "format": "TextBeforeAndAfter", "numberText": "#coins",
             "textAnimCurve": "one", "numberChangePoint": 0.1, "animTime": 0.2,
             "addStringBefore": "x", "addStringAfter": "!"}]},
         {"name": "Dot", "components": [
            {"type": "UIRect"}, {"type": "Image"},
            {"type": "UIProgressIndicator", "myPosition": 3, "currentPosition": 1, "Skull": "#skull",
             "completedColor": "#00FF00", "inCompleteColor": "#808080", "currentColor": "#FFFF00"}],
          "children": [{"name": "Skull", "id": "skull", "components": [{"type": "UIRect"}, {"type": "UITransition"}]}]},
         {"name": "Miss", "components": [
            {"type": "UIRect"}, {"type": "Text"},
            {"type": "ScoreRiser", "riseHeight": 90, "riseTime": 0.4, "scaleCurve": "one"}]}]},
      {"name": "Stand", "components": [
         {"type": "WorldText"},
         {"type": "BouncyNumberUpdate", "number": "#stand", "startScale": [2, 2, 2], "bounceScale": [3, 3, 3],
          "bounceSpeed": 4, "lastNumber": 0},
         {"type": "PulseText", "text": "#stand", "pulseTime": 2, "pulseCurve": "easeInOut"}], "id": "stand"}
    ]})";
    engine::ContentProblems problems;
    world().extension<engine::SceneManager>().load_file(content / "menu.json", engine::LoadMode::Single, &problems);
    // The message is built only when the assertion fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(problems.empty()) << problems.all().front().text();

    // The menu is inactive here and still has to be found by name.
    SceneObject* menu = world().find("Menu");
    ASSERT_NE(menu, nullptr);
    auto& panel = *menu->get_component<UITransition>();
    EXPECT_EQ(panel.transition, Transition::SpinPop);
    EXPECT_EQ(panel.whenTo, WhenTo::Hide);
    ASSERT_EQ(panel.childTransitions.size(), 1u);
    auto& coins = *world().find("Menu/Coins")->get_component<UINumberUpdateAndAnim>();
    EXPECT_EQ(panel.childTransitions[0].get(), world().find("Menu/Coins")->get_component<UITransition>());
    // The delay of 0.1 plus the transition's 0.4; as waitBeforeChildrenShow is false, the coins'
    // own transition adds nothing.
    EXPECT_NEAR(panel.TotalTransitionTime(true), 0.5f, 1e-5);
    EXPECT_EQ(coins.format, UINumberUpdateAndAnim::Format::TextBeforeAndAfter);
    // The number goes between addStringBefore and addStringAfter.
    EXPECT_EQ(coins.FormatNumber(7), "x7!");
    auto& dot = *world().find("Menu/Dot")->get_component<UIProgressIndicator>();
    EXPECT_EQ(dot.myPosition, 3);
    EXPECT_TRUE(dot.Skull);
    EXPECT_EQ(world().find("Menu/Miss")->get_component<ScoreRiser>()->riseHeight, 90);
    SceneObject* stand = world().find("Stand");
    // 4 differs from the speed of 2 that the bouncing number's own tests meet by default, so a
    // field lost in loading would show.
    EXPECT_EQ(stand->get_component<BouncyNumberUpdate>()->bounceSpeed, 4);
    EXPECT_EQ(stand->get_component<PulseText>()->pulseTime, 2);

    // The hide-only menu appears finished, and shows its coins with it.
    menu->set_active(true);
    // No frame is stepped after activation: with whenTo set to Hide, the menu has to be at full
    // scale at once instead of starting SpinPop.
    EXPECT_EQ(menu->transform().local_scale().x, 1);
    // The coins need no wait either, since waitBeforeChildrenShow is false.
    EXPECT_TRUE(world().find("Menu/Coins")->active_in_hierarchy());
}

}  // namespace
}  // namespace zelk::test
