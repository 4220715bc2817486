/*
 * Connects the game to its page: it sizes the canvas, creates the WebGL 2 context and forwards
 * storage and progress calls to functions on Module. Each of those hooks is checked before the
 * call, so a page that does not define one simply ignores it.
 */
#include "platform/web/WebPage.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace zelk::web {

namespace {
EM_JS(void, js_sync_storage, (), { if (Module.zelkStore) Module.zelkStore.sync(); });
EM_JS(void, js_first_frame, (), { if (Module.zelkFirstFrame) Module.zelkFirstFrame(); });
EM_JS(void, js_frame, (double step_ms, double draw_ms, double game_seconds), {
    if (Module.zelkFrame) Module.zelkFrame(step_ms, draw_ms, game_seconds);
});
EM_JS(void, js_finished, (int coins_at_start, int status, int presses, int backs, double x, double y, int w, int h), {
    if (Module.zelkFinished)
        Module.zelkFinished(coins_at_start, status, {presses, backs, last: [x, y], screen: [w, h]});
});
}  // namespace

// A CSS size of 360x640 at ratio 2.625 gives a buffer of 945x1680. Each side is at least 1, even
// while the canvas has no layout yet.
CanvasSize fit_canvas() {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    const double ratio = emscripten_get_device_pixel_ratio();
    CanvasSize size{std::max(1, static_cast<int>(std::lround(w * ratio))), std::max(1, static_cast<int>(std::lround(h * ratio)))};
    int now_w = 0, now_h = 0;
    emscripten_get_canvas_element_size("#canvas", &now_w, &now_h);
    // Setting a canvas's size clears it even when the value is the same, so it is set only on a
    // real change.
    if (now_w != size.width || now_h != size.height) emscripten_set_canvas_element_size("#canvas", size.width, size.height);
    return size;
}

bool open_webgl(std::string* error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    // Without an alpha channel the canvas is opaque, so alpha values the game leaves behind cannot
    // let the page show through.
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attrs);
    // Emscripten reports failure as zero or a negative handle.
    if (context <= 0) {
        if (error) *error = "this browser has no WebGL 2";
        return false;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        if (error) *error = "the WebGL 2 context cannot be made current";
        return false;
    }
    return true;
}

void sync_storage() { js_sync_storage(); }
void mark_first_frame() { js_first_frame(); }
void mark_frame(double step_ms, double draw_ms, double game_seconds) { js_frame(step_ms, draw_ms, game_seconds); }
void mark_finished(int coins_at_start, int status, const PageInput& i) {
    js_finished(coins_at_start, status, i.presses, i.backs, i.last_x, i.last_y, i.screen_width, i.screen_height);
}

}  // namespace zelk::web
