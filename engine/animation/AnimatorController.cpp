// An animator controller, controllers/<name>.json:
//   {"parameters": {"AnimInt": "int", "Speed": {"float": 1}, "Offset": "float",
//                   "Duck": "trigger", "Force Run": "bool"},
//    "selectBy": "AnimInt",
//    "crossfade": 0.1,
//    "states": [
//      {"name": "Idle", "clip": "idle", "whenInt": 0},
//      {"name": "Walk", "clip": "walk", "whenInt": 1, "speedParameter": "Speed", "offsetParameter": "Offset"},
//      {"name": "Duck", "clip": "duck", "speed": 1.5}],
//    "transitions": [{"trigger": "Duck", "to": "Duck", "from": ["Idle", "Walk"], "crossfade": 0.05}]}
// A parameter is its kind ("float", "int", "bool", "trigger") or {kind: default}. "selectBy" names
// the int parameter whose value picks the state with that "whenInt". "start" may name the state
// entered when that value picks none (the first state otherwise). A transition without "from"
// leaves any state. "crossfade" is in seconds, 0 by default. A broken entry is reported and left
// out.
#include "engine/animation/AnimatorController.h"

#include <nlohmann/json.hpp>

#include <memory>

#include "engine/assets/AssetJson.h"
#include "engine/assets/Assets.h"
#include "engine/reflect/Registration.h"
#include "engine/render/NameHash.h"

namespace engine {

// These texts are also the spelling accepted in controller files, because kind_named() compares
// against them; changing one changes the file format. The "?" is reached only by a value outside
// the enumerators.
std::string_view to_string(ParameterKind kind) {
    switch (kind) {
        case ParameterKind::Float: return "float";
        case ParameterKind::Int: return "int";
        case ParameterKind::Bool: return "bool";
        case ParameterKind::Trigger: return "trigger";
    }
    return "?";
}

void AnimatorParameter::reflect(Fields<AnimatorParameter>& f) {
    f.field("name", &AnimatorParameter::name);
    f.field("id", &AnimatorParameter::id);
    f.field("kind", &AnimatorParameter::kind);
    f.field("number", &AnimatorParameter::number);
    f.field("integer", &AnimatorParameter::integer);
    f.field("flag", &AnimatorParameter::flag);
}

// The first match wins, as in Animator::parameter(), so both settle on the same entry if two names
// ever hash to one id.
int AnimatorController::find_parameter(int id) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == id) return static_cast<int>(i);
    return -1;
}

int AnimatorController::find_parameter(std::string_view name) const { return find_parameter(name_hash(name)); }

int AnimatorController::find_state(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// An empty whenInt never equals an int, so a state without one is not selected by any value, 0
// included.
int AnimatorController::state_for(int value) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].whenInt == value) return static_cast<int>(i);
    return -1;
}

