/*
 * Keeps the GPU copies of meshes and pictures, made the first time each is asked for, along with
 * the buffers shared between draws. init() has to run first with a GL context current, since each
 * mesh's vertex array is wired to the instance_vbo it creates. Both caches are keyed by object
 * address and watch whether the source is still alive, which tells a new object at a reused
 * address from the old one.
 */
#include "platform/gl/GpuResources.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Picture.h"
#include "engine/services/Log.h"

namespace zelk::gl {

using namespace engine;

namespace {

// With a buffer bound, GL takes the attribute pointer as a byte offset: offset(5) is 20.
void* offset(size_t floats) { return reinterpret_cast<void*>(floats * sizeof(float)); }

}  // namespace

GpuResources::~GpuResources() {
    for (auto& [k, m] : meshes_) release(m);
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    if (flat_vao) glDeleteVertexArrays(1, &flat_vao);
    if (flat_vbo) glDeleteBuffers(1, &flat_vbo);
    if (instance_vbo) glDeleteBuffers(1, &instance_vbo);
    if (white) glDeleteTextures(1, &white);
}

void GpuResources::release(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
}

void GpuResources::warn(const std::string& message) { Log::warning(message); }

void GpuResources::init() {
    glGenBuffers(1, &instance_vbo);
    glGenVertexArrays(1, &flat_vao);
    glGenBuffers(1, &flat_vbo);
    glBindVertexArray(flat_vao);
    glBindBuffer(GL_ARRAY_BUFFER, flat_vbo);
    const auto stride = static_cast<GLsizei>(sizeof(FlatVertex));
    const struct {
        GLint size;
        // Size and first float of each attribute, in the order push_quad fills FlatVertex:
        // position, uv, colour and kind, ten floats in all.
        size_t at;
    } flat[] = {{3, 0}, {2, 3}, {4, 5}, {1, 9}};
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, flat[i].size, GL_FLOAT, GL_FALSE, stride, offset(flat[i].at));
    }
    glBindVertexArray(0);

    // Stands in where a draw binds a texture and has none, as in FlatPass::flush().
    const uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuMesh* GpuResources::mesh(const std::shared_ptr<const Mesh>& shared) {
    const Mesh* m = shared.get();
    if (!m || !m->has_geometry()) return nullptr;
    auto it = meshes_.find(m);
    // The old mesh has died and a new one sits at its address; without this check the dead mesh's
    // geometry would be drawn.
    if (it != meshes_.end() && it->second.source.expired()) {
        release(it->second);
        meshes_.erase(it);
        it = meshes_.end();
    }
    if (it != meshes_.end()) return &it->second;
    GpuMesh g;
    g.source = shared;
    std::vector<float> data;
    data.reserve(m->positions.size() * 8);
    for (size_t i = 0; i < m->positions.size(); ++i) {
        const Vec3 p = m->positions[i];
        // Missing normals point up and missing uvs are zero, so each vertex fills its eight floats
        // whatever the mesh supplies.
        const Vec3 n = i < m->normals.size() ? m->normals[i] : Vec3{0, 1, 0};
        const Vec2 t = i < m->uvs.size() ? m->uvs[i] : Vec2{};
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
    }
    std::vector<uint32_t> indices;
    indices.reserve(m->indices.size());
    // An index beyond the vertices would make the GPU read outside the buffer.
    for (uint32_t i : m->indices)
        if (i < m->positions.size()) indices.push_back(i);
        else warn_once(m, [&] { return "render: mesh " + m->name() + " has indices past its vertices; they are left out"; });
    // The count is cut to whole triangles: 8 indices become 6.
    indices.resize(indices.size() / 3 * 3);
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it must be the bound one at this point; the array
    // buffer is recorded by each glVertexAttribPointer call instead.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, offset(3));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, offset(6));
    // Per instance, from the shared buffer each draw refills.
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    // The last attribute below is one float at 33, so an instance has to span at least 34 floats.
    const GLsizei istride = kInstanceFloats * sizeof(float);
    const struct {
        GLuint location;
        GLint size;
        size_t at;
    } per_instance[] = {{3, 4, 0},  {4, 4, 4},  {5, 4, 8},  {6, 4, 12},  {7, 3, 16},  {8, 3, 19},
                        {9, 3, 22}, {10, 4, 25}, {11, 4, 29}, {12, 1, 33}};
    for (const auto& a : per_instance) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, istride, offset(a.at));
        // Makes the attribute advance once per instance instead of once per vertex.
        glVertexAttribDivisor(a.location, 1);
    }
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(indices.size());
    return &(meshes_[m] = g);
}

GLuint GpuResources::texture(const AssetRef<Picture>& ref) {
    const Picture* p = ref.get();
    if (!p) return 0;
    auto it = textures_.find(p);
    if (it != textures_.end() && it->second.source.expired()) {
        glDeleteTextures(1, &it->second.id);
        textures_.erase(it);
        it = textures_.end();
    }
    if (it != textures_.end()) return it->second.id;
    GpuTexture t;
    t.source = ref.shared();
    // Clamping keeps a negative size from wrapping to a huge unsigned one; a 4 by 2 picture needs
    // 32 bytes.
    const size_t expected =
        static_cast<size_t>(std::max(p->width, 0)) * static_cast<size_t>(std::max(p->height, 0)) * 4;
    if (p->width <= 0 || p->height <= 0 || p->rgba.size() != expected) {
        warn_once(p, [&] { return "render: picture " + p->name() + " has no usable pixels; drawn plain"; });
    } else {
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Rows bottom first, as GL reads them.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p->width, p->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p->rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Lines scroll and repeat their texture, so coordinates outside 0 to 1 have to wrap.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    // A picture without usable pixels is stored as well, so later calls are answered from the
    // cache.
    return (textures_[p] = t).id;
}

}  // namespace zelk::gl
