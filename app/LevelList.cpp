/*
 * Lists what the campaign's levels hold by reading the content files as plain JSON. list_levels
 * reads build.json and the main scene, takes the funnels from the level manager found there and
 * makes one row for each scene number. A Reader caches parsed files and unfolds templates into
 * full object trees, which count then walks to fill the row. Problems travel as a thrown Failure:
 * until the funnels are known it ends the listing with one error, after that it marks just the row
 * concerned.
 */
#include "app/LevelList.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/services/JsonParse.h"

namespace zelk {

using nlohmann::json;

namespace {

constexpr int kMaxFilesDeep = 32;    // templates inside templates, as the loader allows
constexpr int kMaxObjectDepth = 256;  // children and set paths, as the loader allows

// Carries a finished message, which the catch blocks store as it is; other exceptions get a file
// name put in front there.
struct Failure {
    std::string text;
};

class Reader {
public:
    explicit Reader(const ReadContentFile& read) : read_(read) {}

    // Parses a file on first use and keeps it, since levels share templates. The returned
    // reference stays good while further files are added, because a std::map does not move its
    // entries; resolve relies on this when a template places another. A file that fails is not
    // kept, so the next request reads it and throws again.
    const json& file(const std::string& relative) {
        if (auto it = files_.find(relative); it != files_.end()) return it->second;
        auto text = read_(relative);
        if (!text) throw Failure{relative + ": cannot be read"};
        json value;
        if (auto error = engine::parse_json_text(*text, value)) throw Failure{engine::format_json_error(relative, *error)};
        return files_.emplace(relative, std::move(value)).first->second;
    }

    // An object entry as the loader makes it: the template's tree with the entry's changes.
    json resolve(const json& entry, const std::string& where, int files_deep, int depth) {
        if (!entry.is_object()) throw Failure{where + ": an object entry is not an object"};
        // Roots start at depth 1, so an object at depth 256 is still accepted and one at 257 is
        // refused.
        if (depth > kMaxObjectDepth) throw Failure{where + ": objects nest too deep"};
        // Both lists exist from here on, even for an entry that names neither. count,
        // find_component and find_path index them without a check.
        json out = json::object();
        out["components"] = json::array();
        out["children"] = json::array();
        if (auto t = entry.find("template"); t != entry.end()) {
            if (!t->is_string()) throw Failure{where + ": template is not a name"};
            // files_deep grows by one per template entered, from 0 in the scene file, so 32 can be
            // nested and the next one fails. This also ends templates that place themselves.
            if (files_deep >= kMaxFilesDeep) throw Failure{where + ": templates nest too deep"};
            std::string name = "templates/" + t->get<std::string>() + ".json";
            // The template's root takes the place of this entry rather than sitting below it, so
            // depth stays the same.
            out = resolve(file(name), name, files_deep + 1, depth);
        }
        merge(out, entry, where, files_deep, depth);
        return out;
    }

private:
    // Lays an entry over an object that is already resolved: components merge by type, children
    // are added after those present, and other keys replace the old value whole.
    void merge(json& out, const json& entry, const std::string& where, int files_deep, int depth) {
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            const std::string& key = it.key();
            if (key == "template" || key == "set") continue;
            if (key == "components") {
                if (!it->is_array()) throw Failure{where + ": components is not a list"};
                for (const json& c : *it) merge_component(out["components"], c, where);
            } else if (key == "children") {
                if (!it->is_array()) throw Failure{where + ": children is not a list"};
                for (const json& child : *it) out["children"].push_back(resolve(child, where, files_deep, depth + 1));
            } else {
                out[key] = *it;
            }
        }
        // Applied after the loop above, so that a path can also reach children this same entry has
        // just added.
        if (auto set = entry.find("set"); set != entry.end()) {
            if (!set->is_object()) throw Failure{where + ": set is not an object"};
            for (auto it = set->begin(); it != set->end(); ++it) {
                json* target = find_path(out, it.key());
                if (!target) continue;  // the check reports paths that name nothing
                merge(*target, it.value(), where, files_deep, depth + 1);
            }
        }
    }

