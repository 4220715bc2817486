// Input scripts (--script).
#include "engine/input/Script.h"
#include "fuzz/FuzzSupport.h"

// The parser gets a view of the raw bytes, without a terminator.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::parse_input_script(zelk::fuzz::text(data, size));
    return 0;
}
