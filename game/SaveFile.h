#pragma once
// The save record and its binary form: the object serializer's published format (a header, one
// library, the class with members and types, the four flag arrays, the end record). Writing gives
// exactly the bytes that serializer writes for this record; reading takes any encoding the format
// allows for it and treats the bytes as hostile.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

struct SaveFile {
    // Member order is the order of serialisation.
    std::optional<std::string> versionOnSave;  // nullopt: a null record
    int32_t lastFunnelNo = 0;
    int32_t highestLevel = 0;
    int32_t totalLevelsLoaded = 0;
    int32_t totalScore = 0;
    int32_t totalRescued = 0;
    std::vector<bool> alienSkinsUnlocked;
    std::vector<bool> alienSkinsClaimed;
    int32_t chosenAlienSkin = 0;
    std::vector<bool> gunSkinsUnlocked;
    std::vector<bool> gunSkinsClaimed;
    int32_t chosenGunSkin = 0;
    int32_t nextReward = 0;
    int32_t progressToNextReward = 0;
    bool alreadyRated = false;

    bool operator==(const SaveFile&) const = default;

    // The library name written into the library record; files are read back by builds that write it.
    static constexpr std::string_view LIBRARY = "Zelk, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr std::string_view CLASS = "SaveFile";
    static constexpr int MEMBER_COUNT = 15;
    static const char* const MEMBER_NAMES[MEMBER_COUNT];
};

std::string encode_save(const SaveFile& save);

// The record, or nullopt with `error` saying what is wrong and at which byte offset. A member the
// file lacks keeps its default (a missing array reads as empty); members of other names are skipped.
std::optional<SaveFile> decode_save(std::string_view bytes, std::string* error = nullptr);

}  // namespace zelk
