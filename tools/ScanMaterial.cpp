#include "tools/ScanMaterial.h"

#include <string>

#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace zelk {

using namespace engine;

void ScanMaterial::reflect(Fields<ScanMaterial>& f) {
    f.field("meshRend", &ScanMaterial::meshRend)
        .field("skinMeshRend", &ScanMaterial::skinMeshRend)
        .field("showOnScan", &ScanMaterial::showOnScan)
        .state("scannerBoundsID", &ScanMaterial::scannerBoundsID)
        .state("showInSquareID", &ScanMaterial::showInSquareID)
        .state("scannerOnID", &ScanMaterial::scannerOnID)
        .state("materialCount", &ScanMaterial::materialCount);
}
ZELK_REGISTER(ScanMaterial)

namespace {

// Each of the renderer's own material instances, never the shared assets.
template <class F>
void for_each_material(Renderer* r, int count, F&& write) {
    if (!r) return;
    for (int i = 0; i < count; ++i)
        if (Material* m = r->material(static_cast<size_t>(i))) write(*m);
}

}  // namespace

Renderer* ScanMaterial::driven_renderer() const {
    if (skinMeshRend) return skinMeshRend.get();
    return meshRend.get();
}

void ScanMaterial::awake() {
    if (!meshRend) meshRend = object().get_component<MeshRenderer>();
    if (!skinMeshRend) skinMeshRend = object().get_component<BodyRenderer>();
    Renderer* r = driven_renderer();
    if (!r) {
        Log::error("MeshRenderer not found on " + object().to_string());
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "MeshRenderer not found", object().to_string());
        world().destroy(*this);
        return;
    }
    materialCount = static_cast<int>(r->material_count());
    ShowOnScan();
}

void ScanMaterial::on_enable() {
    Ref<ScanMaterial> self = this;
    listener = GameControl::OnScannerUpdate.add([self](bool on, Vec4 bounds) {
        if (self) self->OnScannerUpdate(on, bounds);
    });
    ShowOnScan();
}

void ScanMaterial::on_disable() {
    GameControl::OnScannerUpdate.remove(listener);
    listener = 0;
}

void ScanMaterial::OnScannerUpdate(bool scanOn, Vec4 bounds) {
    const int on = scanOn ? 1 : 0;
    for_each_material(driven_renderer(), materialCount, [&](Material& m) { m.set_int(scannerOnID, on); });
    for_each_material(driven_renderer(), materialCount, [&](Material& m) { m.set_vector(scannerBoundsID, bounds); });
}

void ScanMaterial::WriteShowInSquare(bool inside) {
    const int flag = inside ? 1 : 0;
    for_each_material(driven_renderer(), materialCount, [&](Material& m) { m.set_int(showInSquareID, flag); });
}

void ScanMaterial::ShowOnScan() { WriteShowInSquare(showOnScan); }

void ScanMaterial::SetShowOnScan(bool show) {
    showOnScan = show;
    ShowOnScan();
}

void ScanMaterial::ShowDuringZapping(bool show) {
    showOnScan = !show;
    WriteShowInSquare(!show);
}

}  // namespace zelk
