// Model files: parts of primitives and other models.
#include <string>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelk::fuzz::put("meshes/m.json", data, size);
    std::string error;
    engine::Assets::load("Mesh", "m", &error);
    return 0;
}
