// Gun and alien skins: which skin is in use, how victories unlock the next gun, the flags the save
// file reads and writes, and the stored level and damage of each gun.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "campaign/SkinManager.h"
#include "engine/content/SceneManager.h"
#include "engine/services/Prefs.h"
#include "tests/game/GameFixture.h"

namespace zelk::test {
namespace {

using engine::LogLevel;

// Every test gets a new manager in which only the default gun and the default alien are owned. The
// world, the log and the recorded service events come from the base fixture.
class Skins : public GameFixture {
protected:
    // The skins reference is bound by calling a member function during construction. That works
    // because authored() uses only the base fixture, which is complete by then, and no member of
    // this class.
    Skins() : skins(authored("Skins")) {}
    // Four gun and three alien skins, the default of each owned, as the shipped template has them.
    SkinManager& authored(const std::string& name, int guns = 4, int aliens = 3) {
        // The manager belongs to a world object, so the returned reference is valid only while
        // that object lives. A second call under another name gives an independent manager, which
        // the save test uses as its reader.
        SkinManager& m = world().create(name).add_component<SkinManager>();
        for (int i = 0; i < guns; ++i) m.gunSkins.push_back(skin(i, "gun" + std::to_string(i), i == 0));
        for (int i = 0; i < aliens; ++i) m.alienSkins.push_back(skin(i, "alien" + std::to_string(i), i == 0));
        return m;
    }
    // Sets only the index, the name and the two flags. Price, templates and pictures keep their
    // defaults, so the tests below cannot depend on them.
    static Skin skin(int index, std::string name, bool owned) {
        Skin s;
        s.index = index;
        s.name = std::move(name);
        s.unlocked = s.claimed = owned;
        return s;
    }
    // Needs at least one gun skin, because GetCurrentGunSkin returns null for an empty list and
    // the result is not checked here.
    int gun_in_use() { return skins.GetCurrentGunSkin()->index; }
    // Picks the design events out of everything sent to the analytics service and returns their
    // argument texts in the recorded order.
    std::vector<std::string> design_events() const {
        std::vector<std::string> out;
        for (const auto& e : engine::Services::events().of("analytics"))
            if (e.call == "design_event") out.push_back(e.args);
        return out;
    }
    // The id is searched for together with its quotes, so "SkinUnlocked_1" is not found inside
    // "SkinUnlocked_10".
    bool sent(const std::string& id) const {
        for (const std::string& e : design_events())
            if (e.find("\"" + id + "\"") != std::string::npos) return true;
        return false;
    }

