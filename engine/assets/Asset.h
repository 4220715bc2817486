#pragma once
// Shared, named, read-only data loaded from the content folders (materials, meshes, clips, sounds,
// pictures, fonts, templates, data assets). Components hold AssetRef<T>; a missing asset is an
// empty reference with the name kept, so a report can say what was asked for.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    // `base` followed by `suffix`, written over the old name's storage.
    void set_name(std::string_view base, std::string_view suffix) { name_.assign(base).append(suffix); }

private:
    std::string name_;
};

template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::shared_ptr<const T> asset) : asset_(std::move(asset)) {}  // NOLINT: implicit on purpose

    const T* get() const { return asset_.get(); }
    const T* operator->() const { return asset_.get(); }
    const T& operator*() const { return *asset_; }
    explicit operator bool() const { return asset_ != nullptr; }
    const std::shared_ptr<const T>& shared() const { return asset_; }
    std::string name() const { return asset_ ? asset_->name() : std::string(); }
    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.asset_ == b.asset_; }

private:
    std::shared_ptr<const T> asset_;
};

}  // namespace engine
