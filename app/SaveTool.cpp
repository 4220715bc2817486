/*
 * Turns an encoded save into JSON and JSON back into an encoded save. Dumping reads the bytes,
 * decodes them and formats the result; writing parses and checks the whole JSON first and touches
 * the target file last, so rejected input leaves that file as it was. The converters keep no state
 * between calls and report failure as an empty optional with a reason, which run_save_tool puts
 * into its error text.
 */
#include "app/SaveTool.h"

#include <nlohmann/json.hpp>

#include <limits>

#include "engine/services/JsonParse.h"
#include "engine/services/SafeFile.h"

namespace zelk {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t MAX_DEPTH = 16;  // a save is two levels deep

}  // namespace

// An ordered_json keeps members in the order they are assigned, so this sequence is the printed
// order. The names must match those in save_from_json, or a dump could not be written back.
std::string save_to_json(const SaveFile& s) {
    Json j;
    j["versionOnSave"] = s.versionOnSave ? Json(*s.versionOnSave) : Json(nullptr);
    j["lastFunnelNo"] = s.lastFunnelNo;
    j["highestLevel"] = s.highestLevel;
    j["totalLevelsLoaded"] = s.totalLevelsLoaded;
    j["totalScore"] = s.totalScore;
    j["totalRescued"] = s.totalRescued;
    j["alienSkinsUnlocked"] = s.alienSkinsUnlocked;
    j["alienSkinsClaimed"] = s.alienSkinsClaimed;
    j["chosenAlienSkin"] = s.chosenAlienSkin;
    j["gunSkinsUnlocked"] = s.gunSkinsUnlocked;
    j["gunSkinsClaimed"] = s.gunSkinsClaimed;
    j["chosenGunSkin"] = s.chosenGunSkin;
    j["nextReward"] = s.nextReward;
    j["progressToNextReward"] = s.progressToNextReward;
    j["alreadyRated"] = s.alreadyRated;
    return j.dump(2) + "\n";
}

// Starts from a default SaveFile and overwrites the members that appear, so {} yields the
// defaults. The first bad member ends the parse, and error is left alone on success.
std::optional<SaveFile> save_from_json(std::string_view text, std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<SaveFile> {
        if (error) *error = what;
        return std::nullopt;
    };
    Json j;
    if (auto e = engine::parse_json_text(text, j, MAX_DEPTH)) return fail("not JSON: " + e->text());
    if (!j.is_object()) return fail("not a JSON object");
    SaveFile s;
    for (const auto& [key, v] : j.items()) {
        // Leaves out unchanged unless v is a whole number that fits int32_t; 3.0 parses as
        // floating point and is refused.
        auto integer = [&](int32_t& out) -> bool {
            if (!v.is_number_integer()) return false;
            const auto n = v.get<int64_t>();
            // Checked as unsigned first: 18446744073709551615 read as int64_t becomes -1 and would
            // pass the range test below.
            if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())) return false;
            if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return false;
            out = static_cast<int32_t>(n);
            return true;
        };
        // Accepts a list of any length, including none. A non-boolean element leaves out partly
        // filled, which does not matter because the caller then drops the whole save.
        auto flags = [&](std::vector<bool>& out) -> bool {
            if (!v.is_array()) return false;
            out.clear();
            for (const auto& e : v) {
                if (!e.is_boolean()) return false;
                out.push_back(e.get<bool>());
            }
            return true;
        };
        bool ok = true;
        if (key == "versionOnSave") {
            if (v.is_null()) s.versionOnSave.reset();
            else if (v.is_string()) s.versionOnSave = v.get<std::string>();
            else ok = false;
        } else if (key == "lastFunnelNo") ok = integer(s.lastFunnelNo);
        else if (key == "highestLevel") ok = integer(s.highestLevel);
        else if (key == "totalLevelsLoaded") ok = integer(s.totalLevelsLoaded);
        else if (key == "totalScore") ok = integer(s.totalScore);
        else if (key == "totalRescued") ok = integer(s.totalRescued);
        else if (key == "alienSkinsUnlocked") ok = flags(s.alienSkinsUnlocked);
        else if (key == "alienSkinsClaimed") ok = flags(s.alienSkinsClaimed);
        else if (key == "chosenAlienSkin") ok = integer(s.chosenAlienSkin);
        else if (key == "gunSkinsUnlocked") ok = flags(s.gunSkinsUnlocked);
        else if (key == "gunSkinsClaimed") ok = flags(s.gunSkinsClaimed);
        else if (key == "chosenGunSkin") ok = integer(s.chosenGunSkin);
        else if (key == "nextReward") ok = integer(s.nextReward);
        else if (key == "progressToNextReward") ok = integer(s.progressToNextReward);
        else if (key == "alreadyRated") {
            if (v.is_boolean()) s.alreadyRated = v.get<bool>();
            else ok = false;
        } else return fail("unknown member \"" + key + "\"");
        // A totalScore of 2147483648 is one past the int32_t maximum, so integer returns false and
        // the member is named here.
        if (!ok) return fail("member \"" + key + "\" has the wrong type or range");
    }
    return s;
}

// Status 0 means done, 1 that a file or its content was refused, 2 that the arguments fit neither
// form. args excludes the program name.
int run_save_tool(const std::vector<std::string>& args, std::string& out, std::string& err) {
    const std::string usage = "usage: zelk-save dump FILE | zelk-save write JSON FILE\n";
    if (args.size() == 2 && args[0] == "dump") {
        std::string why;
        auto bytes = engine::read_file(args[1], &why);
        if (!bytes) {
            err = "zelk-save: " + why + "\n";
            return 1;
        }
        auto save = decode_save(*bytes, &why);
        if (!save) {
            err = "zelk-save: " + args[1] + ": not a save file: " + why + "\n";
            return 1;
        }
        out = save_to_json(*save);
        return 0;
    }
    if (args.size() == 3 && args[0] == "write") {
        std::string why;
        auto text = engine::read_file(args[1], &why);
        if (!text) {
            err = "zelk-save: " + why + "\n";
            return 1;
        }
        auto save = save_from_json(*text, &why);
        if (!save) {
            err = "zelk-save: " + args[1] + ": " + why + "\n";
            return 1;
        }
        if (!engine::write_file_atomically(args[2], encode_save(*save), &why)) {
            err = "zelk-save: " + why + "\n";
            return 1;
        }
        return 0;
    }
    err = usage;
    return 2;
}

}  // namespace zelk
