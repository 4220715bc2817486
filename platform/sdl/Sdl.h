#pragma once
// SDL for the platform's own .cpp files and tests; never included by engine or app headers.
#include <SDL.h>

namespace zelk::platform::sdl_ids {
// SDL's own macros for these are old-style casts.
inline constexpr Uint32 touch_mouse = static_cast<Uint32>(-1);      // mouse events made from touches
inline constexpr SDL_TouchID mouse_touch = static_cast<SDL_TouchID>(-1);  // touches made from the mouse
}  // namespace zelk::platform::sdl_ids
