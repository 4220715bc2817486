#pragma once
// Reading parsed JSON in tests without indexing a missing key of a const value, which is undefined
// behaviour: absent members and members of non-objects read as null.
#include <nlohmann/json.hpp>

#include <string_view>

namespace engine::test {

inline const nlohmann::json& member(const nlohmann::json& j, std::string_view key) {
    static const nlohmann::json none;
    if (!j.is_object()) return none;
    auto it = j.find(key);
    return it == j.end() ? none : *it;
}

}  // namespace engine::test
