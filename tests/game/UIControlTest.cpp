// The main interface's indicators and buttons: the alien counter's tick order, the zone progress,
// the miss-text pool, the start button against repeated taps and the coin display.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "presentation/ScoreRiser.h"
#include "presentation/UIProgressIndicator.h"
#include "tests/game/GameFixture.h"

namespace zelk::test {
namespace {

using namespace engine;

// Makes the game first and then the interface, before each test. The tests attach only the widgets
// they need to `ui` and mostly call the static functions that the game itself uses.
class Interface : public GameFixture {
protected:
    void SetUp() override {
        make_game();
        ui = &make_ui();
    }
    UIControl* ui = nullptr;
};

TEST_F(Interface, AlienTicksAppearInOrderOfTheirCheckOrderAmongTheShownIcons) {
    // Each number is the place in the ticking sequence of the icon at that index, not an icon
    // number.
    const int orders[] = {2, 0, 1, 4, 3};
    for (int i = 0; i < 5; ++i) {
        UITransition& alien = panel("Alien " + std::to_string(i));
        UITransition& check = panel("Check " + std::to_string(i));
        ui->alienCounters.emplace_back(&alien, &check, orders[i]);
    }
    frames(1);
    UIControl::SetAlienCounter(3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ui->alienCounters[static_cast<size_t>(i)].alien->show, i < 3) << i;
    // Entry k is the icon whose check order is k-th among the shown ones. Icons 0, 1 and 2 have
    // orders 2, 0 and 1, which gives 1, 2, 0.
    EXPECT_EQ(ui->counter_order(), (std::vector<int>{1, 2, 0}));
    // The argument is the number of aliens left. With 2 of 3 left, position 2 is ticked, and that
    // is icon 0.
    UIControl::UpdateAlienCounter(2);  // the first zap ticks the last position
    std::vector<bool> ticked;
    for (const AlienCounter& c : ui->alienCounters) ticked.push_back(c.check->object().active_self());
    EXPECT_EQ(ticked, (std::vector<bool>{true, false, false, false, false}));
    // Going from 2 left straight to 0 must also tick the position in between, so no tick is lost
    // when two aliens go at once.
    UIControl::UpdateAlienCounter(0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ui->alienCounters[static_cast<size_t>(i)].check->object().active_self());

    // More aliens than icons: every position has an icon, the extra aliens have none.
    UIControl::SetAlienCounter(9);
    // All five icons now take part: orders 4 and 3 belong to icons 3 and 4, so these come last and
    // in swapped order.
    EXPECT_EQ(ui->counter_order(), (std::vector<int>{1, 2, 0, 4, 3}));
}

TEST_F(Interface, ZoneProgressLightsTheNextZoneAfterTheSixthLevelAndFallsBackToTheFirstPictures) {
    // Kept so that the images can be compared by pointer; the pictures are all empty and could not
    // be told apart by content.
    std::vector<std::shared_ptr<Picture>> pictures;
    for (int i = 0; i < 3; ++i) {
        pictures.push_back(std::make_shared<Picture>());
        ui->zones.push_back(std::shared_ptr<const Picture>(pictures.back()));
    }
    Image& current = world().create("Current", &ui->object()).add_component<Image>();
    Image& next = world().create("Next", &ui->object()).add_component<Image>();
    ui->currentZone.push_back(&current);
    ui->nextZone.push_back(&next);
    SceneObject& glow = world().create("Glow", &ui->object());
    ui->nextZoneGlow.push_back(&glow);
    SceneObject& dot = world().create("Dot 2", &ui->object());
    dot.add_component<UIRect>();
    dot.add_component<Image>();
    UIProgressIndicator& indicator = dot.add_component<UIProgressIndicator>();
    indicator.myPosition = 2;
    ui->uiProgressIndicators.push_back(&indicator);

    // Six is the position within the zone and 1 the zone. The position switches the glow and goes
    // to the indicator, while the zone selects pictures 1 and 2.
    UIControl::SetProgressIndicators(6, 1);
    EXPECT_TRUE(glow.active_self());
    EXPECT_EQ(current.picture.get(), pictures[1].get());
    EXPECT_EQ(next.picture.get(), pictures[2].get());
    EXPECT_EQ(indicator.currentPosition, 6);
    UIControl::SetProgressIndicators(2, 2);  // the last zone picture: the next one wraps to picture 1
    EXPECT_FALSE(glow.active_self());
    EXPECT_EQ(current.picture.get(), pictures[2].get());
    EXPECT_EQ(next.picture.get(), pictures[1].get());
    // There are pictures for zones 0 to 2 only, so zone 7 falls back to picture 0 instead of
    // indexing past the end.
    UIControl::SetProgressIndicators(0, 7);  // outside the pictures altogether
    EXPECT_EQ(current.picture.get(), pictures[0].get());
}

// Does not create the interface in a shared setup, because the miss template has to be in place,
// or be left out on purpose, before the interface wakes.
class MissPool : public GameFixture {};

TEST_F(MissPool, QuickMissesUseTheEntriesAfterTheFirstAndWrap) {
    // Writes a small template into the test's own directory and points the asset root there, so
    // the test does not depend on the game's content.
    std::filesystem::create_directories(dir / "content/templates");
    std::ofstream(dir / "content/templates/miss.json") << R"({"name": "Miss", "components": [
        {"type": "UIRect"}, {"type": "Text"}, {"type": "ScoreRiser", "riseTime": 0.5}]})";
    Assets::set_root(dir / "content");
    make_game();
    SceneObject& canvas = world().create("UI");
    canvas.set_active(false);  // the pool is made when it wakes
    canvas.add_component<UIRect>();
    UIControl& ui = canvas.add_component<UIControl>();
    ui.missRiser = Assets::load<Template>("miss");
    canvas.set_active(true);
    // The root is static and would otherwise still point at this test's directory in later tests.
    // It may be restored here because the template is loaded and the pool already made.
    Assets::set_root("content");
    ASSERT_EQ(ui.miss_pool().size(), 3u);
    for (const auto& r : ui.miss_pool()) EXPECT_FALSE(r->object().active_self());
    // Lists each entry when it is first seen active. No frames run between the misses, so earlier
    // entries stay active and each miss adds just one new index.
    std::vector<int> used;
    for (int i = 0; i < 3; ++i) {
        ui.MissRiser({540, 1200});
        for (int k = 0; k < 3; ++k)
            if (ui.miss_pool()[static_cast<size_t>(k)]->object().active_self() &&
                std::find(used.begin(), used.end(), k) == used.end())
                used.push_back(k);
    }
    // The index advances before it is used, so the first miss takes entry 1 and entry 0 comes up
    // last.
    EXPECT_EQ(used, (std::vector<int>{1, 2, 0}));
    const Text& text = *ui.miss_pool()[1]->object().get_component<Text>();
    EXPECT_EQ(text.text, "未击中");
    EXPECT_EQ(text.fontSize, 64);
}

