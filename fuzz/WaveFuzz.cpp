// WAV sound files.
#include <string>

#include "fuzz/FuzzSupport.h"

// put empties the folder first, so no s.json recipe lies beside this file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelk::fuzz::put("sounds/s.wav", data, size);
    std::string error;
    engine::Assets::load("AudioClip", "s", &error);
    return 0;
}
