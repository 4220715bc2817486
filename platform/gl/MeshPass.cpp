/*
 * Turns the renderers one camera sees into instanced GL draws. draw runs the opaque, outline and
 * blended stages in that order, and draw_renderer serves all three: it gathers a renderer's
 * pieces, resolves their materials through look_of, culls them, then holds, batches or draws them.
 * Batched pieces pass through batch_for and push_instance and reach GL in flush, which also
 * empties the batch table for the next stage. using_ and scissor_now_ mirror GL state, so program
 * and scissor changes in this class must go through use and scissor_for.
 */
#include "platform/gl/MeshPass.h"

#include <algorithm>

#include <cmath>
#include <type_traits>

#include "engine/camera/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/BodyRenderer.h"
#include "engine/render/Drawables.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/math/BitCast.h"
#include "engine/render/FillMaterial.h"

namespace zelk::gl {

using namespace engine;

namespace {

// Looked up once during static initialisation, so reading a material needs no lookup by name.
const int kMainTex = Material::property_id("_MainTex");
const int kFillBottom = Material::property_id(fill_material::kFillBottom);
const int kFillTop = Material::property_id(fill_material::kFillTop);
const int kFillProgress = Material::property_id(fill_material::kFillProgress);

// One FNV-1a style step on a whole 64-bit value; the product wraps, which unsigned arithmetic
// defines. Floats enter by their bits, so 0.0 and -0.0 hash apart, at worst splitting a batch.
uint64_t mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001b3ull; }
uint64_t mix(uint64_t h, float v) { return mix(h, static_cast<uint64_t>(engine::bit_cast<uint32_t>(v))); }

// The version of `mesh` to draw at `pixels` across: the mesh itself or one of its coarser ones.
const std::shared_ptr<const Mesh>* level_for(const std::shared_ptr<const Mesh>& mesh, float pixels) {
    // level_of_detail yields a plain reference, but GpuResources::mesh takes the owning
    // shared_ptr, so the owner is found by address. Without a match the full mesh is drawn.
    const Mesh* chosen = &mesh->level_of_detail(pixels);
    if (chosen == mesh.get()) return &mesh;
    for (const Mesh::Detail& d : mesh->coarser)
        if (d.mesh.get() == chosen) return &d.mesh;
    return &mesh;
}

}  // namespace

// Null is a key like any other and gets no texture, identity tiling and no fill. The returned
// reference points into looks_, so it holds only until the next call adds an entry.
const MeshPass::Look& MeshPass::look_of(const Material* m) {
    for (const Look& l : looks_)
        if (l.material == m) return l;
    Look l{m, scanner_of(m), material_color(m), 0, {1, 1, 0, 0}, {0, 0, 0, 0}};
    if (m && m->has_property(kMainTex)) {
        l.tex = gpu_.texture(m->get_texture(kMainTex));
        const Vec2 sc = m->get_texture_scale(kMainTex), off = m->get_texture_offset(kMainTex);
        l.st = {sc.x, sc.y, off.x, off.y};
    }
    if (m && m->has_property(kFillProgress))
        l.fill = {1, m->get_float(kFillBottom), m->get_float(kFillTop), m->get_float(kFillProgress)};
    looks_.push_back(l);
    return looks_.back();
}

