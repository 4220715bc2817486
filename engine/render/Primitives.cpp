// The built-in primitive meshes, registered as built-in assets so they need no file.
#include <cmath>
#include <iterator>
#include <memory>

#include "engine/assets/Assets.h"
#include "engine/math/Scalar.h"
#include "engine/reflect/Registration.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

// Around y and pole to pole: few enough for the low-poly look and software drawing.
struct Detail {
    int segments, rings;
    float below_px;  // drawn at this detail when smaller on screen (the finest: always)
    // Half the side of the cube a sphere of this detail holds, and of the square its round
    // section holds (facets reach in to cos(180 degrees / segments) of the radius), with a margin:
    // what the renderer takes as surely hidden behind it.
    float sphere_solid, section_solid;
};
// The finest first; a few pixels across, a round part's facets cannot be told apart. Segments
// stay multiples of four so every version spans the full unit across.
constexpr Detail kDetails[] = {{16, 10, 0, 0.28f, 0.34f}, {12, 6, 40, 0.27f, 0.33f}, {8, 4, 12, 0.27f, 0.32f},
                               {4, 2, 5, 0.16f, 0.24f}};

uint32_t vertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.positions.size() - 1);
}

void triangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }

// A flat rectangle facing `normal`; `right` and `up` as a viewer in front of it sees them.
void face(Mesh& m, Vec3 center, Vec3 normal, Vec3 right, Vec3 up, int cells = 1) {
    const uint32_t first = static_cast<uint32_t>(m.positions.size());
    const float step = 1.0f / static_cast<float>(cells);
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float u = static_cast<float>(i) * step, v = static_cast<float>(j) * step;
            vertex(m, center + right * (u * 2 - 1) + up * (v * 2 - 1), normal, {u, v});
        }
    const auto at = [&](int i, int j) { return first + static_cast<uint32_t>(j * (cells + 1) + i); };
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // right then up turns clockwise for the viewer, as front faces wind.
            triangle(m, at(i, j), at(i + 1, j + 1), at(i + 1, j));
            triangle(m, at(i, j), at(i, j + 1), at(i + 1, j + 1));
        }
}

// Rings of latitude: theta from the +y pole, each with its own vertical offset (a capsule's two
// halves). Consecutive rings at the same point are poles and get one triangle per segment.
struct Ring {
    float theta;
    float y_offset;
};

void lattice(Mesh& m, const std::vector<Ring>& rings, float radius, float height, int segments) {
    const uint32_t first = static_cast<uint32_t>(m.positions.size());
    for (const Ring& r : rings)
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2 * kPi * static_cast<float>(j) / segments;
            const Vec3 n{std::sin(r.theta) * std::cos(phi), std::cos(r.theta), std::sin(r.theta) * std::sin(phi)};
            const Vec3 p = n * radius + Vec3{0, r.y_offset, 0};
            vertex(m, p, n, {static_cast<float>(j) / segments, 0.5f + p.y / height});
        }
    const auto at = [&](size_t i, int j) {
        return first + static_cast<uint32_t>(i * (segments + 1) + static_cast<size_t>(j));
    };
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (int j = 0; j < segments; ++j) {
            const uint32_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j), d = at(i + 1, j + 1);
            if (i == 0)
                triangle(m, a, d, c);
            else if (i + 2 == rings.size())
                triangle(m, a, b, c);
            else
                triangle(m, a, b, c), triangle(m, b, d, c);
        }
}

std::shared_ptr<Mesh> cube() {
    auto m = std::make_shared<Mesh>();
    const float h = 0.5f;
    face(*m, {0, 0, -h}, Vec3::back(), Vec3::right() * h, Vec3::up() * h);
    face(*m, {0, 0, h}, Vec3::forward(), Vec3::left() * h, Vec3::up() * h);
    face(*m, {h, 0, 0}, Vec3::right(), Vec3::forward() * h, Vec3::up() * h);
    face(*m, {-h, 0, 0}, Vec3::left(), Vec3::back() * h, Vec3::up() * h);
    face(*m, {0, h, 0}, Vec3::up(), Vec3::right() * h, Vec3::forward() * h);
    face(*m, {0, -h, 0}, Vec3::down(), Vec3::left() * h, Vec3::forward() * h);
    return m;
}

std::shared_ptr<Mesh> sphere(const Detail& d) {
    auto m = std::make_shared<Mesh>();
    std::vector<Ring> rings;
    for (int i = 0; i <= d.rings; ++i) rings.push_back({kPi * static_cast<float>(i) / static_cast<float>(d.rings), 0});
    lattice(*m, rings, 0.5f, 1, d.segments);
    return m;
}