// A missing template is reported in the log and as an error event when the interface is made.
// After that the pool stays empty, and a miss has to cope with that instead of indexing into it.
TEST_F(MissPool, WithoutATemplateMissesShowNothing) {
    make_game();
    UIControl& ui = make_ui();
    EXPECT_TRUE(log.contains(LogLevel::Error, "missRiser missing"));
    ASSERT_FALSE(error_events().empty());
    EXPECT_NE(error_events().back().find("Miss Riser Missing UI (UIControl)"), std::string::npos);
    ui.MissRiser({10, 10});
    EXPECT_TRUE(ui.miss_pool().empty());
}

// Money is set without telling the interface; the label catches up on the next frame, which is why
// a frame runs before each check.
TEST_F(Interface, TheCoinDisplayFollowsTheStoredMoneyWithinAFrame) {
    Text& coins = world().create("Coins", &ui->object()).add_component<Text>();
    ui->coinText = &coins;
    frames(1);
    EXPECT_EQ(coins.text, "0");
    GameControl::SetPlayerMoney(120);
    frames(1);
    EXPECT_EQ(coins.text, "120");
}

TEST_F(Interface, RatingStarsColourUpToTheRating) {
    for (int i = 0; i < 5; ++i) ui->stars.push_back(&world().create("Star", &ui->object()).add_component<Image>());
    // Ratings count from 1 and stars from 0, so a rating of 3 colours stars 0 to 2.
    ui->RatingButtons(3);
    EXPECT_EQ(ui->rated, 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ui->stars[static_cast<size_t>(i)]->color, i < 3 ? ui->unlockedColor : ui->notRatedColor) << i;
}

TEST_F(Interface, AMissingPanelIsReportedAndTakesNoTime) {
    // The interface made in SetUp has no miss template and so has already reported an error.
    // Counting from here separates the two new reports from the earlier ones.
    const size_t before = error_events().size();
    // The return value is the time the caller should wait, so 0 lets a routine go on at once when
    // a panel is absent.
    EXPECT_EQ(UIControl::ShowUIElement(nullptr), 0);
    EXPECT_EQ(UIControl::HideUIElement(nullptr), 0);
    const std::vector<std::string> sent = error_events();
    // Has to be fatal, since the next lines index the two new entries.
    ASSERT_EQ(sent.size(), before + 2);
    EXPECT_NE(sent[before].find("UI is null UIControl.ShowUIElement"), std::string::npos);
    EXPECT_NE(sent[before + 1].find("UI is null UIControl.HideUIElement"), std::string::npos);
}

// The start routine is cut short while it is still running. ReStart must clear the busy state
// itself, because the interrupted routine no longer reaches its own end.
TEST_F(Interface, ARestartDuringTheStartRoutineLeavesTheButtonsWorking) {
    make_level();
    frames(2);
    UITransition& start_screen = panel("Level Start", 0.5f);
    ui->levelStartUI = &start_screen;
    start_screen.object().set_active(true);
    frames(40);
    ui->StartLevel();
    EXPECT_TRUE(ui->busy());
    frames(5);
    ui->ReStart();
    EXPECT_FALSE(ui->busy());
}

}  // namespace
}  // namespace zelk::test
