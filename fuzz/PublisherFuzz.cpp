// The publisher SDK's result messages and the publisher simulator's settings file: neither may
// crash, hang or read out of bounds, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/external/PublisherSimulator.h"
#include "publisher/Kavo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        std::string error;
        if (auto settings = engine::parse_publisher_settings(text, error)) {
            const auto& p = settings->position("game_in");
            (void)p;
            (void)settings->kind_of("banner");
        }
    } else {
        std::string error;
        if (auto param = zelk::Kavo::ADParam::Parse(text, &error)) (void)param->result();
    }
    return 0;
}