// Appends 16 + 9 + 4 + 4 + 1 = 34 floats, the last being the scanner mode. The total must equal
// kInstanceFloats, because flush divides by it to count instances, and the order must match the
// instance attributes.
void MeshPass::push_instance(std::vector<float>& out, const Mat4& model, Color c, const Vec4& fill, int scanner) {
    out.insert(out.end(), model.data(), model.data() + 16);
    // The normal matrix: the inverse transpose of the upper 3x3, as its cofactors over the determinant.
    const float a = model(0, 0), b = model(0, 1), cc = model(0, 2);
    const float d = model(1, 0), e = model(1, 1), f = model(1, 2);
    const float g = model(2, 0), h = model(2, 1), i = model(2, 2);
    const float cof[3][3] = {{e * i - f * h, f * g - d * i, d * h - e * g},
                             {cc * h - b * i, a * i - cc * g, b * g - a * h},
                             {b * f - cc * e, cc * d - a * f, a * e - b * d}};
    const float det = a * cof[0][0] + b * cof[0][1] + cc * cof[0][2];
    // A flattened model has a determinant near zero; its cofactors are then kept unscaled instead
    // of becoming infinite. For a scale of (2, 1, 1) the cofactors are (1, 2, 2) and the
    // determinant 2, giving (0.5, 1, 1).
    const float k = std::isfinite(det) && std::abs(det) > 1e-30f ? 1 / det : 1;
    // Written column by column, as GL expects matrices.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) out.push_back(cof[row][col] * k);
    out.insert(out.end(), {c.r, c.g, c.b, c.a});
    out.insert(out.end(), {fill.x, fill.y, fill.z, fill.w});
    out.push_back(static_cast<float>(scanner));
}

// Finds the open batch this surface can join, or starts one. Starting one may grow batches_ and
// move its elements, so callers use the reference at once and do not keep it.
MeshPass::Batch& MeshPass::batch_for(const GpuMesh& g, const Surface& s) {
    const bool clipped = s.sc.mode != 0;
    uint64_t h = mix(0xcbf29ce484222325ull, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&g)));
    // Not the scanner state: modes mix in one batch, and rectangles rarely differ within a frame.
    h = mix(h, static_cast<uint64_t>(s.tex) * 2 + (clipped ? 1 : 0));
    for (float v : {s.st.x, s.st.y, s.st.z, s.st.w}) h = mix(h, v);
    // The modulus keeps just the low ten bits, so higher bits are folded in first.
    size_t at = static_cast<size_t>(h ^ (h >> 29)) % kSlots;
    for (size_t probe = 0; probe < kSlots; ++probe, at = (at + 1) % kSlots) {
        const int32_t i = slots_[at];
        // A free slot ends the search: slots are emptied together in flush, so no chain has gaps.
        // `at` then names the slot the new batch takes.
        if (i < 0) break;
        Batch& b = batches_[static_cast<size_t>(i)];
        if (b.mesh != &g || b.surface.tex != s.tex || !same_rect(b.surface.st, s.st) || b.unclipped == clipped)
            continue;
        // The rectangle is one uniform per draw, so a second rectangle needs a batch of its own,
        // further along the chain.
        if (clipped && b.clipped && !same_rect(b.surface.sc.rect, s.sc.rect)) continue;
        if (clipped && !b.clipped) b.surface.sc.rect = s.sc.rect;
        b.clipped = b.clipped || clipped;
        // A single outside-only instance clears this for good, since the narrow scissor would cut
        // it off.
        b.inside_only = b.inside_only && s.sc.mode == 1;
        return b;
    }
    if (batches_used_ == batches_.size()) batches_.push_back({});
    // The storage this key had before (its fields stay until reused), whose capacity fits again.
    for (size_t j = batches_used_ + 1; j < batches_.size(); ++j) {
        const Batch& old = batches_[j];
        if (old.mesh == &g && old.surface.tex == s.tex && old.unclipped == !clipped) {
            // Both entries lie at or beyond batches_used_, so the indices held in slots_ stay
            // right.
            std::swap(batches_[j], batches_[batches_used_]);
            break;
        }
    }
    Batch& b = batches_[batches_used_];
    b.mesh = &g;
    b.surface = s;
    b.clipped = clipped;
    b.inside_only = s.sc.mode == 1;
    b.unclipped = !clipped;
    // Keeps the capacity, so a batch of similar size needs no allocation.
    b.instances.clear();
    // A full table (more distinct surfaces than slots) still batches, only unhashed.
    if (slots_[at] < 0) {
        slots_[at] = static_cast<int32_t>(batches_used_);
        slots_used_.push_back(at);
    }
    ++batches_used_;
    return b;
}

