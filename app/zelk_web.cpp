// The game in a browser page. The page (platform/web/index.html) mounts the stored folder, fetches a
// script named in its address and passes the address's options as the command line; the frames then
// run from the browser's animation frames.
#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Targets.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Mixer.h"
#include "engine/content/SceneManager.h"
#include "engine/content/StateDump.h"
#include "engine/core/Screen.h"
#include "engine/external/Services.h"
#include "engine/input/Input.h"
#include "engine/input/Script.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/LogFile.h"
#include "engine/services/Prefs.h"
#include "engine/services/SafeFile.h"
#include "engine/ui/ScreenArea.h"
#include "engine/ui/UIRect.h"
#include "game/GameTypes.h"
#include "game/LevelManager.h"
#include "platform/gl/Renderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebInput.h"
#include "platform/web/WebPage.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr const char* kStoredFolder = "/data";
// Counted in measured frame time, so it also holds when the world steps by a fixed time.
constexpr double kLogSyncSeconds = 5;

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Everything the frames need; it outlives main(), which returns once the first frame is booked.
struct Session {
    zelk::Options options;
    // Members are destroyed in reverse order: the renderer goes first, then the engine, and the
    // log file after both. This matters when start fails and drops its session.
    std::unique_ptr<LogFile> log_file;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<zelk::gl::Renderer> renderer;
    // Not owned here; null when no script was given.
    ScriptPlayer* player = nullptr;
    // A single slot, filled by the script's hook or by the screenshot_at option and emptied by
    // frame after drawing. A second request before then replaces the first.
    std::optional<std::string> pending_shot;
    // Seconds; zero means that no frame has run yet.
    double last_now = 0;
    double since_log_sync = 0;
    int coins_at_start = 0;
    // What the page's own input did, for the page to show: presses, back keys, the last held point.
    int presses = 0, backs = 0;
    Vec2 last_held;
    bool first_frame = true;
    bool screenshot_taken = false;
    bool finished = false;
};
// Set by start once everything has succeeded and before the loop is booked, so frame can use it
// unchecked.
std::unique_ptr<Session> g_session;

int coins(Engine& engine) { return engine.prefs().get_int("Money"); }

// Ends the run once; later calls return at once. A failed dump turns the status to 1 but does not
// stop the preferences from being saved or the page from being told.
void finish(Session& s) {
    if (s.finished) return;
    s.finished = true;
    int status = 0;
    std::string error;
    if (s.options.dump_state && !write_state_dump(s.engine->world(), &s.engine->prefs(), *s.options.dump_state, &error)) {
        Log::error("dump: ", error);
        status = 1;
    }
    // What the page shows of a scripted run.
    if (!write_state_dump(s.engine->world(), &s.engine->prefs(), "/run/state.json", &error)) {
        Log::error("dump: ", error);
        status = 1;
    }
    // Saved before the sync, so that the sync carries the final preferences along with the latest
    // log lines.
    s.engine->prefs().save();
    zelk::web::sync_storage();
    zelk::web::PageInput input{s.presses, s.backs, s.last_held.x, s.last_held.y, Screen::width(), Screen::height()};
    zelk::web::mark_finished(s.coins_at_start, status, input);
}

// One animation frame: fit the screen, step the world, draw it, take a due screenshot, then test
// for the end. The screen size comes first so that the step and the drawing agree on it.
void frame(void*) {
    Session& s = *g_session;
    if (s.finished) return;
    World& world = s.engine->world();
    const double now = emscripten_get_now() / 1000.0;
    // The first frame has no predecessor to measure from and is taken as a sixtieth of a second.
    double dt = s.last_now > 0 ? now - s.last_now : 1.0 / 60;
    s.last_now = now;

    const zelk::web::CanvasSize canvas = zelk::web::fit_canvas();
    const ScreenArea area = screen_area(canvas.width, canvas.height);
    Screen::set_size(area.width, area.height);
    const auto start = Clock::now();
    // With a fixed frame time the measured dt stays out of the simulation, so the browser's pace
    // does not alter the step length.
    if (world.fixed_frame_time())
        world.step();
    else
        world.step(dt);
    const auto stepped = Clock::now();
    if (Input::pointer_went_down()) ++s.presses;
    if (Input::back_went_down()) ++s.backs;
    if (Input::pointer_held()) s.last_held = Input::pointer_position();
    s.renderer->render(world, area.width, area.height, area.x, area.y);
    const auto drawn = Clock::now();
    // The 1e-9 absorbs rounding: sixty steps of 1/60 may add up to slightly less than 1, and a
    // shot due at 1 would otherwise slip by a frame. screenshot_file must be present whenever
    // screenshot_at is.
    if (s.options.screenshot_at && !s.screenshot_taken && world.unscaled_time() + 1e-9 >= *s.options.screenshot_at) {
        s.pending_shot = s.options.screenshot_file->string();
        s.screenshot_taken = true;
    }
    // Read in the same callback as the drawing, because by default WebGL may clear its buffer once
    // the browser has shown it. The whole canvas is saved, including what lies outside area.
    if (s.pending_shot) {
        std::string error;
        if (zelk::gl::write_png(*s.pending_shot, zelk::gl::read_framebuffer(canvas.width, canvas.height), canvas.width,
                                canvas.height, &error))
            Log::info("screenshot ", *s.pending_shot);
        else
            Log::error("screenshot ", *s.pending_shot, ": ", error);
        // Also cleared after a failure, so a file that can't be written is not tried again on the
        // next frame.
        s.pending_shot.reset();
    }
    if (s.first_frame) {
        s.first_frame = false;
        zelk::web::mark_first_frame();
    }
    zelk::web::mark_frame(ms_between(start, stepped), ms_between(stepped, drawn), world.unscaled_time());

    s.since_log_sync += dt;
    if (s.since_log_sync >= kLogSyncSeconds) {
        s.since_log_sync = 0;
        zelk::web::sync_storage();  // the log is appended to, not written through the safe writer
    }
    const bool script_done = s.player && s.options.quit_after_script && s.player->finished();
    const bool out_of_time = s.options.max_seconds && world.unscaled_time() + 1e-9 >= *s.options.max_seconds;
    if (App::quit_requested() || script_done || out_of_time) {
        // Stops further frames before finish runs; the session stays alive, since finish still
        // reads its world and preferences.
        emscripten_cancel_main_loop();
        finish(s);
    }
}

