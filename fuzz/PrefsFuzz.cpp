// The preferences file, read as the game starts, then written back once changed.
#include "engine/services/Prefs.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = zelk::fuzz::put("data/prefs.json", data, size);
    engine::Prefs prefs(file);
    prefs.set_int("coins", prefs.get_int("coins") + 20);
    prefs.flush();
    return 0;
}
