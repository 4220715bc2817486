#pragma once
// A player made of code: it plays the levels of the game through the same pointer input a finger
// gives (press, drag, release, taps on widgets and on what the camera shows). It reads the game's
// state to know what to do (which characters are aliens, where they stand, which panel is up) but
// acts only through screen points.
//
//   Autoplayer& bot = Autoplayer::install(world, settings);
//   while (!bot.finished()) world.step();
//
// Each level played gives one line (number, scene, result, game seconds, frames, coins); a level
// is lost when its failure panel shows, and stuck when no outcome comes within `stuck_seconds`.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Vec.h"

namespace zelk {

struct AutoplaySettings {
    bool accept_offers = false;     // videos, skin offers, special levels, rating: accept or decline
    std::optional<int> levels;      // levels to play; unset: one pass over the chosen funnel
    double stuck_seconds = 240;     // game time without an outcome that counts a level as stuck
    // Called with each level's line as it is decided; unset: printed on stdout.
    std::function<void(const std::string& line)> report;
    bool quit_when_done = true;     // App::quit() once the last level is decided
};

struct AutoplayLevel {
    enum class Result { Won, Lost, Stuck };
    int number = -1;        // the level number (0 is the first), -1 when no level came up
    std::string scene;      // the level's scene file, relative to the content folder
    Result result = Result::Stuck;
    double seconds = 0;     // game time from the level's arrival to its outcome
    uint64_t frames = 0;
    int coins = 0;          // the level's coins (before any multiplier)

    std::string text() const;
};

const char* to_string(AutoplayLevel::Result result);

class Autoplayer final : public engine::InputSource {
public:
    Autoplayer(engine::World& world, AutoplaySettings settings);
    ~Autoplayer() override;
    // Makes a new autoplayer the world's input source and returns it (the world owns it).
    static Autoplayer& install(engine::World& world, AutoplaySettings settings);

    void poll(std::vector<engine::InputEvent>& events) override;

    bool finished() const { return finished_; }
    const std::vector<AutoplayLevel>& levels() const { return results_; }
    // Every level decided was won (and at least one was).
    bool all_won() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::vector<AutoplayLevel> results_;
    bool finished_ = false;
};

}  // namespace zelk