std::shared_ptr<Mesh> capsule(const Detail& d) {
    auto m = std::make_shared<Mesh>();
    std::vector<Ring> rings;
    const int half = d.rings / 2;
    const float h = static_cast<float>(half);
    for (int i = 0; i <= half; ++i) rings.push_back({0.5f * kPi * static_cast<float>(i) / h, 0.5f});
    for (int i = 0; i <= half; ++i) rings.push_back({0.5f * kPi * (1 + static_cast<float>(i) / h), -0.5f});
    lattice(*m, rings, 0.5f, 2, d.segments);
    return m;
}

std::shared_ptr<Mesh> cylinder(const Detail& detail) {
    const int segments = detail.segments;
    auto m = std::make_shared<Mesh>();
    const float r = 0.5f;
    const uint32_t side = static_cast<uint32_t>(m->positions.size());
    for (float y : {1.0f, -1.0f})
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2 * kPi * static_cast<float>(j) / segments;
            const Vec3 n{std::cos(phi), 0, std::sin(phi)};
            vertex(*m, n * r + Vec3{0, y, 0}, n, {static_cast<float>(j) / segments, (y + 1) / 2});
        }
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
        const uint32_t a = side + j, b = a + 1, c = a + segments + 1, d = c + 1;
        triangle(*m, a, b, c);
        triangle(*m, b, d, c);
    }
    for (float y : {1.0f, -1.0f}) {
        const Vec3 n{0, y, 0};
        const uint32_t center = vertex(*m, {0, y, 0}, n, {0.5f, 0.5f});
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2 * kPi * static_cast<float>(j) / segments;
            const Vec3 p{r * std::cos(phi), y, r * std::sin(phi)};
            vertex(*m, p, n, {0.5f + p.x, 0.5f + p.z});
        }
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            const uint32_t a = center + 1 + j, b = a + 1;
            if (y > 0)
                triangle(*m, center, b, a);
            else
                triangle(*m, center, a, b);
        }
    }
    return m;
}

std::shared_ptr<Mesh> cube(const Detail&) { return cube(); }

std::shared_ptr<Mesh> plane(const Detail&) {
    auto m = std::make_shared<Mesh>();
    face(*m, {}, Vec3::up(), Vec3::right() * 5, Vec3::forward() * 5, 10);
    return m;
}

std::shared_ptr<Mesh> quad(const Detail&) {
    auto m = std::make_shared<Mesh>();
    face(*m, {}, Vec3::back(), Vec3::right() * 0.5f, Vec3::up() * 0.5f);
    return m;
}

}  // namespace

ZELK_REGISTRATION(PrimitiveMeshes) {
    enum Solid { None, Box, Ball, Capsule, Cylinder };
    const struct {
        const char* name;
        std::shared_ptr<Mesh> (*make)(const Detail&);
        bool round;
        Solid solid;
    } primitives[] = {{"cube", cube, false, Box},           {"sphere", sphere, true, Ball},
                      {"capsule", capsule, true, Capsule}, {"cylinder", cylinder, true, Cylinder},
                      {"plane", plane, false, None},        {"quad", quad, false, None}};
    const auto solid_half = [](Solid solid, const Detail& d) -> Vec3 {
        switch (solid) {
            case Box: return {0.5f, 0.5f, 0.5f};
            case Ball: return {d.sphere_solid, d.sphere_solid, d.sphere_solid};
            case Capsule: return {d.section_solid, 0.5f, d.section_solid};
            case Cylinder: return {d.section_solid, 1, d.section_solid};
            case None: break;
        }
        return {};
    };
    for (const auto& p : primitives) {
        std::shared_ptr<Mesh> mesh = p.make(kDetails[0]);
        mesh->solid_half = solid_half(p.solid, kDetails[0]);
        mesh->recalculate_bounds();
        if (p.round)
            for (size_t i = 1; i < std::size(kDetails); ++i) {
                std::shared_ptr<Mesh> coarse = p.make(kDetails[i]);
                coarse->solid_half = solid_half(p.solid, kDetails[i]);
                coarse->recalculate_bounds();
                mesh->coarser.push_back({std::move(coarse), kDetails[i].below_px});
            }
        Assets::add_builtin(Mesh::asset_type, p.name, std::move(mesh));
    }
}

}  // namespace engine
