// The remote configuration file (--remote-config).
#include <string>

#include "engine/external/OfflineAnalytics.h"
#include "fuzz/FuzzSupport.h"

// The reader takes a path, so the bytes go through a file; an error is an acceptable result and is
// ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = zelk::fuzz::put("remote.json", data, size);
    std::string error;
    engine::OfflineAnalytics::read_remote_config(file, error);
    return 0;
}