void MeshPass::scissor_for(const ScannerState& sc) {
    // Inside-only surfaces: a scissor a pixel wider than the rectangle (the shader still clips
    // exactly) spares the rasteriser the fragments it would discard anyway.
    const Vec4 vp = view_->viewport;
    Vec4 r = vp;
    if (sc.mode == 1) {
        // The rectangle is in fractions of the viewport. With a viewport 800 wide starting at 0
        // and a rectangle from 0.25 to 0.75, x0 is 199 and x1 is 601, a width of 402. Clamping to
        // the viewport and to zero size keeps glScissor from getting a negative width, which is a
        // GL error.
        const float x0 = std::max(vp.x, std::floor(vp.x + sc.rect.x * vp.z) - 1);
        const float y0 = std::max(vp.y, std::floor(vp.y + sc.rect.y * vp.w) - 1);
        const float x1 = std::min(vp.x + vp.z, std::ceil(vp.x + sc.rect.z * vp.z) + 1);
        const float y1 = std::min(vp.y + vp.w, std::ceil(vp.y + sc.rect.w * vp.w) + 1);
        if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))
            r = {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
    }
    if (same_rect(r, scissor_now_)) return;
    scissor_now_ = r;
    glScissor(static_cast<GLint>(r.x), static_cast<GLint>(r.y), static_cast<GLsizei>(r.z), static_cast<GLsizei>(r.w));
}

void MeshPass::use(const LitProgram& p) {
    if (using_ == &p) return;
    using_ = &p;
    glUseProgram(p.id);
}

void MeshPass::set_surface(const Surface& s, bool inside_only) {
    use(s.sc.mode == 0 ? unclipped_ : lit_);
    glUniform4f(using_->scanner_rect, s.sc.rect.x, s.sc.rect.y, s.sc.rect.z, s.sc.rect.w);
    // The surface holds the mode of the batch's first instance, which need not be that of the
    // rest, so inside_only decides the scissor instead.
    ScannerState scissor = s.sc;
    scissor.mode = inside_only ? 1 : 0;
    scissor_for(scissor);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.tex ? s.tex : gpu_.white);
    glUniform1f(using_->has_tex, s.tex ? 1.0f : 0.0f);
    glUniform4f(using_->tex_st, s.st.x, s.st.y, s.st.z, s.st.w);
}

void MeshPass::flush(const Outline* outline) {
    // Uniforms belong to a program, and the batches may use either one, so both need the outline
    // values.
    for (const LitProgram* p : {&lit_, &unclipped_}) {
        use(*p);
        if (outline) {
            const Color oc = outline->outlineColor;
            glUniform1f(p->outline_px, outline->outlineWidth);
            glUniform4f(p->outline_color, oc.r, oc.g, oc.b, oc.a);
        } else {
            glUniform1f(p->outline_px, 0);
        }
    }
    // A few unclipped surfaces gain less by skipping the discard than a draw of their own costs:
    // they join a clipped batch of the same mesh and surface that is not scissored narrower.
    constexpr size_t kOwnDrawFrom = 64 * kInstanceFloats;
    for (size_t i = 0; i < batches_used_; ++i) {
        Batch& few = batches_[i];
        // The limit is in floats, 64 * 34 = 2176: 63 instances look for a batch to join, 64 draw
        // on their own.
        if (!few.unclipped || few.instances.size() >= kOwnDrawFrom) continue;
        for (size_t j = 0; j < batches_used_; ++j) {
            Batch& into = batches_[j];
            if (into.unclipped || into.inside_only || into.mesh != few.mesh || into.surface.tex != few.surface.tex ||
                !same_rect(into.surface.st, few.surface.st))
                continue;
            // The moved instances carry their own scanner mode of 0, so sharing a draw with
            // clipped ones does not change it. The emptied batch is skipped below; one that finds
            // no partner draws alone.
            into.instances.insert(into.instances.end(), few.instances.begin(), few.instances.end());
            few.instances.clear();
            break;
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, gpu_.instance_vbo);
    for (size_t i = 0; i < batches_used_; ++i) {
        const Batch& b = batches_[i];
        if (b.instances.empty()) continue;
        const auto n = static_cast<GLsizei>(b.instances.size() / kInstanceFloats);
        set_surface(b.surface, b.inside_only);
        // Replaces the whole store under the same buffer name, so the vertex arrays laid out
        // against instance_vbo stay valid and earlier draws keep their data.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.instances.size() * sizeof(float)),
                     b.instances.data(), GL_STREAM_DRAW);
        glBindVertexArray(b.mesh->vao);
        glDrawElementsInstanced(GL_TRIANGLES, b.mesh->count, GL_UNSIGNED_INT, nullptr, n);
        ++stats_.draw_calls;
        stats_.triangles += static_cast<long long>(b.mesh->count / 3) * n;
    }
    // Clearing just the slots in use avoids touching all 1024 at every flush. The batches keep
    // their fields and storage for batch_for to match again.
    for (size_t at : slots_used_) slots_[at] = -1;
    slots_used_.clear();
    batches_used_ = 0;
    if (outline)
        for (const LitProgram* p : {&lit_, &unclipped_}) {
            use(*p);
            glUniform1f(p->outline_px, 0);
        }
}

