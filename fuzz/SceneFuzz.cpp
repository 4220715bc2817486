// Scene files, built in a dormant world as the content check does.
#include "engine/content/SceneManager.h"
#include "engine/core/World.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = zelk::fuzz::put("scenes/s.json", data, size);
    engine::World world;
    world.set_dormant(true);
    engine::ContentProblems problems;
    world.extension<engine::SceneManager>().load_file(file, engine::LoadMode::Additive, &problems);
    return 0;
}
