#pragma once
// What the game needs of the page around it (index.html): the canvas and its WebGL 2 context, the
// stored folder, and the page's own marks for a test or a benchmark to read.
#include <string>

namespace zelk::web {

// The canvas's drawing buffer follows its CSS size times the device pixel ratio.
struct CanvasSize {
    int width = 0, height = 0;
};
CanvasSize fit_canvas();

// A WebGL 2 context on the canvas, made current. False with `error` when the browser has none.
bool open_webgl(std::string* error);

// Copies the stored folder (/data, IndexedDB behind it) out to the browser's storage. Calls that
// come while a copy runs are folded into one more copy after it.
void sync_storage();

// The page's marks: the first frame drawn, each frame's figures, the end of a scripted run.
void mark_first_frame();
void mark_frame(double step_ms, double draw_ms, double game_seconds);
struct PageInput {
    int presses = 0, backs = 0;
    float last_x = 0, last_y = 0;  // the last point held, in screen pixels
    int screen_width = 0, screen_height = 0;
};
void mark_finished(int coins_at_start, int status, const PageInput& input);

}  // namespace zelk::web
