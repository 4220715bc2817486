#pragma once
// Draws a world's state with OpenGL 3.3 core (keeping to what OpenGL ES 3.0 also has) into the
// framebuffer bound when render() is called. Needs a current context for its whole life.
//
// Each frame: cameras by depth (culling mask, clear colour or depth only, viewport rectangle), each
// drawing mesh and body renderers lit by the first directional light plus ambient, then outlines,
// then particles, lines and world texts blended; last the interface canvases by sortOrder.
// Renderers are culled by their posed bounds (inside surfaces by the scanner rectangle's view), round
// primitives drawn small take coarser versions, opaque surfaces wholly behind solid primitives nearer
// the eye are left out, and opaque surfaces of one mesh, texture and scanner state go as one
// instanced draw; those wholly on one side of the scanner's frame draw without its clipping, so the
// rasteriser can test depth before it shades. A steady frame allocates nothing.
// Programs.h, GpuResources.h, MeshPass.h, Occlusion.h, FlatPass.h and InterfacePass.h hold the pieces.
//
// Material properties read (set by game code on instances; absent ones take the default shown):
//   _Color (white), _MainTex (none) with its scale/offset
//   the x-ray contract (engine/render/ScannerMaterial.h), any of its three present:
//     on:  show-in-square surfaces only inside the rectangle, the others only outside
//     off: show-in-square surfaces are not drawn, the others everywhere
//   fill (engine/render/FillMaterial.h; present when the progress is), for district meshes and reward models:
//     Vector1_ed0e710b57934315be9018b8df65e4e5  bottom of the band, a world height
//     Vector1_c451bb9a799f4040bbb24e8b555e9946  top of the band, a world height
//     Vector1_b46798b1e9774799b45997d02370b5a3  progress: -1 locked (dark, desaturated), 0 unfilled
//       (light grey), 0..1 coloured from the bottom up to bottom + (top - bottom) * progress,
//       1 coloured, 2 complete (a little brighter)
//   lines: _MainTex's scale gives the repeats along/across the line;
//     _ScrollSpeed (repeats per second) scrolls the texture along the line
//   particles: _StartPoint, _EndPoint (world points) make a beam: only particles lying within _Distance
//     (world units, when > 0) of _Start along the beam are drawn, and _Scale multiplies their size
#include <memory>
#include <string>

namespace engine {
class World;
}

namespace zelk::gl {

class Renderer {
public:
    struct Stats {
        int draw_calls = 0;
        long long triangles = 0;  // sent to the GPU
        int objects = 0;  // renderers, particle systems, lines, texts and images drawn, per camera
        double cpu_ms = 0;
    };

    // Null with `error` set when the shaders do not build on the current context.
    static std::unique_ptr<Renderer> create(std::string* error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // One frame of `width` x `height` pixels, which is also the engine's screen size from then on,
    // with its lower-left corner at (x, y) of the framebuffer; an offset one clears the rest black.
    void render(engine::World& world, int width, int height, int x = 0, int y = 0);
    Stats stats() const;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelk::gl
