// The save file in the game: what is captured and applied, and a damaged or unreadable file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "campaign/SkinManager.h"
#include "engine/services/SafeFile.h"
#include "game/LevelManager.h"
#include "game/SaveManager.h"
#include "tests/game/GameFixture.h"

namespace zelk::test {
namespace {

// Puts the level manager, the skin manager and the game control on one object, which is the state
// that SaveManager's static functions capture and apply. The tests change these components
// directly and look at the result through Capture() or the file on disk.
class Saving : public GameFixture {
protected:
    Saving() {
        engine::SceneObject& main = world().create("Main");
        levels = &main.add_component<LevelManager>();
        skins = &main.add_component<SkinManager>();
        // Three guns, of which only gun 0 starts unlocked and claimed. The single alien skin is a
        // copy of gun 0, so it has the same name and flags.
        for (int i = 0; i < 3; ++i) {
            Skin s;
            s.index = i;
            s.name = "gun" + std::to_string(i);
            s.unlocked = s.claimed = i == 0;
            skins->gunSkins.push_back(s);
        }
        skins->alienSkins.push_back(skins->gunSkins[0]);
        game = &main.add_component<GameControl>();
    }
    std::filesystem::path save_path() const { return dir.path() / "Zelk.sav"; }
    // A failed assertion here leaves only this helper; the calling test is marked as failed but
    // runs on.
    void write(const std::string& bytes) { ASSERT_TRUE(engine::write_file_atomically(save_path(), bytes)); }

    LevelManager* levels = nullptr;
    SkinManager* skins = nullptr;
    GameControl* game = nullptr;
};

TEST_F(Saving, TheStateSurvivesASaveAndALoad) {
    levels->totalLevelsCompleted = 9;
    levels->highestLevelCompleted = 9;
    game->totalScore = 180;
    game->totalRescued = 4;
    game->alreadyRated = true;
    skins->gunSkins[2].unlocked = true;
    skins->chosenGunSkin = 2;
    skins->nextReward = 3;
    skins->nextRewardProgress = 6;
    ASSERT_TRUE(SaveManager::SaveSettings());
    // Taken before the state is wiped, as the reference for the comparison after loading.
    const SaveFile saved = SaveManager::Capture();
    // Gun 0 from the fixture and gun 2 from above; the position in the array is the gun's index.
    EXPECT_EQ(saved.gunSkinsUnlocked, (std::vector<bool>{true, false, true}));

    // Everything set above is put back to zero or false, so a load that did nothing could not
    // pass.
    levels->totalLevelsCompleted = levels->highestLevelCompleted = 0;
    game->totalScore = game->totalRescued = 0;
    game->alreadyRated = false;
    skins->gunSkins[2].unlocked = false;
    skins->chosenGunSkin = skins->nextReward = skins->nextRewardProgress = 0;
    SaveManager::LoadSettings();
    EXPECT_EQ(SaveManager::Capture(), saved);
    // The load logs this text at Error level in normal use too: it ends in True when a save file
    // exists and in False when there is none.
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Application11::True"));
}

TEST_F(Saving, NoFileChangesNothing) {
    skins->nextReward = 2;
    SaveManager::LoadSettings();
    EXPECT_EQ(skins->nextReward, 2);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Application11::False"));
    EXPECT_FALSE(log.contains(engine::LogLevel::Warning, ""));
}

// A file that can be read but not decoded is renamed, not deleted, and the state in memory stays
// as it was. That frees the path for the next save.
TEST_F(Saving, ADamagedFileIsKeptAsideAndTheGameGoesOn) {
    write("not a save");
    skins->nextReward = 2;
    SaveManager::LoadSettings();
    EXPECT_EQ(skins->nextReward, 2);
    EXPECT_FALSE(std::filesystem::exists(save_path()));
    // The name goes on after "damaged-", so the test searches by prefix and counts the matches;
    // exactly one copy must be left.
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("Zelk.sav.damaged-", 0) == 0) {
            ++kept;
            EXPECT_EQ(*engine::read_file(e.path()), "not a save");
        }
    EXPECT_EQ(kept, 1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "is damaged"));
    EXPECT_TRUE(SaveManager::SaveSettings());  // a fresh file from here on
}

TEST_F(Saving, AFileThatCannotBeReadIsNeitherMovedNorOverwritten) {
    // A directory under the save file's name exists but cannot be read as a file, which gives a
    // read error without touching permissions.
    std::filesystem::create_directories(save_path());  // exists, reads fail
    SaveManager::LoadSettings();
    EXPECT_TRUE(std::filesystem::is_directory(save_path()));
    // Saving stays blocked after the failed read, because the unread file might hold good
    // progress.
    EXPECT_FALSE(SaveManager::SaveSettings());
    EXPECT_TRUE(std::filesystem::is_directory(save_path()));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "left as it is"));
    // This succeeds because the directory is empty, which also shows that nothing was written into
    // it.
    std::filesystem::remove(save_path());
    write(encode_save(SaveFile{}));
    SaveManager::LoadSettings();  // a good read lifts the block
    EXPECT_TRUE(SaveManager::SaveSettings());
}

TEST_F(Saving, FlagsForMoreSkinsThanTheGameHasAreIgnoredAndMissingOnesKeepTheirState) {
    // Starts from the current state so that the two gun arrays are the only difference in the
    // file.
    SaveFile s = SaveManager::Capture();
    s.gunSkinsUnlocked = {true, true, true, true, true};
    s.gunSkinsClaimed = {true};
    write(encode_save(s));
    // Set after the capture and so absent from the file. The stored claimed array has one entry,
    // so loading must leave guns 1 and 2 alone, while the five unlocked flags are applied to the
    // three guns that exist.
    skins->gunSkins[2].claimed = true;
    SaveManager::LoadSettings();
    EXPECT_TRUE(skins->gunSkins[2].unlocked);
    EXPECT_TRUE(skins->gunSkins[2].claimed);  // beyond the stored array: kept
    EXPECT_FALSE(skins->gunSkins[1].claimed);
}

}  // namespace
}  // namespace zelk::test
