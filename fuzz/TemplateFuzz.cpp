// Template files: an object tree with its components.
#include <string>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelk::fuzz::put("templates/t.json", data, size);
    std::string error;
    engine::Assets::load("Template", "t", &error);
    return 0;
}
