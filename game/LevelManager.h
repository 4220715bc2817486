#pragma once
// The scene sequencer: which level scene comes next, in the order of the chosen level funnel. Level
// scenes are added to the main scene and removed again; progress counts completed levels and keeps
// growing, the current level being that count wrapped to the funnel's length.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/content/SceneManager.h"
#include "engine/content/Template.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class World;
}

namespace zelk {

// One order of levels. Level scene k has build index k + 1.
struct LevelFunnel {
    ZELK_RECORD(LevelFunnel)
    std::string configValue;
    std::vector<int> sceneNumbers;
    engine::AssetRef<engine::Template> mapGO;

    int levelCount() const { return static_cast<int>(sceneNumbers.size()); }
    // Build index of a level; one outside the funnel is reported and the second entry is used.
    int GetSceneNo(int levelNo) const;
    std::string to_string() const;
};

// Whether a scene file holds a level runtime (a level scene rather than a test scene of its own).
bool scene_file_holds_level(const std::filesystem::path& file);
// Plays one level file on its own: the main scene (build index 1) is loaded and its sequencer
// plays that file in place of the funnel's levels. False when the build list has no main scene.
bool play_level_alone(engine::World& world, const std::filesystem::path& file);

class LevelManager : public engine::Behaviour {
public:
    ZELK_COMPONENT(LevelManager)

    // The sequencer of the game controller; false without one.
    static bool SceneLoaded();
    // Position of the current level in its funnel, 0-based. A level scene played on its own counts
    // as `standaloneLevelNo` (0 unless the player asks for another).
    static int CurrentLevelNo();
    static int standaloneLevelNo;
    // A level file played on its own with the main scene: every load plays it again, progress stays.
    static std::string standaloneScene;

    bool showABIndicator = false;
    bool receivedFromGA = false;
    bool loadedFromSave = false;
    std::string abIndicatorString;
    int currentLevelNo = 0;
    int totalLevelsCompleted = 0;
    int highestLevelCompleted = 0;
    int chosenFunnel = 0;
    std::vector<LevelFunnel> levelFunnels;
    bool sceneLoaded = false;
    bool loadingMessageShown = false;

    // Progress as the save file holds it: x levels completed over the game, y that count capped at
    // the funnel's length. Writing follows the loading rule (a y short of the funnel caps x at y).
    struct SaveInfo {
        int x = 0;
        int y = 0;
    };
    SaveInfo LevelSaveInfo() const { return {totalLevelsCompleted, highestLevelCompleted}; }
    void LevelSaveInfo(SaveInfo info);
    int ChosenFunnel() const { return chosenFunnel; }
    void ChosenFunnel(int funnel);

    std::string CurrentSceneName() const;
    engine::AssetRef<engine::Template> CampaignMap() const;
    void GetGAConfigs();
    void BuildABString();

    void LoadNextScene(int levelCount);
    void ReloadScene(bool isSpecial, bool isBack);
    void LoadIndexScene(int levelIndex);
    void LoadLastScene();
    engine::Routine LoadNextSceneCR(int levelCount);
    engine::Routine ReloadSceneCR(bool isSpecial, bool isBack);
    engine::Routine LoadSceneCR(int levelIndex);

protected:
    void start() override;

private:
    engine::Routine Start();
    const LevelFunnel* funnel() const;
    void UpdateCurrentLevelNo();
    int SceneNo(int levelNo) const;  // with the range check
    engine::Scene LevelScene(int buildIndex) const;
    void MakeMainSceneActive();
    std::shared_ptr<engine::SceneLoad> LoadLevelScene(int buildIndex);
    // Waits for a scene operation, showing the loading message once it has taken half a second.
    engine::Routine Await(std::shared_ptr<engine::SceneLoad> op);
    void StartLoadingCountdown();
    void Activate(const std::shared_ptr<engine::SceneLoad>& load);

    engine::Scene levelScene;  // the level scene in play, or being loaded
    float loadingCountdown = 0.5f;
};

}  // namespace zelk
