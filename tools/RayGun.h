#pragma once
// The ray gun. It fires in one of two styles: the laser style draws a LazerScript beam that stays
// on its target for a while and can be re-aimed meanwhile; the zap style stretches a pooled beam
// object from the barrel and leaves it to its own effect, and the level runtime adds a pooled
// explosion at the target.
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/content/Template.h"
#include "engine/math/Color.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "presentation/AudioManager.h"
#include "tools/LazerScript.h"

namespace zelk {

class RayGun : public engine::Behaviour {
public:
    ZELK_COMPONENT(RayGun)

    bool useNewLazers = false;
    engine::AssetRef<engine::Template> zapTemplate;
    engine::AssetRef<engine::Template> explosionTemplate;
    engine::AssetRef<engine::Template> lazerTemplate;
    float barrelOffset = 0;
    engine::Vec3 stowPosOffset{0, 0, 0};
    engine::Vec3 stowRotOffset{0, 0, 0};
    engine::Vec3 stowScaleOffset{1, 1, 1};
    AudioClipInfo gunSound;

    // Fires along the gun's forward axis; `distance` is the beam's length beyond the muzzle. The
    // caller has already turned the gun, so `target` is not used.
    void StartShooting(float distance, engine::Vec3 target);
    bool IsFiring() const;
    // Moves the running laser onto the gun's current forward axis without restarting it.
    void LazerAimChangedWhileFiring(float distance);
    // The next copy of each pool, cyclically, deactivated so its effect restarts when shown.
    engine::SceneObject* GetZap();
    engine::SceneObject* GetExplosion();

    LazerScript* lazer() const { return lazerScript.get(); }
    const std::vector<engine::Ref<engine::SceneObject>>& zaps() const { return pooledZaps; }
    const std::vector<engine::Ref<engine::SceneObject>>& explosions() const { return pooledExplosions; }

protected:
    void on_enable() override;
    void on_disable() override;

private:
    engine::Vec3 Muzzle() const;
    void FillPool(const engine::Template& original, int count, std::vector<engine::Ref<engine::SceneObject>>& pool);
    static engine::SceneObject* Next(std::vector<engine::Ref<engine::SceneObject>>& pool, int& counter);

    int maxZaps = 2;
    int zapCounter = 0;
    int maxExplosions = 2;
    int explosionCounter = 0;
    std::vector<engine::Ref<engine::SceneObject>> pooledZaps;
    std::vector<engine::Ref<engine::SceneObject>> pooledExplosions;
    engine::Ref<LazerScript> lazerScript;
};

// The effect of a zap-style beam or explosion copy: on each showing it restarts the particle
// systems under it, then over `lifetime` seconds scales its object by `scaleCurve` on the chosen
// axes and hides it again, so the pool can show it once more.
class ZapEffect : public engine::Behaviour {
public:
    ZELK_COMPONENT(ZapEffect)

    float lifetime = 0.35f;
    engine::Curve scaleCurve = engine::Curve::linear(0, 1, 1, 0);
    engine::Vec3 scaleAxes{1, 1, 0};  // 1: the axis follows the curve, 0: it keeps its scale

protected:
    void on_enable() override;

private:
    engine::Routine Run();
    engine::Vec3 shownScale{1, 1, 1};
};

}  // namespace zelk
