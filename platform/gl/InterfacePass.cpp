/*
 * Paints a world's active canvases as flat quads and glyphs through the shared FlatPass. draw
 * opens the pass with a pixel-to-clip matrix, walks each canvas's object tree in draw_object and
 * flushes once at the end; draw_image and draw_text append vertices to the scratch list and then
 * queue them with their texture. Components are queued before children, so the walk decides the
 * painting order.
 */
#include "platform/gl/InterfacePass.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Interface.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace zelk::gl {

using namespace engine;

const std::vector<Canvas*>& InterfacePass::canvases(World& world) {
    seen_.clear();
    for (const Ref<Canvas>& c : Interface::of(world).canvases())
        if (Canvas* canvas = c.get(); canvas && canvas->is_active_and_enabled()) seen_.emplace_back(canvas, canvas->sortOrder);
    // The swap keeps this call's snapshot in last_ and recycles the other vector, which the next
    // call clears.
    if (seen_ != last_) {
        ordered_ = Canvas::in_draw_order(world);
        std::swap(seen_, last_);
    }
    return ordered_;
}

void InterfacePass::draw(World& world, int width, int height, int x, int y) {
    // Screen pixels, origin bottom left, to clip space.
    Mat4 ortho = Mat4::scale({2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height), 1});
    // Elements 12 and 13 are the translation: pixel (0, 0) lands on (-1, -1) and (width, height)
    // on (1, 1).
    ortho.m[12] = -1;
    ortho.m[13] = -1;
    flat_.begin(ortho, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)});
    for (Canvas* canvas : canvases(world)) draw_object(canvas->object(), true, *canvas);
    flat_.flush();
}

void InterfacePass::draw_object(SceneObject& o, bool root, Canvas& canvas) {
    if (!o.active_in_hierarchy()) return;
    if (!root && o.get_component<Canvas>()) return;  // drawn in its own turn
    const UIRect* rect = o.get_component<UIRect>();
    for (const auto& c : o.components()) {
        // An object without a rectangle draws nothing itself, yet its children are still visited.
        if (!rect) break;
        if (auto* img = dynamic_cast<Image*>(c.get()); img && img->enabled()) draw_image(*img, *rect);
        else if (auto* txt = dynamic_cast<Text*>(c.get()); txt && txt->enabled()) draw_text(*txt, *rect, canvas);
    }
    for (SceneObject* child : o.children()) draw_object(*child, false, canvas);
}

void InterfacePass::draw_image(const Image& img, const UIRect& rect) {
    const Color c = img.shown_color();
    // A non-finite fill counts as full. At 0.25 the corners in f span x from 0 to 0.25, and the
    // same fractions go to push_quad with the points.
    const float fill = std::isfinite(img.fillAmount) ? std::clamp(img.fillAmount, 0.0f, 1.0f) : 1.0f;
    if (c.a <= 0 || fill <= 0) return;
    const Vec2 f[4] = {{0, 0}, {fill, 0}, {fill, 1}, {0, 1}};
    Vec3 p[4];
    for (int i = 0; i < 4; ++i) p[i] = to_vec3(rect.screen_point(f[i]));
    const GLuint tex = gpu_.texture(img.picture);
    FlatPass::push_quad(flat_.scratch(), p, f, c);
    flat_.queue(tex, tex ? kPicture : kNoTexture, {});
    ++stats_.objects;
}

void InterfacePass::draw_text(const Text& t, const UIRect& rect, Canvas& canvas) {
    const Color c = t.shown_color();
    if (t.text.empty() || c.a <= 0 || t.fontSize <= 0) return;
    const Canvas* own = rect.canvas();
    const float factor = (own ? own : &canvas)->scale_factor();
    const ScreenRect r = rect.screen_rect();
    // Texts scale with their rectangles (a panel popping in), not only with the canvas.
    const Vec2 laid = rect.size() * factor;
    // Height decides and width stands in when it is zero. A 100x20 rectangle at factor 2 is laid
    // out 40 pixels high; shown 20 high, its scale is 0.5, so font size 24 gives 24 * 2 * 0.5 = 24
    // pixels.
    float scale = laid.y > 0 ? r.size().y / laid.y : laid.x > 0 ? r.size().x / laid.x : 1.0f;
    if (!std::isfinite(scale)) scale = 1;
    const float px = static_cast<float>(t.fontSize) * factor * scale;
    if (px < 1) return;
    static const std::filesystem::path kDefaultFace;
    FontFace* face = flat_.glyphs().face(t.font ? t.font->file : kDefaultFace);
    const TextLayout& layout = flat_.layouts().get(&t, face, t.text, px, static_cast<float>(t.fontSize) * factor);
    if (layout.lines.empty()) return;
    const int a = static_cast<int>(t.alignment);
    // Alignment counts row by row from the top left: 5 is column 2, row 1, giving ax = 1 (right)
    // and ay = 0.5 (middle).
    const float ax = static_cast<float>(a % 3) * 0.5f, ay = 1.0f - static_cast<float>(a / 3) * 0.5f;
    const float w = r.size().x, h = layout.line_height * static_cast<float>(layout.lines.size());
    // y grows upwards, so ay = 1 puts the spare height below the text; text taller than its
    // rectangle then spills out at the bottom.
    const float bottom = r.min.y + (r.size().y - h) * ay;
    FlatPass::push_text(flat_.scratch(), layout, w, ax, c, [&](float x, float y) { return Vec3{r.min.x + x, bottom + y, 0}; });
    flat_.queue(flat_.glyphs().texture(), kGlyphs, {});
    ++stats_.objects;
}

}  // namespace zelk::gl