namespace {

using asset_json::Json;

std::optional<ParameterKind> kind_named(std::string_view name) {
    for (ParameterKind k : {ParameterKind::Float, ParameterKind::Int, ParameterKind::Bool, ParameterKind::Trigger})
        if (to_string(k) == name) return k;
    return std::nullopt;
}

// Accepts "float" or {"float": 1}. In the second form the only key is the kind and its value the
// default. An unknown kind or another shape drops the parameter, and later references to its name
// then fail in parameter_ref().
void read_parameter(asset_json::Reader& reader, AnimatorController& c, const std::string& name, const Json& v,
                    const std::string& field) {
    AnimatorParameter p{name, name_hash(name)};
    const Json* value = nullptr;
    std::string kind_text;
    if (v.is_string()) {
        kind_text = v.get<std::string>();
    } else if (v.is_object() && v.size() == 1) {
        kind_text = v.begin().key();
        value = &v.begin().value();
    } else {
        reader.problem(field, "expected a kind (\"float\", \"int\", \"bool\", \"trigger\") or {kind: default}, found " +
                                  asset_json::describe(v));
        return;
    }
    auto kind = kind_named(kind_text);
    if (!kind) {
        reader.problem(field, "unknown parameter kind \"" + kind_text + "\" (expected float, int, bool or trigger)");
        return;
    }
    p.kind = *kind;
    // An unusable default costs only the default: the parameter is still added with 0 or false, so
    // states and transitions can refer to it.
    if (value) {
        const std::string at = asset_json::member(field, kind_text);
        if (p.kind == ParameterKind::Float) {
            if (auto f = reader.number(*value, at)) p.number = *f;
        } else if (p.kind == ParameterKind::Int) {
            if (auto i = reader.integer(*value, at)) p.integer = *i;
        } else if (auto b = reader.boolean(*value, at)) {
            p.flag = *b;
        }
    }
    c.parameters.push_back(std::move(p));
}

// The index of a named parameter of `kind`, or -1 with a report.
int parameter_ref(asset_json::Reader& reader, const AnimatorController& c, const Json& v, const std::string& field,
                  ParameterKind kind) {
    // Looks only at parameters already in `c`, so they must all be read before anything that names
    // one.
    auto name = reader.text(v, field);
    if (!name) return -1;
    const int i = c.find_parameter(*name);
    if (i < 0) {
        reader.problem(field, "no parameter \"" + *name + "\"");
        return -1;
    }
    // Animator reads .number, .integer or .flag through the stored index without looking at the
    // kind again. A Bool accepted as a speedParameter would multiply the speed by its unused
    // number, 0, and freeze the state.
    if (c.parameters[static_cast<size_t>(i)].kind != kind) {
        reader.problem(field, "\"" + *name + "\" is " + std::string(to_string(c.parameters[static_cast<size_t>(i)].kind)) +
                                  ", expected " + std::string(to_string(kind)));
        return -1;
    }
    return i;
}

// Finds only states already added, which is why "start" and the transitions are read after the
// whole state list.
int state_ref(asset_json::Reader& reader, const AnimatorController& c, const Json& v, const std::string& field) {
    auto name = reader.text(v, field);
    if (!name) return -1;
    const int i = c.find_state(*name);
    if (i < 0) reader.problem(field, "no state \"" + *name + "\"");
    return i;
}

// A missing, unusable or repeated name drops the state, since transitions could not tell it from
// another. Other faults keep it: without a clip it holds the bones still, and a bad parameter
// reference stays -1, which Animator skips.
void read_state(asset_json::Reader& reader, AnimatorController& c, const Json& v, const std::string& field) {
    if (!v.is_object()) {
        reader.problem(field, "expected a state {\"name\": ..., \"clip\": ...}, found " + asset_json::describe(v));
        return;
    }
    reader.check_keys(v, field, {"name", "clip", "whenInt", "speed", "speedParameter", "offsetParameter"});
    AnimatorState s;
    auto name_it = v.find("name");
    if (name_it == v.end()) {
        reader.problem(asset_json::member(field, "name"), "missing");
        return;
    }
    auto name = reader.text(*name_it, asset_json::member(field, "name"));
    if (!name) return;
    if (c.find_state(*name) >= 0) {
        reader.problem(asset_json::member(field, "name"), "a second state \"" + *name + "\"");
        return;
    }
    s.name = *name;
    if (auto it = v.find("clip"); it != v.end())
        if (auto clip = reader.text(*it, asset_json::member(field, "clip"))) {
            std::string why;
            s.clip = Assets::load<AnimationClip>(*clip, &why);
            if (!s.clip) reader.problem(asset_json::member(field, "clip"), why);
        }
    if (auto it = v.find("whenInt"); it != v.end()) {
        s.whenInt = reader.integer(*it, asset_json::member(field, "whenInt"));
        // `s` is not in the list yet, so a match is an earlier state. Both keep the number but
        // state_for() returns the earlier one, leaving this one to be entered by a transition or
        // as the start state.
        if (s.whenInt && c.state_for(*s.whenInt) >= 0)
            reader.problem(asset_json::member(field, "whenInt"),
                           "state \"" + c.states[static_cast<size_t>(c.state_for(*s.whenInt))].name + "\" already has " +
                               std::to_string(*s.whenInt));
    }
    if (auto it = v.find("speed"); it != v.end()) s.speed = reader.number(*it, asset_json::member(field, "speed")).value_or(1);
    if (auto it = v.find("speedParameter"); it != v.end())
        s.speedParameter = parameter_ref(reader, c, *it, asset_json::member(field, "speedParameter"), ParameterKind::Float);
    if (auto it = v.find("offsetParameter"); it != v.end())
        s.offsetParameter =
            parameter_ref(reader, c, *it, asset_json::member(field, "offsetParameter"), ParameterKind::Float);
    // A state's index counts the accepted states, not the entries in the file: if the second of
    // three is dropped, the third gets index 1.
    c.states.push_back(std::move(s));
}

void read_transition(asset_json::Reader& reader, AnimatorController& c, const Json& v, const std::string& field) {
    if (!v.is_object()) {
        reader.problem(field, "expected a transition {\"trigger\": ..., \"to\": ...}, found " + asset_json::describe(v));
        return;
    }
    reader.check_keys(v, field, {"trigger", "to", "from", "crossfade"});
    AnimatorTransition t;
    // Both keys are checked up front because at() throws on a missing one.
    for (const char* key : {"trigger", "to"})
        if (!v.contains(key)) {
            reader.problem(asset_json::member(field, key), "missing");
            return;
        }
    t.trigger = parameter_ref(reader, c, v.at("trigger"), asset_json::member(field, "trigger"), ParameterKind::Trigger);
    t.to = state_ref(reader, c, v.at("to"), asset_json::member(field, "to"));
    if (auto it = v.find("from"); it != v.end()) {
        const std::string at = asset_json::member(field, "from");
        if (!it->is_array()) {
            reader.problem(at, "expected a list of state names, found " + asset_json::describe(*it));
            return;
        }
        for (size_t i = 0; i < it->size(); ++i)
            if (int s = state_ref(reader, c, (*it)[i], asset_json::element(at, i)); s >= 0) t.from.push_back(s);
        // An empty t.from means any state to choose_state(), so keeping this transition would let
        // a list of misspelt names fire from everywhere.
        if (t.from.empty()) return;  // it leaves none of the states named
    }
    // An unusable number leaves the optional empty, and the controller's crossfade applies. An
    // explicit 0 is different: it is a value, so the change is a hard cut even if the controller
    // fades over 0.1 seconds.
    if (auto it = v.find("crossfade"); it != v.end()) t.crossfade = reader.number(*it, asset_json::member(field, "crossfade"));
    // Checked last, so a bad trigger and a bad target are both reported in one load. Animator
    // indexes with both values unchecked, so -1 must not get through.
    if (t.trigger >= 0 && t.to >= 0) c.transitions.push_back(std::move(t));
}

template <class F>
void each_in_list(asset_json::Reader& reader, const Json& json, const char* key, F&& read) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (!it->is_array()) {
        reader.problem(key, "expected a list, found " + asset_json::describe(*it));
        return;
    }
    // The reported position is the index in the file, counting entries that were dropped.
    for (size_t i = 0; i < it->size(); ++i) read((*it)[i], asset_json::element(key, i));
}