    SkinManager& skins;
};

// -- the skin in use ---------------------------------------------------------------------------

struct ChoiceCase {
    // The chosen number is written to both the gun and the alien choice, and the expected index
    // must hold for both.
    int chosen;
    bool chosenUnlocked;
    int expected;
};

class SkinInUse : public Skins, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(SkinInUse, FallsBackToTheDefaultUnlessTheChosenSkinIsUnlocked) {
    const ChoiceCase c = GetParam();
    // The bounds check keeps 0, -1 and 7 from touching any flag. With 3 it reaches the fourth gun
    // but skips the aliens, which end at index 2.
    for (auto* list : {&skins.gunSkins, &skins.alienSkins})
        if (c.chosen > 0 && c.chosen < static_cast<int>(list->size())) (*list)[c.chosen].unlocked = c.chosenUnlocked;
    skins.chosenGunSkin = c.chosen;
    skins.chosenAlienSkin = c.chosen;
    EXPECT_EQ(skins.GetCurrentGunSkin()->index, c.expected);
    EXPECT_EQ(skins.GetCurrentAlienSkin()->index, c.expected);
    // Falling back to the default is normal behaviour, so it must leave nothing in the log.
    EXPECT_TRUE(log.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Choices, SkinInUse,
                         ::testing::Values(ChoiceCase{0, true, 0}, ChoiceCase{2, true, 2},
                                           ChoiceCase{2, false, 0},   // chosen but never unlocked
                                           ChoiceCase{3, false, 0},   // no alien skin 3 either
                                           ChoiceCase{-1, true, 0}, ChoiceCase{7, true, 0}));

// Skin 0 is exempt from the unlocked check. Without that exemption a save with its flag cleared
// would leave the player with no gun to fall back on.
TEST_F(Skins, TheDefaultIsUsedEvenWhenItsFlagsSayLocked) {
    skins.gunSkins[0].unlocked = false;
    skins.chosenGunSkin = 0;
    EXPECT_EQ(skins.GetCurrentGunSkin(), &skins.gunSkins[0]);
}

TEST_F(Skins, EmptyCollectionsAreReportedAndGiveNone) {
    skins.gunSkins.clear();
    skins.alienSkins.clear();

    // This question comes first on purpose: once the current skins are asked for, the log is no
    // longer empty and the check below it would mean nothing.
    EXPECT_EQ(skins.GetGunNextSkin(), nullptr);
    EXPECT_TRUE(log.entries().empty()) << "asking for the next gun skin is not an error";

    EXPECT_EQ(skins.GetCurrentGunSkin(), nullptr);
    EXPECT_EQ(skins.GetCurrentAlienSkin(), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "No Gun Skins Skins (SkinManager)"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "No Alien Skins Skins (SkinManager)"));
    const auto errors = error_events();
    // Each failed lookup also sends one error event. They arrive in call order, so the gun message
    // is first and the alien message second.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("No Gun Skins Skins (SkinManager)"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Error"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("No Alien Skins Skins (SkinManager)"), std::string::npos) << errors[1];
}

TEST_F(Skins, AGunSkinByNumberExistsOnlyInsideTheList) {
    // With four guns the valid numbers run from 0 to 3, so both ends are tried along with the
    // first number past each.
    EXPECT_EQ(skins.GetGunSkin(0), &skins.gunSkins[0]);
    EXPECT_EQ(skins.GetGunSkin(3), &skins.gunSkins[3]);
    EXPECT_EQ(skins.GetGunSkin(4), nullptr);
    EXPECT_EQ(skins.GetGunSkin(-1), nullptr);
}

// -- earning gun skins -------------------------------------------------------------------------

TEST_F(Skins, AFreshStartUnlocksGunSkinOneOnTheFifthVictory) {
    ASSERT_EQ(skins.GetGunNextSkin(), &skins.gunSkins[1]);
    // Four victories of 2 points make 8, which is short of the 10 needed. The fifth reaches 10
    // exactly, and reaching the threshold is enough.
    for (int victory = 1; victory <= 4; ++victory) {
        EXPECT_FALSE(skins.UpdateProgress(2)) << "victory " << victory;
        EXPECT_FALSE(skins.gunSkins[1].unlocked);
    }
    EXPECT_TRUE(design_events().empty());
    EXPECT_TRUE(skins.UpdateProgress(2));
    // The points stay at 10 after the unlock. They are taken off in ClaimSkin, when the player
    // answers the offer.
    EXPECT_EQ(skins.nextRewardProgress, 10);
    EXPECT_TRUE(skins.gunSkins[1].unlocked);
    EXPECT_FALSE(skins.gunSkins[1].claimed);
    EXPECT_TRUE(sent("SkinUnlocked_1"));
}

TEST_F(Skins, PointsAboveTheThresholdCarryOverToTheNextSkin) {
    // 9 + 2 = 11 is one point over the threshold. The claim takes off 10 and moves on to skin 2,
    // so that skin starts with 1 point.
    skins.nextRewardProgress = 9;
    EXPECT_TRUE(skins.UpdateProgress(2));
    EXPECT_EQ(skins.nextRewardProgress, 11);

    skins.ClaimSkin(true);
    EXPECT_EQ(skins.chosenGunSkin, 1);
    EXPECT_TRUE(skins.gunSkins[1].claimed);
    EXPECT_EQ(gun_in_use(), 1);
    EXPECT_TRUE(sent("SkinClaimed_1"));
    EXPECT_EQ(skins.nextReward, 2);
    EXPECT_EQ(skins.nextRewardProgress, 1);
    EXPECT_EQ(skins.GetGunNextSkin(), &skins.gunSkins[2]);
}

// Counters read back from a save at the ends of the int range must not wrap.
TEST_F(Skins, ProgressAndTheNextRewardStopAtTheIntRange) {
    // Adding 2 here would pass the largest int, so the sum has to stop there. The capped value
    // still counts as reaching the threshold.
    skins.nextRewardProgress = std::numeric_limits<int>::max() - 1;
    EXPECT_TRUE(skins.UpdateProgress(2));
    EXPECT_EQ(skins.nextRewardProgress, std::numeric_limits<int>::max());
    // Taking 10 off the smallest int would wrap to a large positive number, so the expected result
    // is 0. The reward number is at its own limit and must not step past it.
    skins.nextRewardProgress = std::numeric_limits<int>::min();
    skins.nextReward = std::numeric_limits<int>::max();
    skins.ClaimSkin(false);
    EXPECT_EQ(skins.nextReward, std::numeric_limits<int>::max());
    EXPECT_EQ(skins.nextRewardProgress, 0);
}

TEST_F(Skins, ADeclinedSkinStaysUnlockedButUnownedAndTheNextOneIsEarned) {
    // 8 + 2 lands exactly on 10, so nothing is left over after the answer and the next skin starts
    // from 0.
    skins.nextRewardProgress = 8;
    ASSERT_TRUE(skins.UpdateProgress(2));
    // Declining moves on to the next reward and takes off the points just as accepting does. The
    // difference is that the gun is neither claimed nor chosen.
    skins.ClaimSkin(false);

    EXPECT_TRUE(skins.gunSkins[1].unlocked);
    EXPECT_FALSE(skins.gunSkins[1].claimed);
    EXPECT_EQ(skins.chosenGunSkin, 0);
    EXPECT_FALSE(sent("SkinClaimed_1"));
    EXPECT_EQ(skins.nextReward, 2);
    EXPECT_EQ(skins.nextRewardProgress, 0);

    // The skin menu can still sell it.
    skins.MenuChooseSkin(1, true);
    EXPECT_EQ(gun_in_use(), 1);
}

TEST_F(Skins, AnAcceptedOfferIsUsableEvenIfTheUnlockWasMissed) {
    // The gun was paid for; it must not silently fall back to the default.
    skins.ClaimSkin(true);
    // A locked gun would read back as 0 here, so getting 1 shows that claiming also unlocks the
    // skin and does not merely choose it.
    EXPECT_EQ(gun_in_use(), 1);
}

TEST_F(Skins, OnceEveryGunSkinIsHandedOutNoMoreProgressCounts) {
    // Guns 1 and 3 are accepted and gun 2 is declined, so the chosen gun ends at 3. Each round
    // starts at 8 points so that one victory is enough.
    for (int next = 1; next < 4; ++next) {
        skins.nextRewardProgress = 8;
        ASSERT_TRUE(skins.UpdateProgress(2)) << next;
        skins.ClaimSkin(next % 2 == 1);
    }
    // The reward number has moved one past the last index, 3. From there GetGunNextSkin returns
    // null and victories add nothing.
    EXPECT_EQ(skins.nextReward, 4);
    EXPECT_EQ(skins.GetGunNextSkin(), nullptr);
    EXPECT_FALSE(skins.UpdateProgress(2));
    EXPECT_EQ(skins.nextRewardProgress, 0);
    skins.ClaimSkin(true);  // an answer with nothing on offer changes no skin
    EXPECT_EQ(skins.chosenGunSkin, 3);
    EXPECT_EQ(skins.GetGunNextSkin(), nullptr);
}

TEST_F(Skins, ADamagedNegativeRewardIndexHasNoNextSkin) {
    skins.nextReward = -3;
    EXPECT_EQ(skins.GetGunNextSkin(), nullptr);
    // Twenty points would pass the threshold twice over, so the false result comes from the
    // missing skin and not from too few points.
    EXPECT_FALSE(skins.UpdateProgress(20));
    skins.ClaimSkin(true);
    // The accepted answer must not have claimed anything: the default gun is still the only one
    // owned.
    for (const Skin& s : skins.gunSkins) EXPECT_EQ(s.claimed, s.index == 0);
}

// -- the skin menu's choice --------------------------------------------------------------------

TEST_F(Skins, TheMenuBuysAnySkinButChoosesOnlyOwnedOnes) {
    skins.gunSkins[2].unlocked = true;  // unlocked, not owned
    // The second argument says whether the skin was just bought. Without a purchase an unlocked
    // skin that is not owned is refused and the choice stays as it was.
    skins.MenuChooseSkin(2, false);
    EXPECT_EQ(skins.chosenGunSkin, 0);

    skins.MenuChooseSkin(3, true);  // bought outright
    EXPECT_TRUE(skins.gunSkins[3].claimed);
    EXPECT_TRUE(skins.gunSkins[3].unlocked);
    EXPECT_EQ(gun_in_use(), 3);

    skins.MenuChooseSkin(0, false);
    EXPECT_EQ(skins.chosenGunSkin, 0);

    // Numbers outside the list are ignored even when marked as bought, so the choice made just
    // before is kept.
    skins.MenuChooseSkin(4, true);
    skins.MenuChooseSkin(-1, true);
    EXPECT_EQ(skins.chosenGunSkin, 0);
}

// -- the save file's arrays --------------------------------------------------------------------

TEST_F(Skins, EachSavedArrayIsOneFlagPerSkinOfItsCollection) {
    skins.gunSkins[2].unlocked = true;
    skins.gunSkins[3].unlocked = skins.gunSkins[3].claimed = true;
    skins.alienSkins[1].unlocked = true;
    // The first argument picks aliens or guns and the second picks the unlocked or the claimed
    // flags. Gun 2 is unlocked but not claimed, so its flag is true here and false in the next
    // line.
    EXPECT_EQ(skins.SaveUnlocks(false, true), (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(skins.SaveUnlocks(false, false), (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(skins.SaveUnlocks(true, true), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(skins.SaveUnlocks(true, false), (std::vector<bool>{true, false, false}));
}

TEST_F(Skins, ASavedStateReadsBackIntoAFreshlyAuthoredManager) {
    // Prepares a state in which every saved number is off its default: gun 1 is earned at 10
    // points and claimed, leaving 0, and the 4 points after that count towards gun 2 without
    // unlocking it.
    skins.nextRewardProgress = 8;
    skins.UpdateProgress(2);
    skins.ClaimSkin(true);
    skins.UpdateProgress(4);
    skins.gunSkins[3].unlocked = true;
    skins.alienSkins[2].unlocked = true;
    skins.chosenAlienSkin = 2;

    SkinManager& loaded = authored("Loaded");
    // The four arrays go in as alien unlocked, alien claimed, gun unlocked, gun claimed, followed
    // by the chosen alien before the chosen gun. The arrays share one type, so the compiler would
    // not notice two of them swapped.
    loaded.LoadRewardsFromSave(skins.SaveUnlocks(true, true), skins.SaveUnlocks(true, false),
                               skins.SaveUnlocks(false, true), skins.SaveUnlocks(false, false),
                               skins.chosenAlienSkin, skins.chosenGunSkin, skins.nextReward, skins.nextRewardProgress);
    for (bool alien : {true, false})
        for (bool unlock : {true, false})
            EXPECT_EQ(loaded.SaveUnlocks(alien, unlock), skins.SaveUnlocks(alien, unlock)) << alien << unlock;
    EXPECT_EQ(loaded.chosenAlienSkin, 2);
    EXPECT_EQ(loaded.chosenGunSkin, 1);
    EXPECT_EQ(loaded.nextReward, 2);
    EXPECT_EQ(loaded.nextRewardProgress, 4);
    // Compares addresses, so the answer must be the loaded manager's own skin and not the matching
    // one in the manager that was saved.
    EXPECT_EQ(loaded.GetCurrentGunSkin(), &loaded.gunSkins[1]);
    EXPECT_EQ(loaded.GetCurrentAlienSkin(), &loaded.alienSkins[2]);
}

TEST_F(Skins, ShortSavesKeepTheAuthoredFlagsAndLongOnesLoseTheSurplus) {
    skins.gunSkins[3].unlocked = true;  // authored, newer than the save
    // A save from a build with two gun skins, and one from a build with six alien skins.
    skins.LoadRewardsFromSave({true, true, true, true, true, true}, {true, false, true, false, true, true},
                              {true, true}, {false, true}, 1, 1, 2, 3);
    // Guns 0 and 1 take their flags from the two-entry save. Guns 2 and 3 lie beyond it and keep
    // what was authored, which is why gun 3 stays unlocked.
    EXPECT_EQ(skins.SaveUnlocks(false, true), (std::vector<bool>{true, true, false, true}));
    // The save can also clear a flag: gun 0 was authored as claimed, but the stored false wins.
    EXPECT_EQ(skins.SaveUnlocks(false, false), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(skins.SaveUnlocks(true, true), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(skins.SaveUnlocks(true, false), (std::vector<bool>{true, false, true}));
    // The surplus entries of the six-long arrays are dropped and do not create new skins.
    EXPECT_EQ(skins.alienSkins.size(), 3u);
}

TEST_F(Skins, MissingSavedArraysLeaveEverySkinAsAuthoredButTakeTheNumbers) {
    skins.gunSkins[2].unlocked = true;
    // The flags are copied before loading, so the comparison is with the authored state and not
    // with values written out by hand.
    const auto guns = skins.SaveUnlocks(false, true);
    const auto aliens = skins.SaveUnlocks(true, true);
    skins.LoadRewardsFromSave({}, {}, {}, {}, 2, 2, 3, 6);
    EXPECT_EQ(skins.SaveUnlocks(false, true), guns);
    EXPECT_EQ(skins.SaveUnlocks(true, true), aliens);
    // The chosen numbers are taken over unchecked. Whether such a skin may be used is decided on
    // each read, so gun 2 is in use while alien 2 gives way to the default.
    EXPECT_EQ(skins.chosenGunSkin, 2);
    EXPECT_EQ(gun_in_use(), 2);
    EXPECT_EQ(skins.GetCurrentAlienSkin()->index, 0) << "alien skin 2 was never unlocked";
    EXPECT_EQ(skins.nextReward, 3);
    EXPECT_EQ(skins.nextRewardProgress, 6);
}

// -- stored level and damage -------------------------------------------------------------------

TEST_F(Skins, LevelAndDamageDefaultFromTheSkinsIndex) {
    // With nothing stored, the level is 1 and the damage grows by 5 per index: 10, 15, 20 and 25
    // for the four guns. Renumbering the skins therefore changes their default damage.
    for (const Skin& s : skins.gunSkins) {
        EXPECT_EQ(s.lv(), 1) << s.name;
        EXPECT_EQ(s.damage(), s.index * 5 + 10) << s.name;
    }
    EXPECT_EQ(skins.gunSkins[2].damage(), 20);
    EXPECT_FALSE(engine::prefs().has_key("gun2lv"));  // reading stores nothing
}

TEST_F(Skins, LevelAndDamageAreStoredUnderTheNameWithNoSeparator) {
    Skin& s = skins.gunSkins[2];
    // A name outside ASCII shows that the key is simply the name followed by lv or damage.
    // Renaming a gun therefore loses its stored level and damage.
    s.name = "雷霆";
    s.set_lv(4);
    s.set_damage(35);
    // The fallback of -1 differs from the stored numbers, so a value kept under some other key
    // would show up as a failure.
    EXPECT_EQ(engine::prefs().get_int("雷霆lv", -1), 4);
    EXPECT_EQ(engine::prefs().get_int("雷霆damage", -1), 35);
    EXPECT_EQ(s.lv(), 4);
    EXPECT_EQ(s.damage(), 35);

    // A value stored by an earlier run is what the skin reads, and another name is another skin.
    engine::prefs().set_int("gun1lv", 9);
    EXPECT_EQ(skins.gunSkins[1].lv(), 9);
    EXPECT_EQ(skins.gunSkins[3].lv(), 1);
    // Only the level of gun 1 was stored, so its damage still comes from the index: 1 * 5 + 10 =
    // 15.
    EXPECT_EQ(skins.gunSkins[1].damage(), 15);
}

TEST_F(Skins, TheContentCheckNamesGunSkinsThatWouldShareTheirStoredKeys) {
    // Guns 0 and 1 share a name and gun 2 has none. The aliens repeat a name as well, to show that
    // the check leaves them alone.
    std::ofstream(dir / "skins.json") << R"({"objects": [{"name": "Skins", "components": [{"type": "SkinManager",
        "gunSkins": [{"name": "光枪"}, {"name": "光枪"}, {"index": 2}],
        "alienSkins": [{"name": "怪"}, {"name": "怪"}]}]}]})";
    engine::ContentProblems problems;
    world().extension<engine::SceneManager>().load_file(dir / "skins.json", engine::LoadMode::Additive, &problems);
    // All reports are joined into one text, so that a single search can prove that a field is
    // mentioned or that it is not.
    std::string all;
    for (const auto& p : problems.all()) all += p.text() + "\n";
    EXPECT_NE(all.find("gunSkins[1].name"), std::string::npos) << all;
    EXPECT_NE(all.find("gunSkins[2].name"), std::string::npos) << all;
    // Only the later holder of a repeated name is reported; the first one is accepted.
    EXPECT_EQ(all.find("gunSkins[0]"), std::string::npos) << all;
    EXPECT_EQ(all.find("alienSkins"), std::string::npos) << "alien skins have no stored keys\n" << all;
}

TEST_F(Skins, TheContentCheckNamesAGunPriceThatIsNotAWholeNumberOfCoins) {
    // Gun b has a fraction and gun d is below zero, and both must be reported. Gun c leaves the
    // price out, which is allowed.
    std::ofstream(dir / "skins.json") << R"({"objects": [{"name": "Skins", "components": [{"type": "SkinManager",
        "gunSkins": [{"name": "a", "price": "500"}, {"name": "b", "price": "12.5"}, {"name": "c"}, {"name": "d", "price": "-1"}]}]}]})";
    engine::ContentProblems problems;
    world().extension<engine::SceneManager>().load_file(dir / "skins.json", engine::LoadMode::Additive, &problems);
    std::string all;
    for (const auto& p : problems.all()) all += p.text() + "\n";
    EXPECT_NE(all.find("gunSkins[1].price"), std::string::npos) << all;
    EXPECT_NE(all.find("gunSkins[3].price"), std::string::npos) << all;
    EXPECT_EQ(all.find("gunSkins[0]"), std::string::npos) << all;
    EXPECT_EQ(all.find("gunSkins[2]"), std::string::npos) << "no price is no offer, not an error\n" << all;
}

}  // namespace
}  // namespace zelk::test
