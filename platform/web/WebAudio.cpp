/*
 * Feeds the mixer's samples to the page's audio object through small JavaScript functions. open()
 * starts that object and keeps the channel count that submit() needs to size each block, and
 * wants_samples() holds only while the output is open and the page reports its audio as running.
 */
#include "platform/web/WebAudio.h"

#include <emscripten/emscripten.h>

#include "engine/services/Log.h"

namespace zelk::web {

namespace {

// The page keeps one context (zelkAudio in index.html); these only feed it.
EM_JS(int, audio_open, (int rate, int channels), {
    const a = Module.zelkAudio;
    if (!a || !a.start(rate, channels)) return 0;
    return 1;
});
EM_JS(void, audio_close, (), { if (Module.zelkAudio) Module.zelkAudio.stop(); });
EM_JS(int, audio_running, (), { return Module.zelkAudio && Module.zelkAudio.running() ? 1 : 0; });
// HEAPF32 is indexed in floats, so the byte address is divided by 4: address 4096 with 512 stereo
// frames gives elements 1024 to 2048. The subarray is a view of the program's memory, not a copy.
EM_JS(void, audio_submit, (const float* samples, int frames, int channels), {
    Module.zelkAudio.play(HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * channels), frames, channels);
});

}  // namespace

bool WebAudioOutput::open(int sample_rate, int channels, std::string& error) {
    // Reopening starts over, and since this clears open_, a failure below leaves the output
    // closed.
    close();
    if (sample_rate <= 0 || channels <= 0) {
        error = "bad format: " + std::to_string(sample_rate) + " Hz, " + std::to_string(channels) + " channel(s)";
        return false;
    }
    if (!audio_open(sample_rate, channels)) {
        error = "this browser has no Web Audio";
        return false;
    }
    channels_ = channels;
    open_ = true;
    engine::Log::info("sound: Web Audio, ", sample_rate, " Hz, ", channels, " channel(s); starts on the first touch");
    return true;
}

void WebAudioOutput::close() {
    if (open_) audio_close();
    open_ = false;
}

bool WebAudioOutput::wants_samples() const { return open_ && audio_running(); }

void WebAudioOutput::submit(const float* samples, size_t frames) {
    if (!open_ || !samples || frames == 0) return;
    audio_submit(samples, static_cast<int>(frames), channels_);
}

}  // namespace zelk::web
