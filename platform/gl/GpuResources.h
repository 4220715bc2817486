#pragma once
// What the renderer keeps on the GPU: meshes and pictures uploaded on first use (and dropped when
// their asset is gone), the white texture, and the streaming buffers of instances and flat
// triangles. Each mesh's vertex array is laid out once, at upload, with the instance attributes
// read from the one instance buffer.
#include "platform/gl/GlApi.h"

#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/assets/Asset.h"

namespace engine {
class Mesh;
class Picture;
}  // namespace engine

namespace zelk::gl {

// Floats per instance: model matrix (16), normal matrix (9), colour (4), fill (4), object y row (4).
inline constexpr int kInstanceFloats = 34;

struct FlatVertex {
    float x, y, z, u, v, r, g, b, a;
    float kind;  // texture use, set when queued
};

struct GpuMesh {
    std::weak_ptr<const engine::Mesh> source;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;  // indices
};

class GpuResources {
public:
    GpuResources() = default;
    GpuResources(const GpuResources&) = delete;
    GpuResources& operator=(const GpuResources&) = delete;
    ~GpuResources();
    void init();

    // The mesh's buffers; null for none or a mesh without geometry.
    GpuMesh* mesh(const std::shared_ptr<const engine::Mesh>& m);
    // The picture's texture; 0 for none or a broken picture.
    GLuint texture(const engine::AssetRef<engine::Picture>& ref);

    // Logs `message()` the first time `key` asks; the message is only built then.
    template <class Message>
    void warn_once(const void* key, Message&& message) {
        if (warned_.insert(key).second) warn(message());
    }

    GLuint white = 0;
    GLuint instance_vbo = 0;
    GLuint flat_vao = 0, flat_vbo = 0;

private:
    static void warn(const std::string& message);
    static void release(GpuMesh& m);

    std::unordered_map<const engine::Mesh*, GpuMesh> meshes_;
    struct GpuTexture {
        std::weak_ptr<const engine::Picture> source;
        GLuint id = 0;
    };
    std::unordered_map<const engine::Picture*, GpuTexture> textures_;
    std::set<const void*> warned_;
};

}  // namespace zelk::gl
