#pragma once
// The scene sequencer. Until the level funnels exist it holds only what the game controller and
// the level runtime already ask of it: the level number and whether the level scene is loaded.
#include <string>

#include "engine/assets/Asset.h"
#include "engine/content/Template.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class World;
}

namespace zelk {

// Loads the active scene's file again, in place of every scene (a level played again).
void replay_active_scene(engine::World& world);

class LevelManager : public engine::Behaviour {
public:
    ZELK_COMPONENT(LevelManager)

    // The sequencer of the game controller; false without one.
    static bool SceneLoaded();
    // Position of the current level in its funnel, 0-based. A level scene played on its own counts
    // as `standaloneLevelNo` (0 unless the player asks for another).
    static int CurrentLevelNo();
    static int standaloneLevelNo;

    int currentLevelNo = 0;   // until progress and funnels exist, set by tests and the scene
    bool sceneLoaded = false;
    int totalLevelsCompleted = 0;
    int highestLevelCompleted = 0;
    int chosenFunnel = 0;
    bool loadedFromSave = false;
    int funnelCount = 1;       // until the funnels exist: one funnel
    int funnelLevelCount = 0;  // levels of the chosen funnel; 0 while unknown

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
    std::string abIndicatorString;  // the A/B indicator text the funnels set

    std::string CurrentSceneName() const;
    engine::AssetRef<engine::Template> CampaignMap() const { return {}; }  // the funnels' maps will fill it in
    void GetGAConfigs() {}                                                // the funnels will fill it in
    void ReloadScene(bool isSpecial, bool isBack);
};

}  // namespace zelk