// Fills items_ with pointers into the renderer and its mesh, so they must be used before either
// changes. The mesh must not be null; draw_renderer checks that first.
template <class R>
bool MeshPass::gather_items(R& r) {
    items_.clear();
    const Mat4& object = r.transform().local_to_world();
    const Mesh& mesh = *r.mesh;
    if (mesh.has_geometry())
        items_.push_back({&r.mesh.shared(), object, mesh.bounds.transformed(object), r.drawn_material(0), nullptr});
    for (size_t i = 0; i < r.part_count(); ++i) {
        const MeshPart& part = mesh.parts[i];
        if (!part.mesh || !part.mesh->has_geometry()) continue;
        const Mat4 pose = r.part_pose(i);
        // A negative material index falls back to slot 0.
        const size_t slot = part.material >= 0 ? static_cast<size_t>(part.material) : 0;
        items_.push_back({&part.mesh.shared(), pose, part.mesh->bounds.transformed(pose), r.drawn_material(slot),
                          part.color ? &*part.color : nullptr});
    }
    return !items_.empty();
}

template <class R>
void MeshPass::draw_renderer(R& r, Pass pass) {
    if (!r.mesh) {
        gpu_.warn_once(&r, [&] {
            return "render: " + r.to_string() + " has no mesh" +
                   (r.mesh.name().empty() ? std::string() : " (" + r.mesh.name() + ")");
        });
        return;
    }
    if (!gather_items(r)) return;
    // One test of the combined box drops an unseen renderer before any material is read.
    Bounds all = items_[0].box;
    for (size_t i = 1; i < items_.size(); ++i) all.encapsulate(items_[i].box);
    if (outside_view(view_->view_proj, all)) return;

    // Two pixels as a fraction of the viewport: 2 / 800 = 0.0025 across.
    const Vec2 slack{2 / view_->viewport.z, 2 / view_->viewport.w};  // pixels of rounding
    bool drew = false, blended = false;
    looks_.clear();
    for (const Item& item : items_) {
        const Look& look = look_of(item.material);
        if (!look.sc.drawn) continue;
        Surface s;
        s.sc = look.sc;
        Color c = look.color;
        if (item.tint) c = c * *item.tint;
        if (pass != Pass::Outline) {
            // Noted before culling, so the blended pass repeats the view tests itself. Alpha 0.5
            // is skipped here and drawn there, alpha 1 the reverse, and alpha 0 in neither.
            // Outlines skip this block and keep the default texture and tiling, so they batch by
            // mesh.
            if (c.a > 0 && c.a < 1 && pass == Pass::Opaque) blended = true;
            if ((c.a < 1.0f) != (pass == Pass::Blended) || c.a <= 0) continue;
            s.tex = look.tex;
            s.st = look.st;
        }
        // Inside-only surfaces show only through the scanner rectangle: its narrower view culls them.
        const Vec4 rect = s.sc.mode == 1 ? Vec4{s.sc.rect.x - slack.x, s.sc.rect.y - slack.y, s.sc.rect.z + slack.x,
                                                s.sc.rect.w + slack.y}
                                         : kWholeView;
        if (outside_view(view_->view_proj, item.box, rect)) continue;
        // Shrunk by the slack, while the tests for lying outside use a rectangle grown by it. A
        // left edge at 0.25 becomes 0.2525 or 0.2475, so a surface near the edge keeps its exact
        // clipping.
        const Vec4 inner{s.sc.rect.x + slack.x, s.sc.rect.y + slack.y, s.sc.rect.z - slack.x, s.sc.rect.w - slack.y};
        // Outside-only surfaces wholly behind the scanner's rectangle show nowhere.
        if (s.sc.mode == 2 && within_view(view_->view_proj, item.box, inner)) continue;
        // Opaque ones wholly on their side of its edges need no clipping (outlines reach beyond the box).
        if (pass == Pass::Opaque &&
            ((s.sc.mode == 1 && within_view(view_->view_proj, item.box, inner)) ||
             (s.sc.mode == 2 && outside_view(view_->view_proj, item.box,
                                             {s.sc.rect.x - slack.x, s.sc.rect.y - slack.y, s.sc.rect.z + slack.x,
                                              s.sc.rect.w + slack.y}))))
            s.sc.mode = 0;
        const std::shared_ptr<const Mesh>& drawn =
            (*item.mesh)->coarser.empty() ? *item.mesh : *level_for(*item.mesh, round_pixels_across(*view_, item.pose));
        const GpuMesh* g = gpu_.mesh(drawn);
        if (!g) continue;
        // Blending depends on order, so each surface is drawn at once rather than batched by mesh.
        if (pass == Pass::Blended) {
            single_.clear();
            push_instance(single_, item.pose, c, look.fill, s.sc.mode);
            set_surface(s, s.sc.mode == 1);
            glBindBuffer(GL_ARRAY_BUFFER, gpu_.instance_vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(single_.size() * sizeof(float)), single_.data(),
                         GL_STREAM_DRAW);
            glBindVertexArray(g->vao);
            glDrawElementsInstanced(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr, 1);
            ++stats_.draw_calls;
            stats_.triangles += g->count / 3;
        } else if (pass == Pass::Opaque) {
            held_.push_back({g, s, item.pose, c, look.fill, item.box});
            // A solid primitive drawn unclipped hides what lies behind its solid box.
            const Vec3 solid = drawn->solid_half;
            // A clipped solid has parts cut away through which things behind it can show, so it
            // must not hide them.
            if (s.sc.mode == 0 && solid.x > 0 && solid.y > 0 && solid.z > 0) occlusion_.add_solid(item.pose, solid);
        } else {
            push_instance(batch_for(*g, s).instances, item.pose, c, look.fill, s.sc.mode);
        }
        drew = true;
    }
    // Counted once per renderer, when its surfaces are held, even if the occlusion test then
    // leaves them out.
    if (drew && pass == Pass::Opaque) ++stats_.objects;
    if (blended) {
        if constexpr (std::is_same_v<R, BodyRenderer>) blended_bodies_.push_back(&r);
        else blended_meshes_.push_back(&r);
    }
}

