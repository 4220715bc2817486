// Animation clip files, baked into their tables as they load.
#include <string>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelk::fuzz::put("animations/c.json", data, size);
    std::string error;
    engine::Assets::load("AnimationClip", "c", &error);
    return 0;
}
