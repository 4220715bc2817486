#pragma once
// The GL entry points: desktop OpenGL 3.3 core, or OpenGL ES 3.0 (WebGL 2) in the browser build.
// The renderer keeps to what both have; only the shader header differs.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define ZELK_GLSL_HEADER "#version 300 es\nprecision highp float;\nprecision highp int;\n"
#else
#include <GL/gl.h>
#define ZELK_GLSL_HEADER "#version 330 core\n"
#endif