void MeshPass::draw_outlines(Drawables& drawables) {
    // The initial version of UINT64_MAX makes the first call build the sets.
    if (outline_version_ != drawables.version()) {
        outline_version_ = drawables.version();
        outline_sets_.clear();
        for (Outline* o : drawables.outlines()) {
            OutlineSet set{o, {}};
            for (engine::Renderer* r : o->object().get_components_in_children<engine::Renderer>())
                set.renderers.emplace_back(*r);
            outline_sets_.push_back(std::move(set));
        }
    }
    for (const OutlineSet& set : outline_sets_) {
        // Written this way round so that a NaN width is skipped too.
        if (!(set.outline->outlineWidth > 0)) continue;
        for (const Ref<engine::Renderer>& ref : set.renderers) {
            // The sets outlive single frames, so each reference is resolved and its enabled state
            // and layer checked at every draw.
            engine::Renderer* r = ref.get();
            if (!r || !r->enabled() || !view_->camera->draws_layer(r->object().layer())) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(r)) draw_renderer(*mr, Pass::Outline);
            else if (auto* br = dynamic_cast<BodyRenderer*>(r)) draw_renderer(*br, Pass::Outline);
        }
        // Width and colour are uniforms, so each outline's batches must be drawn before the next
        // one's are gathered.
        flush(set.outline);
    }
}

