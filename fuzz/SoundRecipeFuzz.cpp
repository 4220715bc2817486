// Sound recipes, synthesised as they load.
#include <string>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelk::fuzz::put("sounds/s.json", data, size);
    std::string error;
    engine::Assets::load("AudioClip", "s", &error);
    return 0;
}
