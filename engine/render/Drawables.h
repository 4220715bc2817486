#pragma once
// The world's drawable components, kept in lists as they are enabled and disabled (like the
// cameras), so the platform's renderer reads them without walking the tree and casting.
//
// A list holds exactly the components that are enabled on active objects, in hierarchy order
// (sorted again when the list changed; a re-parenting alone keeps the order of the last change).
// Blended surfaces draw in this order.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class World;
class Component;
class MeshRenderer;
class BodyRenderer;
class Outline;
class ParticleSystem;
class LineRenderer;
class WorldText;
class Light;

class Drawables {
public:
    explicit Drawables(World&) {}
    static Drawables& of(World& world);

    const std::vector<MeshRenderer*>& meshes() { return sorted(meshes_); }
    const std::vector<BodyRenderer*>& bodies() { return sorted(bodies_); }
    const std::vector<Outline*>& outlines() { return sorted(outlines_); }
    const std::vector<ParticleSystem*>& particles() { return sorted(particles_); }
    const std::vector<LineRenderer*>& lines() { return sorted(lines_); }
    const std::vector<WorldText*>& texts() { return sorted(texts_); }
    const std::vector<Light*>& lights() { return sorted(lights_); }
    // Moves on whenever any list changes: a holder of something derived from them (an outline's
    // renderers) knows it current while this stays.
    uint64_t version() const { return version_; }

    void add(MeshRenderer& c) { add_to(meshes_, &c); }
    void add(BodyRenderer& c) { add_to(bodies_, &c); }
    void add(Outline& c) { add_to(outlines_, &c); }
    void add(ParticleSystem& c) { add_to(particles_, &c); }
    void add(LineRenderer& c) { add_to(lines_, &c); }
    void add(WorldText& c) { add_to(texts_, &c); }
    void add(Light& c) { add_to(lights_, &c); }
    void remove(MeshRenderer& c) { remove_from(meshes_, &c); }
    void remove(BodyRenderer& c) { remove_from(bodies_, &c); }
    void remove(Outline& c) { remove_from(outlines_, &c); }
    void remove(ParticleSystem& c) { remove_from(particles_, &c); }
    void remove(LineRenderer& c) { remove_from(lines_, &c); }
    void remove(WorldText& c) { remove_from(texts_, &c); }
    void remove(Light& c) { remove_from(lights_, &c); }

private:
    template <class T>
    struct List {
        std::vector<T*> items;
        bool dirty = false;
    };
    template <class T>
    void add_to(List<T>& l, T* c) {
        l.items.push_back(c);
        l.dirty = true;
        ++version_;
    }
    template <class T>
    void remove_from(List<T>& l, T* c) {
        // Order is kept, so a clean list stays sorted.
        for (auto it = l.items.begin(); it != l.items.end(); ++it)
            if (*it == c) {
                l.items.erase(it);
                ++version_;
                return;
            }
    }
    template <class T>
    const std::vector<T*>& sorted(List<T>& l) {
        if (l.dirty) {
            sort_by_hierarchy(l.items);
            l.dirty = false;
        }
        return l.items;
    }
    // Defined for the listed types only.
    template <class T>
    void sort_by_hierarchy(std::vector<T*>& items);

    // Sorting's scratch, kept so that an object blinking on and off allocates nothing.
    struct Keyed {
        size_t at, length;  // the component's key in keys_
        Component* component;
    };
    std::vector<size_t> keys_;
    std::vector<Keyed> keyed_;

    List<MeshRenderer> meshes_;
    List<BodyRenderer> bodies_;
    List<Outline> outlines_;
    List<ParticleSystem> particles_;
    List<LineRenderer> lines_;
    List<WorldText> texts_;
    List<Light> lights_;
    uint64_t version_ = 0;
};

}  // namespace engine
