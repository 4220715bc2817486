#pragma once
// Points the asset registry at a content folder for one test (the fixture files in
// tests/data/render by default) and back afterwards; the cache starts empty either way.
#include <filesystem>
#include <utility>

#include "engine/assets/Assets.h"

namespace engine::test {

inline std::filesystem::path render_data() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data" / "render";
}

class ContentRoot {
public:
    explicit ContentRoot(std::filesystem::path root = render_data()) : previous_(Assets::root()) {
        Assets::set_root(std::move(root));
    }
    ~ContentRoot() { Assets::set_root(previous_); }
    ContentRoot(const ContentRoot&) = delete;
    ContentRoot& operator=(const ContentRoot&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace engine::test
