#pragma once
// GLSL sources of the renderer, written to the common ground of GLSL 3.30 core and GLSL ES 3.00.
namespace zelk::gl::shaders {

extern const char* const lit_vertex;
extern const char* const lit_fragment;
extern const char* const flat_vertex;
extern const char* const flat_fragment;

}  // namespace zelk::gl::shaders
