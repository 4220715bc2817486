#pragma once
// The player's progress in one file, "Zelk.sav" in the data directory: level progress and funnel,
// totals, skin flags and choices, reward progress, the rating flag. Coins live in the preferences.
#include <filesystem>

#include "engine/reflect/Reflect.h"
#include "game/SaveFile.h"

namespace zelk {

class SaveManager : public engine::Behaviour {
public:
    ZELK_COMPONENT(SaveManager)

    static std::filesystem::path SavePath();

    // The current state as a record, and the record applied to the current state. Both act on the
    // game controller's instance and its level and skin managers; missing pieces are skipped.
    static SaveFile Capture();
    static void Apply(const SaveFile& save);

    // Replaces the file with the current state (a safe write: a cut-short save keeps the old file).
    static bool SaveSettings();
    // Reads the file into the current state. No file: nothing changes. A file that cannot be read
    // as a save is kept aside under a new name with a warning, and the game goes on without it.
    static void LoadSettings();
};

}  // namespace zelk
