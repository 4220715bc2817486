#pragma once
// Makes one renderer take part in the x-ray view: it pushes the scanner's on flag and rectangle,
// and whether the surface belongs inside or outside the rectangle, into the renderer's own
// material instances, so each character carries its own scanner state.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/BodyRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ScannerMaterial.h"
#include "game/GameControl.h"

namespace zelk {

class ScanMaterial : public engine::Behaviour {
public:
    ZELK_COMPONENT(ScanMaterial)

    bool showOnScan = false;  // true: an inside surface, drawn only within the scanner rectangle

    // The shader contract's property names.
    static constexpr const char* kScannerBounds = engine::scanner_material::kScannerRect;
    static constexpr const char* kShowInSquare = engine::scanner_material::kShowInSquare;
    static constexpr const char* kScannerOn = engine::scanner_material::kScannerOn;

    void OnScannerUpdate(bool scanOn, engine::Vec4 bounds);
    void ShowOnScan();
    void SetShowOnScan(bool show);
    // Flips the surface between the views while the scanner is off: true shows it in the normal view.
    void ShowDuringZapping(bool show);

    // The renderer this drives: the skinned one when present, else the mesh one.
    engine::Renderer* driven_renderer() const;
    int material_count() const { return materialCount; }

protected:
    void awake() override;
    void on_enable() override;
    void on_disable() override;

    engine::Ref<engine::MeshRenderer> meshRend;
    engine::Ref<engine::BodyRenderer> skinMeshRend;
    int scannerBoundsID = engine::Material::property_id(kScannerBounds);
    int showInSquareID = engine::Material::property_id(kShowInSquare);
    int scannerOnID = engine::Material::property_id(kScannerOn);
    int materialCount = 1;

private:
    // A slot's instance as last fetched from the renderer, with where its properties sit.
    struct Slot {
        engine::Material* material = nullptr;
        const engine::Material* source = nullptr;  // the shared material it was made from
        size_t on = 0, bounds = 0, show = 0;
    };
    // The driven renderer's instances: fetched again once the renderer made or dropped any, or a
    // slot's shared material changed, exactly when material(i) would hand out another one.
    std::vector<Slot>& slots();
    void WriteShowInSquare(bool inside);

    ScannerListeners::Id listener = 0;
    engine::Renderer* fetched_from_ = nullptr;
    uint64_t fetched_stamp_ = 0;
    std::vector<Slot> slots_;
};

}  // namespace zelk
