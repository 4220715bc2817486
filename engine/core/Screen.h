#pragma once
// The screen the game draws to, in pixels (origin bottom left). Headless runs default to a
// 1080x2400 portrait phone; the desktop platform sets the window's drawable size.
namespace engine::Screen {
int width();
int height();
void set_size(int width, int height);
}  // namespace engine::Screen
