#pragma once
// Lit meshes and bodies of one camera: culled by their posed bounds against the view (inside-only
// surfaces against the scanner rectangle's narrower view), round primitives at the level of detail
// their size on screen needs, and every opaque surface gathered by mesh, texture and scanner
// rectangle into one instanced draw (the scanner mode goes with each instance). Opaque surfaces
// wholly on their side of the scanner's frame draw unclipped, in batches of their own whose program
// discards nothing, so the rasteriser tests depth before it shades. Blended surfaces draw one by
// one in list order; outlines after the opaque surfaces, one set of batches per outline. Opaque
// surfaces are held until every solid primitive drawn unclipped has marked what it hides, and
// those wholly behind them are left out.
#include "platform/gl/GlApi.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Mat4.h"
#include "platform/gl/GpuResources.h"
#include "platform/gl/Occlusion.h"
#include "platform/gl/Programs.h"
#include "platform/gl/Renderer.h"
#include "platform/gl/View.h"

namespace engine {
class Drawables;
class Material;
class MeshRenderer;
class BodyRenderer;
class Outline;
class Renderer;
}  // namespace engine

namespace zelk::gl {

class MeshPass {
public:
    MeshPass(const LitProgram& program, const LitProgram& unclipped, GpuResources& gpu, Renderer::Stats& stats);

    // Draws the camera's lit surfaces: opaque, outlines, then blended.
    void draw(engine::Drawables& drawables, const View& view, const Lighting& light);

private:
    // What a draw sets besides its instances. The scanner mode goes with each instance, so equal
    // textures and rectangles share one instanced draw whatever their modes.
    struct Surface {
        ScannerState sc;
        GLuint tex = 0;
        engine::Vec4 st{1, 1, 0, 0};
    };
    struct Batch {
        const GpuMesh* mesh;
        Surface surface;
        bool clipped = false;      // some instance is clipped: surface.sc.rect is theirs
        bool inside_only = false;  // every instance is: the narrow scissor fits them all
        bool unclipped = false;    // every instance draws everywhere: the program without discards
        std::vector<float> instances;
    };
    enum class Pass { Opaque, Outline, Blended };
    // One drawn piece of a renderer: its own geometry or one of its parts.
    struct Item {
        const std::shared_ptr<const engine::Mesh>* mesh;
        engine::Mat4 pose;
        engine::Bounds box;
        const engine::Material* material;
        const engine::Color* tint;
    };

    template <class R>
    void draw_renderer(R& r, Pass pass);
    template <class R>
    bool gather_items(R& r);
    Batch& batch_for(const GpuMesh& g, const Surface& s);
    void use(const LitProgram& p);
    void flush(const engine::Outline* outline);
    void set_surface(const Surface& s, bool inside_only);
    void scissor_for(const ScannerState& sc);
    void draw_outlines(engine::Drawables& drawables);
    // What a material asks of its surfaces, read once per renderer: a body's parts share a few slots.
    struct Look {
        const engine::Material* material;
        ScannerState sc;
        engine::Color color;
        GLuint tex;
        engine::Vec4 st;
        engine::Vec4 fill;  // 1 when filled, bottom, top, progress
    };
    const Look& look_of(const engine::Material* m);
    static void push_instance(std::vector<float>& out, const engine::Mat4& model, engine::Color c,
                              const engine::Vec4& fill, int scanner);

    const LitProgram& lit_;
    const LitProgram& unclipped_;
    const LitProgram* using_ = nullptr;
    GpuResources& gpu_;
    Renderer::Stats& stats_;
    const View* view_ = nullptr;
    engine::Vec4 scissor_now_;

    std::vector<Item> items_;
    std::vector<Look> looks_;  // the current renderer's
    std::vector<Batch> batches_;
    size_t batches_used_ = 0;
    // Open addressing over batches_ by mesh and surface; -1 free. Cleared slot by slot at flush.
    static constexpr size_t kSlots = 1024;
    std::array<int32_t, kSlots> slots_;
    std::vector<size_t> slots_used_;
    std::vector<float> single_;  // one blended instance
    // An opaque surface waiting for the occlusion test.
    struct Held {
        const GpuMesh* mesh;
        Surface surface;
        engine::Mat4 pose;
        engine::Color color;
        engine::Vec4 fill;
        engine::Bounds box;
    };
    std::vector<Held> held_;
    OcclusionMap occlusion_;
    std::vector<engine::MeshRenderer*> blended_meshes_;  // with a blended surface this camera
    std::vector<engine::BodyRenderer*> blended_bodies_;

    // The renderers below each outline, found again only when the drawables change.
    struct OutlineSet {
        const engine::Outline* outline;
        std::vector<engine::Ref<engine::Renderer>> renderers;
    };
    std::vector<OutlineSet> outline_sets_;
    uint64_t outline_version_ = UINT64_MAX;
};

}  // namespace zelk::gl
