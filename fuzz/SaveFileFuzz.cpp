// The save file reader on arbitrary bytes; whatever it accepts must write back and read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/SaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto save = zelk::decode_save(bytes);
    if (save) {
        auto again = zelk::decode_save(zelk::encode_save(*save));
        if (!again || !(*again == *save)) std::abort();
    }
    return 0;
}
