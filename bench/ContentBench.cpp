// Loading, spawning and dumping at the sizes a level reaches. Each benchmark reports its figure
// next to its goal; the files are generated into a temporary folder first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/content/SceneManager.h"
#include "engine/content/StateDump.h"
#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "engine/reflect/Reflect.h"
#include "engine/services/Log.h"

namespace bench {

using namespace engine;

// One stop of a Walker's route, nested inside the component's JSON, so loading the scene also
// covers a list of records and not just plain values.
struct Waypoint {
    ZELK_RECORD(Waypoint)
    Vec3 position;
    float wait = 0;
};
void Waypoint::reflect(Fields<Waypoint>& f) { f.field("position", &Waypoint::position).field("wait", &Waypoint::wait); }

// Stands in for a typical gameplay component: numbers, text, a list of records and an object
// reference. The names given in reflect must match the keys that Folder::components writes.
class Walker : public Behaviour {
public:
    ZELK_COMPONENT(Walker)
    float speed = 1;
    // Reflected but left out of the generated JSON, so it keeps this default.
    int lives = 3;
    std::string label;
    std::vector<Waypoint> route;
    Ref<SceneObject> target;
};
void Walker::reflect(Fields<Walker>& f) {
    f.field("speed", &Walker::speed).field("lives", &Walker::lives).field("label", &Walker::label);
    f.field("route", &Walker::route).field("target", &Walker::target);
}
ZELK_REGISTER(Walker)

class Tint : public Behaviour {
public:
    ZELK_COMPONENT(Tint)
    Color color = Color::white();
    Vec3 offset;
    // Written in the JSON as an object id plus a type, such as "#g7:Walker", so it points at a
    // component where Walker::target points at an object.
    Ref<Walker> walker;
};
void Tint::reflect(Fields<Tint>& f) { f.field("color", &Tint::color).field("offset", &Tint::offset).field("walker", &Tint::walker); }
ZELK_REGISTER(Tint)

class Flag : public Behaviour {
public:
    ZELK_COMPONENT(Flag)
    bool on = false;
    Quat turn;
};
void Flag::reflect(Fields<Flag>& f) { f.field("on", &Flag::on).field("turn", &Flag::turn); }
ZELK_REGISTER(Flag)

void register_content_bench_types() {
    // These calls come before any generated file is loaded, because the JSON names its components
    // by type.
    zelk_register_Walker();
    zelk_register_Tint();
    zelk_register_Flag();
}

namespace fs = std::filesystem;

// 2,000 objects in 200 groups of 10, three components each.
struct Folder {
    // The process id keeps two benchmark runs at the same time from sharing, or deleting, each
    // other's files.
    fs::path root = fs::temp_directory_path() / ("zelk-bench-" + std::to_string(::getpid()));
    Folder() {
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
        // Both streams close when the constructor returns, so the files are complete before a
        // benchmark can read them.
        std::ofstream scene(root / "scenes/big.json");
        scene << "{\"objects\": [";
        for (int g = 0; g < 200; ++g) {
            scene << (g ? "," : "") << "{\"name\": \"Group\", \"id\": \"g" << g << "\", \"position\": [" << g
                  << ", 0, 0], " << components(g, true) << ", \"children\": [";
            // Nine members plus their group make 10 objects, and 200 groups make the 2,000 that
            // the load benchmark checks for.
            for (int c = 0; c < 9; ++c)
                scene << (c ? "," : "") << "{\"name\": \"Member\", \"position\": [0, " << c << ", 0], "
                      << components(g, false) << "}";
            scene << "]}";
        }
        scene << "]}";
        std::ofstream tmpl(root / "templates/crowd.json");
        tmpl << "{\"name\": \"Crowd\", \"id\": \"top\", " << components(0, false, "#top") << ", \"children\": [";
        // The root and 49 children make 50 objects, all of them aiming at the root's id "top".
        for (int c = 0; c < 49; ++c) tmpl << (c ? "," : "") << "{\"name\": \"Person\", " << components(0, false, "#top") << "}";
        tmpl << "]}";
    }
    ~Folder() { fs::remove_all(root); }
    // Returns the components entry without enclosing braces, to be placed inside an object's JSON.
    // `group` changes only the label. With no target given, g = 7 yields "#g7", so a lead refers
    // to itself and its members refer to their lead.
    static std::string components(int g, bool group, std::string target = "") {
        if (target.empty()) target = "#g" + std::to_string(g);
        return std::string("\"components\": [{\"type\": \"Walker\", \"speed\": 2.5, \"label\": \"") +
               (group ? "lead" : "member") +
               "\", \"route\": [{\"position\": [1, 0, 2], \"wait\": 1}, {\"position\": [3, 0, 4]}], \"target\": \"" +
               target + "\"}, {\"type\": \"Tint\", \"color\": \"#FF8800\", \"walker\": \"" + target +
               ":Walker\"}, {\"type\": \"Flag\", \"on\": true, \"turn\": [0, 90, 0]}]";
    }
};

// Built on first use and shared by the benchmarks here, so the files are written once, outside the
// timed loops, and removed at program exit.
Folder& folder() {
    static Folder f;
    return f;
}

// The inverted rate gives seconds per item: 10 iterations of 1 item in 0.25 s are 40 items a
// second, shown as 25 ms.
void per_item(benchmark::State& state, double items, const char* goal) {
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(state.iterations()) * items,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(goal);
}

void LoadScene2000Objects6000Components(benchmark::State& state) {
    Log::set_console_enabled(false);
    Assets::set_root(folder().root);
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        // The timed part includes reading the file, since the path is loaded anew in each
        // iteration.
        Scene s = world->extension<SceneManager>().load_file(folder().root / "scenes/big.json");
        benchmark::DoNotOptimize(s);
        state.PauseTiming();  // tearing the world down is not loading
        if (world->object_count() != 2000) state.SkipWithError("scene did not load");
        world.reset();
        state.ResumeTiming();
    }
    per_item(state, 1, "goal: <= 30 ms per scene load (parse, build, wake)");
}
BENCHMARK(LoadScene2000Objects6000Components)->Unit(benchmark::kMillisecond);

void Spawn50ObjectTemplate1000Times(benchmark::State& state) {
    Log::set_console_enabled(false);
    Assets::set_root(folder().root);
    // Loaded once, before the loop, so parsing the template is not part of the spawn figure. The
    // asset root must be set first.
    AssetRef<Template> crowd = Assets::load<Template>("crowd");
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        // One iteration creates 50,000 objects. A new world each time keeps them from piling up
        // across iterations.
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(instantiate(*crowd));
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    // The item is the whole batch of 1,000 spawns, to match the goal, not a single spawn.
    per_item(state, 1, "goal: <= 50 ms for 1,000 spawns of 50 objects");
}
BENCHMARK(Spawn50ObjectTemplate1000Times)->Unit(benchmark::kMillisecond);

void StateDump2000Objects(benchmark::State& state) {
    Log::set_console_enabled(false);
    Assets::set_root(folder().root);
    World world;
    // One world serves all iterations, and it is never stepped, so each dump describes the same
    // freshly loaded scene.
    world.extension<SceneManager>().load_file(folder().root / "scenes/big.json");
    size_t bytes = 0;
    for (auto _ : state) {
        std::string d = state_dump(world, nullptr);
        // Keeps the size of the last dump, so a change in time can be told apart from a change in
        // output.
        bytes = d.size();
        benchmark::DoNotOptimize(d);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    per_item(state, 1, "goal: <= 20 ms per dump");
}
BENCHMARK(StateDump2000Objects)->Unit(benchmark::kMillisecond);

}  // namespace bench