    // Fields given in c overwrite those of the component with the same type, and the rest stay. A
    // template's Character with isEnemy false, placed with isEnemy true, therefore stays one
    // Character and counts once. An object so ends up with at most one component of a type.
    static void merge_component(json& list, const json& c, const std::string& where) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            throw Failure{where + ": a component has no type"};
        for (json& have : list)
            if (have["type"] == c["type"]) {
                for (auto it = c.begin(); it != c.end(); ++it) have[it.key()] = it.value();
                return;
            }
        list.push_back(c);
    }

    // Walks down by child names, taking the first match at each step: "Body/Arm" looks for Body
    // among root's children, then for Arm among Body's. The root's own name is not part of the
    // path, and an empty path gives the root itself.
    static json* find_path(json& root, const std::string& path) {
        json* at = &root;
        std::stringstream parts(path);
        std::string name;
        while (std::getline(parts, name, '/')) {
            json* next = nullptr;
            for (json& child : (*at)["children"])
                if (child.value("name", std::string()) == name) {
                    next = &child;
                    break;
                }
            if (!next) return nullptr;
            at = next;
        }
        return at;
    }

    const ReadContentFile& read_;
    std::map<std::string, json> files_;
};

// A missing field, or one that is not a boolean, reads as false.
bool flag(const json& component, const char* field) {
    auto it = component.find(field);
    return it != component.end() && it->is_boolean() && it->get<bool>();
}

struct Counts {
    int people = 0, aliens = 0, infected = 0, jammers = 0, scripted = 0;
    bool boss = false, action = false;
};

// Adds this object and everything below it to c, so one Counts can gather all roots of a scene.
// Needs resolved objects, where both lists are present.
void count(const json& object, Counts& c) {
    for (const json& comp : object["components"]) {
        const std::string type = comp.value("type", std::string());
        if (type == "Character") {
            ++c.people;
            // A plain citizen and an infected one give people 2, aliens 1, infected 1; a component
            // with both flags set still adds a single alien.
            bool infected = flag(comp, "isInfected");
            // An infected citizen is an enemy too (the character says so when it wakes).
            if (flag(comp, "isEnemy") || infected) ++c.aliens;
            if (infected) ++c.infected;
        } else if (type == "Jammer") {
            ++c.jammers;
        } else if (type == "AlienKing") {
            c.boss = true;
        } else if (type == "LevelControl") {
            c.action = c.action || flag(comp, "isActionLevel");
        } else if (type.rfind("SA", 0) == 0) {
            ++c.scripted;
        }
    }
    for (const json& child : object["children"]) count(child, c);
}

// Every object a scene file makes, resolved.
json scene_objects(Reader& reader, const std::string& scene) {
    // Stays a reference into the reader's cache while the loop below loads templates into that
    // cache.
    const json& doc = reader.file(scene);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        throw Failure{scene + ": has no objects list"};
    json roots = json::array();
    for (const json& entry : doc["objects"]) roots.push_back(reader.resolve(entry, scene, 0, 1));
    return roots;
}

// Depth first, the object itself before its children. The pointer leads into the given tree and is
// good only as long as that tree is.
const json* find_component(const json& object, const std::string& type) {
    for (const json& comp : object["components"])
        if (comp.value("type", std::string()) == type) return &comp;
    for (const json& child : object["children"])
        if (const json* found = find_component(child, type)) return found;
    return nullptr;
}

}  // namespace

std::string LevelRow::text() const {
    // snprintf cuts a longer line to fit, so an overlong error loses its end but cannot overrun
    // the buffer.
    char line[512];
    if (!error.empty()) {
        std::snprintf(line, sizeof line, "funnel %s  %2d  %s", funnel.c_str(), position, error.c_str());
        return line;
    }
    std::snprintf(line, sizeof line,
                  "funnel %s  %2d  %-32s %-8s  people %2d  aliens %2d  infected %2d  jammers %2d  timer %-3s  "
                  "scripted %2d",
                  funnel.c_str(), position, scene.c_str(), kind.c_str(), people, aliens, infected, jammers,
                  timer ? "yes" : "no", scripted);
    return line;
}