MeshPass::MeshPass(const LitProgram& program, const LitProgram& unclipped, GpuResources& gpu, Renderer::Stats& stats)
    : lit_(program), unclipped_(unclipped), gpu_(gpu), stats_(stats) {
    // Zero would mean batch 0, so the table has to start at -1.
    slots_.fill(-1);
}

void MeshPass::draw(Drawables& drawables, const View& view, const Lighting& light) {
    view_ = &view;
    scissor_now_ = view.viewport;  // the camera's scissor, set by the caller
    using_ = nullptr;  // the other passes use programs of their own
    // Either program may draw any later batch, so both get the camera and the lights.
    for (const LitProgram* p : {&unclipped_, &lit_}) {
        use(*p);
        glUniform1i(p->tex, 0);
        glUniformMatrix4fv(p->view_proj, 1, GL_FALSE, view.view_proj.data());
        glUniform4f(p->viewport, view.viewport.x, view.viewport.y, view.viewport.z, view.viewport.w);
        glUniform3f(p->light_dir, light.dir.x, light.dir.y, light.dir.z);
        glUniform3f(p->light_color, light.color.x, light.color.y, light.color.z);
        glUniform3f(p->ambient, light.ambient.x, light.ambient.y, light.ambient.z);
        glUniform3f(p->camera_pos, view.eye.x, view.eye.y, view.eye.z);
        glUniform1f(p->outline_px, 0);
    }
    const Camera& cam = *view.camera;
    const auto drawn = [&](const Component& c) { return cam.draws_layer(c.object().layer()); };

    glDisable(GL_BLEND);
    blended_meshes_.clear();
    blended_bodies_.clear();
    held_.clear();
    occlusion_.begin(view.view_proj, view.viewport);
    // Nothing is drawn in these two loops; they fill held_ and the occlusion map, which must be
    // complete before the first box is tested.
    for (MeshRenderer* r : drawables.meshes())
        if (drawn(*r)) draw_renderer(*r, Pass::Opaque);
    for (BodyRenderer* r : drawables.bodies())
        if (drawn(*r)) draw_renderer(*r, Pass::Opaque);
    for (const Held& h : held_)
        if (!occlusion_.hidden(h.box))
            push_instance(batch_for(*h.mesh, h.surface).instances, h.pose, h.color, h.fill, h.surface.sc.mode);
    flush(nullptr);
    // Back faces pushed outwards show only around the silhouette.
    glCullFace(GL_FRONT);
    draw_outlines(drawables);
    glCullFace(GL_BACK);

    glEnable(GL_BLEND);
    // Alpha takes a source factor of one, so coverage adds up: 0.5 over an opaque 1 gives 0.5 +
    // 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces must not write depth, or a near one drawn first would hide those behind it.
    // Blending stays on and depth writes stay off when draw returns.
    glDepthMask(GL_FALSE);
    // Only those the opaque pass saw a blended surface on, in the same order.
    for (MeshRenderer* r : blended_meshes_) draw_renderer(*r, Pass::Blended);
    for (BodyRenderer* r : blended_bodies_) draw_renderer(*r, Pass::Blended);
}

}  // namespace zelk::gl