// The order is fixed by the references: parameters, then selectBy and the states that name them,
// then the start state and transitions that name states. Only text that does not parse or a lack
// of usable states fails the load; other problems are reported and a controller is still returned.
std::shared_ptr<Asset> load_controller(const AssetFile& file, std::string& error) {
    asset_json::Reader reader(file);
    Json json;
    if (!reader.parse(json, error)) return nullptr;
    reader.check_keys(json, "", {"parameters", "selectBy", "start", "crossfade", "states", "transitions"});
    auto c = std::make_shared<AnimatorController>();
    if (auto it = json.find("parameters"); it != json.end()) {
        if (it->is_object())
            for (auto p = it->begin(); p != it->end(); ++p)
                read_parameter(reader, *c, p.key(), p.value(), asset_json::member("parameters", p.key()));
        else
            reader.problem("parameters", "expected an object of named parameters, found " + asset_json::describe(*it));
    }
    if (auto it = json.find("selectBy"); it != json.end())
        c->selectBy = parameter_ref(reader, *c, *it, "selectBy", ParameterKind::Int);
    each_in_list(reader, json, "states", [&](const Json& v, const std::string& f) { read_state(reader, *c, v, f); });
    // Guarantees that startState's default of 0 is a valid index, which choose_state() relies on
    // when it enters the first state.
    if (c->states.empty()) {
        error = "states: no usable state";
        return nullptr;
    }
    // A name that is not found leaves startState at 0 instead of storing -1, which enter() would
    // use as an index.
    if (auto it = json.find("start"); it != json.end())
        if (int s = state_ref(reader, *c, *it, "start"); s >= 0) c->startState = s;
    if (auto it = json.find("crossfade"); it != json.end()) c->crossfade = reader.number(*it, "crossfade").value_or(0);
    each_in_list(reader, json, "transitions",
                 [&](const Json& v, const std::string& f) { read_transition(reader, *c, v, f); });
    return c;
}

}  // namespace

// Taking the type name from the class's own constant keeps the registration and AnimatorController
// in step.
ZELK_REGISTRATION(ControllerFiles) { Assets::register_type({std::string(AnimatorController::asset_type), "controllers", {".json"}, &load_controller}); }

}  // namespace engine
