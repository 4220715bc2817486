#pragma once
// A data asset: one reflected record read from data/<name>.json, {"type": "RecordName", field: value...}.
// Game code reads it as the record type it expects:
//   AssetRef<DataAsset> table = Assets::load<DataAsset>("skins");
//   if (const SkinTable* t = table ? table->as<SkinTable>() : nullptr) ...
#include <memory>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class DataAsset : public Asset {
public:
    static constexpr std::string_view asset_type = "DataAsset";

    const RecordInfo* type() const { return type_; }
    template <class T>
    const T* as() const {
        return type_ == &T::record() ? static_cast<const T*>(value_.get()) : nullptr;
    }

private:
    friend std::shared_ptr<Asset> load_data_asset(const struct AssetFile&, std::string&);
    const RecordInfo* type_ = nullptr;
    std::shared_ptr<void> value_;
};

}  // namespace engine