// An empty list without errors counts as ok.
bool LevelList::ok() const {
    if (!errors.empty()) return false;
    for (const LevelRow& r : rows)
        if (!r.error.empty()) return false;
    return true;
}

LevelList list_levels(const ReadContentFile& read) {
    LevelList out;
    Reader reader(read);
    std::vector<std::string> scenes;
    json funnels;
    try {
        const json& build = reader.file("build.json");
        if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array())
            throw Failure{"build.json: has no scenes list"};
        // An entry that is not a string still takes a place, since dropping it would shift the
        // build index of the scenes after it.
        for (const json& s : build["scenes"]) scenes.push_back(s.is_string() ? s.get<std::string>() : std::string());
        // Build index 1 is the main scene; its level manager holds the funnels.
        if (scenes.size() < 2) throw Failure{"build.json: names no main scene"};
        json roots = scene_objects(reader, scenes[1]);
        const json* manager = nullptr;
        for (const json& root : roots)
            if ((manager = find_component(root, "LevelManager"))) break;
        if (!manager) throw Failure{scenes[1] + ": has no LevelManager"};
        // Copied out, because manager points into roots, which is gone once the try block ends.
        funnels = manager->value("levelFunnels", json::array());
        if (!funnels.is_array()) throw Failure{scenes[1] + ": levelFunnels is not a list"};
    } catch (const Failure& f) {
        out.errors.push_back(f.text);
        return out;
    } catch (const std::exception& e) {  // a field of the wrong type
        // The library's message names no file. Once the scene names are known the fault is put
        // down to the main scene, before that to build.json.
        out.errors.push_back(scenes.size() > 1 ? scenes[1] + ": " + e.what() : std::string("build.json: ") + e.what());
        return out;
    }

    for (const json& funnel : funnels) {
        std::string name = funnel.is_object() ? funnel.value("configValue", std::string("?")) : "?";
        // A funnel that is not an object gets an empty list and so makes no rows.
        const json numbers = funnel.is_object() ? funnel.value("sceneNumbers", json::array()) : json::array();
        int position = 0;
        for (const json& n : numbers) {
            LevelRow row;
            row.funnel = name;
            // Counted up before the scene is looked at, so a row that fails does not shift the
            // level numbers after it.
            row.position = position++;
            try {
                // Scene number n is build index n + 1.
                if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() + 1 >= static_cast<long long>(scenes.size()))
                    throw Failure{"scene number " + n.dump() + " is not in build.json"};
                row.scene = scenes[static_cast<size_t>(n.get<long long>() + 1)];
                Counts c;
                // Counts go into c first and reach the row only when the whole scene was read, so
                // a failed row shows zeros and not part of a scene.
                for (const json& root : scene_objects(reader, row.scene)) count(root, c);
                row.people = c.people;
                row.aliens = c.aliens;
                row.infected = c.infected;
                row.jammers = c.jammers;
                row.scripted = c.scripted;
                // The game's own rules: a timer on ordinary levels past number 17, the bonus level after each
                // zone's fifth.
                row.timer = !c.action && row.position > 17;
                // Boss wins over action, and action over the position. Positions 5, 11 and 17
                // leave remainder 5 and are special; 17 has no timer yet, while 23 is special with
                // one.
                row.kind = c.boss ? "boss" : c.action ? "action" : row.position % 6 == 5 ? "special" : "ordinary";
            } catch (const Failure& f) {
                row.error = f.text;
            } catch (const std::exception& e) {
                row.error = (row.scene.empty() ? std::string("build.json") : row.scene) + ": " + e.what();
            }
            // Failed rows are kept too, so that the listing shows the gap and ok() can see it.
            out.rows.push_back(std::move(row));
        }
    }
    return out;
}

ReadContentFile read_from_folder(const std::string& folder) {
    // The folder is captured by value, so the returned function can outlive the argument. An empty
    // file gives an empty text, not nullopt.
    return [folder](const std::string& relative) -> std::optional<std::string> {
        std::ifstream in(folder + "/" + relative, std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream s;
        s << in.rdbuf();
        if (in.bad()) return std::nullopt;
        return s.str();
    };
}

}  // namespace zelk
