/*
 * Gathers progress from the live level manager, game controller and skin manager into one SaveFile
 * record for writing, and pushes a decoded record back into the same three objects on load.
 * Capture and Apply mirror each other, so a value added to one needs its counterpart in the other.
 * LoadSettings goes through read, decode and Apply; SaveSettings goes through Capture, encode and
 * an atomic write. The two directions share one flag: a load that finds a file it cannot read
 * makes later saves refuse to write, so loading belongs before the first save.
 */
#include "game/SaveManager.h"

#include "campaign/SkinManager.h"
#include "engine/core/World.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/SafeFile.h"
#include "game/GameControl.h"
#include "game/LevelManager.h"
#include "publisher/DNKavoManager.h"

namespace zelk {

using namespace engine;

void SaveManager::reflect(Fields<SaveManager>&) {}
ZELK_REGISTER(SaveManager)

namespace {

// The controller's own reference wins; the search through the world is the fallback when that
// reference is empty. Null when there is no controller or nothing is found, so callers test the
// result.
SkinManager* skin_manager() {
    GameControl* game = GameControl::inst.get();
    if (!game) return nullptr;
    if (game->skinManager) return game->skinManager.get();
    return game->world().find_first<SkinManager>(true);
}

LevelManager* level_manager() {
    GameControl* game = GameControl::inst.get();
    if (!game) return nullptr;
    if (game->levelManager) return game->levelManager.get();
    return game->object().get_component<LevelManager>();
}

// Set when the file exists but could not be read (not bad content): writing would replace progress
// that may well be intact, so this session saves nothing.
bool write_blocked = false;

}  // namespace

std::filesystem::path SaveManager::SavePath() { return App::data_directory() / "Zelk.sav"; }

// Fields of an absent manager keep the record's defaults, zeros and empty arrays, so the record
// can be encoded whichever pieces exist.
SaveFile SaveManager::Capture() {
    SaveFile save;
    save.versionOnSave = std::string(App::version());
    if (LevelManager* levels = level_manager()) {
        save.lastFunnelNo = levels->ChosenFunnel();
        // The pair holds the number of levels loaded in x and the highest level in y. Apply builds
        // it in that same order: 12 loads with highest level 7 travel as {12, 7}.
        save.highestLevel = levels->LevelSaveInfo().y;
        save.totalLevelsLoaded = levels->LevelSaveInfo().x;
    }
    if (GameControl* game = GameControl::inst.get()) {
        save.totalScore = game->totalScore;
        save.totalRescued = game->totalRescued;
        save.alreadyRated = game->alreadyRated;
    }
    if (SkinManager* skins = skin_manager()) {
        // The first argument picks alien skins (true) or gun skins (false), the second picks
        // unlocked flags (true) or claimed flags (false). Swapping them would compile and silently
        // mix up the four arrays.
        save.alienSkinsUnlocked = skins->SaveUnlocks(true, true);
        save.alienSkinsClaimed = skins->SaveUnlocks(true, false);
        save.chosenAlienSkin = skins->chosenAlienSkin;
        save.gunSkinsUnlocked = skins->SaveUnlocks(false, true);
        save.gunSkinsClaimed = skins->SaveUnlocks(false, false);
        save.chosenGunSkin = skins->chosenGunSkin;
        save.nextReward = skins->nextReward;
        save.progressToNextReward = skins->nextRewardProgress;
    }
    return save;
}

void SaveManager::Apply(const SaveFile& save) {
    if (LevelManager* levels = level_manager()) {
        levels->LevelSaveInfo({save.totalLevelsLoaded, save.highestLevel});
        levels->ChosenFunnel(save.lastFunnelNo);
        Log::error("Application11.lastFunnelNo ::", save.lastFunnelNo);
    }
    if (GameControl* game = GameControl::inst.get()) {
        game->totalRescued = save.totalRescued;
        game->totalScore = save.totalScore;
    }
    // Working copies, because the record is const and the channel rule below may override the
    // flags before the skin manager gets them.
    std::vector<bool> gunUnlocks = save.gunSkinsUnlocked;
    std::vector<bool> gunClaims = save.gunSkinsClaimed;
    if (DNKavoManager::GetChannel()) {  // the channels where every gun skin is free
        // The length is kept and just the values change: {true, false, false} becomes three trues,
        // and an empty array stays empty.
        gunUnlocks.assign(gunUnlocks.size(), true);
        gunClaims.assign(gunClaims.size(), true);
    }
    if (SkinManager* skins = skin_manager())
        skins->LoadRewardsFromSave(save.alienSkinsUnlocked, save.alienSkinsClaimed, gunUnlocks, gunClaims,
                                   save.chosenAlienSkin, save.chosenGunSkin, save.nextReward,
                                   save.progressToNextReward);
    if (GameControl* game = GameControl::inst.get()) game->alreadyRated = save.alreadyRated;
}

bool SaveManager::SaveSettings() {
    if (write_blocked) {
        Log::warning("not saving: the save file could not be read at launch and is left as it is");
        return false;
    }
    std::string error;
    if (!write_file_atomically(SavePath(), encode_save(Capture()), &error)) {
        Log::warning("the game could not be saved: ", error);
        return false;
    }
    return true;
}

void SaveManager::LoadSettings() {
    // Each load decides afresh, so a block left by an earlier failed read does not outlast a later
    // good one.
    write_blocked = false;
    const std::filesystem::path path = SavePath();
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    Log::error("Application11::", exists ? "True" : "False");
    Log::error("Application11.persistentDataPath ::", App::data_directory().string(), "/Zelk.sav");
    if (!exists) return;

    std::string error;
    bool missing = false;
    // The file can vanish between the existence check and this read. That case comes back as
    // missing and leaves saving allowed, since there is no old progress to protect.
    std::optional<std::string> bytes = read_file(path, &error, &missing);
    if (!bytes) {
        // Not bad content: leave the file alone, it may read next time.
        if (!missing) {
            Log::warning("the save file could not be read, playing without it and leaving it untouched: ", error);
            write_blocked = true;
        }
        return;
    }
    // Unlike a failed read, bad content does not set write_blocked, so the session can still save.
    // Decoding finishes before Apply is called, so a damaged file does not leave the game with
    // half of its values replaced.
    std::optional<SaveFile> save = decode_save(*bytes, &error);
    if (!save) {
        std::string aside_error;
        std::filesystem::path aside = keep_aside(path, &aside_error);
        if (aside.empty())
            Log::warning("the save file ", path.string(), " is damaged (", error, ") and could not be kept aside: ",
                         aside_error, "; playing without it");
        else
            Log::warning("the save file ", path.string(), " is damaged (", error, "); kept as ", aside.string(),
                         ", playing without it");
        return;
    }
    Apply(*save);
}

}  // namespace zelk
