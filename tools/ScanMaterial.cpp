/*
 * Carries each GameControl scanner broadcast into the material instances of one renderer. The
 * component settles on its renderer and slot count when it wakes, listens only while enabled, and
 * sends every write through slots(), which keeps the instances between calls. The on flag and
 * rectangle come from the broadcast; the inside flag comes from showOnScan and is written apart
 * from them.
 */
#include "tools/ScanMaterial.h"

#include <algorithm>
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
    // Taken once here; slots() sizes its list by this number, not by the renderer's current count.
    materialCount = static_cast<int>(r->material_count());
    ShowOnScan();
}

void ScanMaterial::on_enable() {
    Ref<ScanMaterial> self = this;
    listener = GameControl::OnScannerUpdate.add([self](bool on, Vec4 bounds) {
        if (self) self->OnScannerUpdate(on, bounds);
    });
    // showOnScan is a public field, so it may have been changed while disabled; writing it again
    // brings the materials into line.
    ShowOnScan();
}

void ScanMaterial::on_disable() {
    GameControl::OnScannerUpdate.remove(listener);
    listener = 0;
}

std::vector<ScanMaterial::Slot>& ScanMaterial::slots() {
    Renderer* r = driven_renderer();
    const size_t count = static_cast<size_t>(std::max(materialCount, 0));
    bool current = r && r == fetched_from_ && r->instances_stamp() == fetched_stamp_ && slots_.size() == count;
    // Stops at the first slot whose shared material differs; a slot beyond the end of
    // sharedMaterials is compared with null.
    for (size_t i = 0; current && i < count; ++i)
        current = slots_[i].source == (i < r->sharedMaterials.size() ? r->sharedMaterials[i].get() : nullptr);
    if (current) return slots_;
    // Without a renderer the list becomes empty, so the callers' loops simply do nothing.
    slots_.resize(r ? count : 0);
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        s.material = r->material(i);  // each of the renderer's own instances, never the shared assets
        s.source = i < r->sharedMaterials.size() ? r->sharedMaterials[i].get() : nullptr;
    }
    fetched_from_ = r;
    // Read after the material(i) calls, since making instances may move the stamp; an earlier
    // reading would look stale on the next call.
    fetched_stamp_ = r ? r->instances_stamp() : 0;
    return slots_;
}

void ScanMaterial::OnScannerUpdate(bool scanOn, Vec4 bounds) {
    const int on = scanOn ? 1 : 0;
    for (Slot& s : slots())
        if (s.material) {
            s.material->set_int(scannerOnID, on, s.on);
            s.material->set_vector(scannerBoundsID, bounds, s.bounds);
        }
}

void ScanMaterial::WriteShowInSquare(bool inside) {
    const int flag = inside ? 1 : 0;
    for (Slot& s : slots())
        if (s.material) s.material->set_int(showInSquareID, flag, s.show);
}

void ScanMaterial::ShowOnScan() { WriteShowInSquare(showOnScan); }

void ScanMaterial::SetShowOnScan(bool show) {
    showOnScan = show;
    ShowOnScan();
}

// The argument is the inverse of the stored flag: true stores showOnScan as false and writes 0.
// The value stays, so a later on_enable repeats it.
void ScanMaterial::ShowDuringZapping(bool show) {
    showOnScan = !show;
    WriteShowInSquare(!show);
}

}  // namespace zelk
