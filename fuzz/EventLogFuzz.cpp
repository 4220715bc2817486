// The event log: an events.jsonl a previous run left (perhaps cut short), appended to with call
// arguments taken from the input too.
#include <string>

#include "engine/external/EventLog.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t half = size / 2;
    const auto file = zelk::fuzz::put("data/events.jsonl", data, half);
    engine::EventLog log;
    log.set_file(file);
    log.record("fuzz", "call", zelk::fuzz::text(data + half, size - half));
    log.record("fuzz", "again");
    return 0;
}
