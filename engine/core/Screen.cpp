/*
 * Holds the screen size, replaced only as a pair: a non-positive side changes neither.
 */
#include "engine/core/Screen.h"

namespace engine::Screen {
namespace {
int g_width = 1080;
int g_height = 2400;
}  // namespace
int width() { return g_width; }
int height() { return g_height; }
void set_size(int w, int h) {
    if (w > 0 && h > 0) g_width = w, g_height = h;
}
}  // namespace engine::Screen