// Builds the session and books the frames. Returns 2 for an unusable script or scene file and 1
// when WebGL, the build list or the main scene is lacking; on these paths the local session is
// destroyed and no frame is booked.
int start(const zelk::Options& o) {
    auto session = std::make_unique<Session>();
    Session& s = *session;
    s.options = o;
    InputScript script;
    if (o.script) {
        script = load_input_script(*o.script);
        if (!script.ok()) {
            std::fprintf(stderr, "zelk: %s\n", script.error.c_str());
            return 2;
        }
    }
    // Every stored file the game writes goes out to the browser's storage once it is in place.
    set_written_hook([](const std::filesystem::path&) { zelk::web::sync_storage(); });
    // The last argument 0 keeps a ZELK_FONT that is already set.
    setenv("ZELK_FONT", "/fonts/ui-cjk.ttf", 0);

    EngineSettings settings;
    settings.data_directory = o.data_dir ? *o.data_dir : std::filesystem::path(kStoredFolder);
    if (o.seed) settings.seed = o.seed;
    if (o.fixed_dt) settings.fixed_frame_time = *o.fixed_dt;
    Assets::set_root(o.content ? *o.content : std::filesystem::path("/content"));
    // Must precede the log file, whose path is built from App::data_directory().
    App::set_data_directory(*settings.data_directory);
    s.log_file = std::make_unique<LogFile>(App::data_directory() / "zelk.log");
    s.engine = std::make_unique<Engine>(settings);
    World& world = s.engine->world();
    s.coins_at_start = coins(*s.engine);

    std::string error;
    // The order matters: the renderer is created only if the WebGL context opened, and either
    // failure leaves its reason in error.
    if (!zelk::web::open_webgl(&error) || !(s.renderer = zelk::gl::Renderer::create(&error))) {
        std::fprintf(stderr, "zelk: %s\n", error.c_str());
        return 1;
    }
    const zelk::web::CanvasSize canvas = zelk::web::fit_canvas();
    const ScreenArea area = screen_area(canvas.width, canvas.height);
    Screen::set_size(area.width, area.height);
    Mixer::of(world).set_output(std::make_unique<zelk::web::WebAudioOutput>());
    zelk::web::WebInput::install(world);
    Services::attach(world);
    Log::info("zelk ", App::version(), " in the browser, seed ", s.engine->seed(), ", data in ",
              App::data_directory().string());

    SceneManager& scenes = world.extension<SceneManager>();
    zelk::LevelManager::standaloneLevelNo = o.level.value_or(0);
    if (o.scene) {
        if (!std::filesystem::is_regular_file(*o.scene)) {
            std::fprintf(stderr, "zelk: no scene file %s\n", o.scene->c_str());
            return 2;
        }
        scenes.load_build_list();  // a level run on its own may still load others by index
        zelk::LevelManager::standaloneScene.clear();
        // A scene that holds no level is loaded as it is; one that does needs the main scene
        // around it, so play_level_alone can fail.
        if (!zelk::scene_file_holds_level(*o.scene)) {
            scenes.load_file_async(*o.scene);
        } else if (!zelk::play_level_alone(world, *o.scene)) {
            std::fprintf(stderr, "zelk: no main scene (build index 1) to play the level with\n");
            return 1;
        }
    } else if (!scenes.load_build_list() || scenes.build_count() == 0) {
        std::fprintf(stderr, "zelk: no build list in %s\n", Assets::root().c_str());
        return 1;
    } else {
        scenes.load_async(0);
    }
    if (o.script) {
        ScriptHooks hooks;
        hooks.object_point = [&world](std::string_view path) { return zelk::object_screen_point(world, path); };
        hooks.widget_point = [&world](std::string_view path) { return engine::widget_center(world, path); };
        hooks.dump = [&s](const std::string& file) {
            std::string e;
            if (!write_state_dump(s.engine->world(), &s.engine->prefs(), file, &e)) Log::error("dump: ", e);
        };
        // Only notes the file name; frame writes the picture after rendering.
        hooks.screenshot = [&s](const std::string& file) { s.pending_shot = file; };
        s.player = &ScriptPlayer::install(world, std::move(script), std::move(hooks));
    }
    // Moving the pointer leaves the Session at the same address, so the hooks that captured s by
    // reference stay valid.
    g_session = std::move(session);
    // A rate of 0 selects the browser's animation frames, and false makes the call return, so main
    // ends while the frames go on.
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    engine::register_engine_types();
    zelk::register_game_types();
    std::vector<std::string> args(argv + 1, argv + argc);
    zelk::ParsedOptions parsed = zelk::parse_options(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "zelk: %s\n", parsed.error.c_str());
        zelk::web::mark_finished(0, 2, {});
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(zelk::usage_text(), stdout);
        return 0;
    }
    // On success the finished mark comes later, from finish; here only a failed start reports one.
    const int status = start(parsed.options);
    if (status != 0) zelk::web::mark_finished(0, status, {});  // the page shows that it could not start
    return status;
}
