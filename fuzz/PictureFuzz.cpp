// Picture files (PNG).
#include <string>

#include "fuzz/FuzzSupport.h"

// put empties the asset cache first, so "p" is decoded anew each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelk::fuzz::put("pictures/p.png", data, size);
    std::string error;
    engine::Assets::load("Picture", "p", &error);
    return 0;
}
