// The build list, build.json.
#include "engine/content/SceneManager.h"
#include "engine/core/World.h"
#include "fuzz/FuzzSupport.h"

// Each input gets an emptied folder and a new world. The collected problems are ignored, because
// refusing a bad list is a normal outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelk::fuzz::put("build.json", data, size);
    engine::World world;
    world.set_dormant(true);
    engine::ContentProblems problems;
    world.extension<engine::SceneManager>().load_build_list(&problems);
    return 0;
}
