#pragma once
// Looking things up in a state dump (`--dump-state`, the script's `dump`) without recursion and
// without indexing missing keys: an object by its path, a component, its fields.
#include <string>
#include <vector>

#include "tests/support/JsonRead.h"

namespace engine::test {

// The first object of any scene, depth first, whose path is `path`; null when there is none.
inline const nlohmann::json* dump_object(const nlohmann::json& dump, const std::string& path) {
    for (const nlohmann::json& scene : member(dump, "scenes")) {
        std::vector<const nlohmann::json*> stack;
        for (const nlohmann::json& o : member(scene, "objects")) stack.push_back(&o);
        while (!stack.empty()) {
            const nlohmann::json* o = stack.back();
            stack.pop_back();
            if (member(*o, "path") == path) return o;
            for (const nlohmann::json& c : member(*o, "children")) stack.push_back(&c);
        }
    }
    return nullptr;
}

inline const nlohmann::json* dump_component(const nlohmann::json& dump, const std::string& path,
                                            const std::string& type) {
    if (const nlohmann::json* o = dump_object(dump, path))
        for (const nlohmann::json& c : member(*o, "components"))
            if (member(c, "type") == type) return &c;
    return nullptr;
}

// A component's fields by value (null when absent), so indexing a missing field reads null.
inline nlohmann::json dump_fields(const nlohmann::json& dump, const std::string& path, const std::string& type) {
    const nlohmann::json* c = dump_component(dump, path, type);
    return c ? member(*c, "fields") : nlohmann::json();
}

}  // namespace engine::test
