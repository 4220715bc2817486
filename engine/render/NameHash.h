#pragma once
// Names of shader properties and animator parameters hashed to ints, so hot code can keep an id
// instead of a string. FNV-1a over the name's bytes: the same id on every run and platform.
#include <cstdint>
#include <string_view>

namespace engine {

constexpr int name_hash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

}  // namespace engine
