/*
 * On each update, places a square around the pointer, or mid-screen when alwaysOn is set and
 * nothing is held, and hands it to the materials that have kShowInSquare. While off, those
 * materials get a zero switch and a default rectangle.
 */
#include "app/ScannerPreview.h"

#include "engine/camera/Camera.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScannerMaterial.h"

namespace zelk {

using namespace engine;

void ScannerPreview::reflect(Fields<ScannerPreview>& f) {
    f.field("size", &ScannerPreview::size).field("alwaysOn", &ScannerPreview::alwaysOn);
}
ZELK_REGISTER(ScannerPreview)

void ScannerPreview::update() {
    bool on = alwaysOn || Input::pointer_held();
    Vec2 at = Input::pointer_position();
    if (alwaysOn && !Input::pointer_held()) at = {Screen::width() * 0.5f, Screen::height() * 0.5f};
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float half = size * w / 2;
    // On a 1000 by 2000 screen, size 0.4 makes half 200, so a pointer at (500, 1000) gives 0.3,
    // 0.4, 0.7, 0.6.
    Vec4 rect{(at.x - half) / w, (at.y - half) / h, (at.x + half) / w, (at.y + half) / h};
    for (Renderer* r : world().find_all<Renderer>())
        for (const auto& m : r->materials())
            if (m->has_property(engine::scanner_material::kShowInSquare)) {
                m->set_float(engine::scanner_material::kScannerOn, on ? 1.0f : 0.0f);
                m->set_vector(engine::scanner_material::kScannerRect, on ? rect : Vec4{});
            }
}

}  // namespace zelk
