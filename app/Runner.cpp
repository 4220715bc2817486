#include "app/Runner.h"

#include <cstdio>
#include <memory>

#include "app/Drawing.h"
#include "app/Targets.h"
#include "engine/Engine.h"
#include "engine/audio/Mixer.h"
#include "engine/assets/Assets.h"
#include "engine/content/SceneManager.h"
#include "engine/content/StateDump.h"
#include "engine/core/Screen.h"
#include "engine/external/OfflineAnalytics.h"
#include "engine/external/Services.h"
#include "engine/input/Script.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/Prefs.h"
#include "engine/services/SafeFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/LevelManager.h"
#include "platform/sdl/DesktopLoop.h"
#include "platform/sdl/SdlAudioOutput.h"
#include "platform/sdl/Window.h"

namespace zelk {

namespace {

using namespace engine;

// Screenshots report the same way wherever they are taken.
bool reported(bool ok, const std::filesystem::path& file, const std::string& error) {
    if (ok)
        Log::info("screenshot ", file.string());
    else
        Log::error("screenshot ", file.string(), ": ", error);
    return ok;
}

// The F3 overlay's figures, drawn as an interface text above everything.
SceneObject& make_overlay(World& world) {
    SceneObject& root = world.create("Overlay");
    root.add_component<Canvas>().sortOrder = 32767;
    root.add_component<UIRect>();
    SceneObject& panel = world.create("Figures", &root);
    UIRect& r = panel.add_component<UIRect>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 1};
    r.anchoredPosition = {12, -12};
    r.sizeDelta = {760, 100};
    Image& back = panel.add_component<Image>();
    back.color = {0, 0, 0, 0.55f};
    back.raycastTarget = false;
    Text& text = world.create("Text", &panel).add_component<Text>();
    text.fontSize = 30;
    text.alignment = TextAlignment::MiddleLeft;
    text.object().add_component<UIRect>().sizeDelta = {740, 100};
    return root;
}

// Every log line also goes to <data>/zelk.log, the last run's log.
class LogFile {
public:
    explicit LogFile(const std::filesystem::path& file) : file_(std::fopen(file.c_str(), "w")) {
        if (!file_) return;
        id_ = Log::add_listener([this](LogLevel level, std::string_view text) {
            std::fprintf(file_, "[%s] %.*s\n", std::string(to_string(level)).c_str(), static_cast<int>(text.size()),
                         text.data());
            std::fflush(file_);
        });
    }
    ~LogFile() {
        if (id_) Log::remove_listener(id_);
        if (file_) std::fclose(file_);
    }

private:
    std::FILE* file_;
    Log::ListenerId id_ = 0;
};

}  // namespace

int run(const Options& o) {
    if (o.help) {
        std::fputs(usage_text(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("zelk %s\n", std::string(App::version()).c_str());
        return 0;
    }
    // The script is read first: a broken one stops the run before anything starts.
    InputScript script;
    if (o.script) {
        script = load_input_script(*o.script);
        if (!script.ok()) {
            std::fprintf(stderr, "zelk: %s\n", script.error.c_str());
            return 2;
        }
    }
    const bool headless = o.headless;

    EngineSettings settings;
    settings.data_directory = o.data_dir;
    settings.seed = o.seed ? o.seed : std::optional<uint64_t>(0);  // headless runs repeat by default
    // A window runs on the measured frame time unless a fixed one is asked for.
    if (o.fixed_dt || headless) settings.fixed_frame_time = o.fixed_dt ? *o.fixed_dt : 1.0 / 60.0;
    if (o.content) Assets::set_root(*o.content);
    Engine engine(settings);
    LogFile log_file(App::data_directory() / "zelk.log");
    World& world = engine.world();
    std::unique_ptr<platform::Window> window;
    if (headless) {
        Screen::set_size(o.screen_width, o.screen_height);
    } else {
        std::string error;
        window = platform::Window::open({}, &error);
        if (!window) {
            std::fprintf(stderr, "zelk: %s (run with --headless where there is no display)\n", error.c_str());
            return 1;
        }
        Mixer::of(world).set_output(std::make_unique<platform::SdlAudioOutput>());  // the window pumps input
    }
    if (o.remote_config) {
        auto analytics = std::make_unique<OfflineAnalytics>(Services::events());
        analytics->set_remote_config_file(*o.remote_config);
        Services::install(std::move(analytics));
    }
    Services::attach(world);
    Log::info("zelk ", App::version(), ", seed ", engine.seed(), ", data in ", App::data_directory().string());

    SceneManager& scenes = world.extension<SceneManager>();
    LevelManager::standaloneLevelNo = o.level.value_or(0);
    if (o.scene) {
        if (!std::filesystem::is_regular_file(*o.scene)) {
            std::fprintf(stderr, "zelk: no scene file %s\n", o.scene->c_str());
            return 2;
        }
        scenes.load_build_list();  // a level run on its own may still load others by index
        scenes.load_file_async(*o.scene);
    } else if (!scenes.load_build_list() || scenes.build_count() == 0) {
        std::fprintf(stderr, "zelk: no build list in %s\n", Assets::root().c_str());
        return 1;
    } else {
        scenes.load_async(0);
    }

    Drawing drawing;
    std::optional<std::filesystem::path> pending_shot;  // with a window: taken after the frame's drawing
    auto shoot = [&](const std::filesystem::path& file) {
        if (window) {
            pending_shot = file;
            return;
        }
        std::string error;
        reported(drawing.screenshot_offscreen(world, file, &error), file, error);
    };
    ScriptPlayer* player = nullptr;
    if (o.script) {
        ScriptHooks hooks;
        hooks.object_point = [&world](std::string_view path) { return object_screen_point(world, path); };
        hooks.widget_point = [&world](std::string_view path) { return widget_center(world, path); };
        hooks.dump = [&engine](const std::string& file) {
            std::string error;
            if (!write_state_dump(engine.world(), &engine.prefs(), file, &error)) Log::error("dump: ", error);
        };
        hooks.screenshot = [&](const std::string& file) { shoot(file); };
        player = &ScriptPlayer::install(world, std::move(script), std::move(hooks));
    }
    std::unique_ptr<ScriptRecorder> recorder;
    if (o.record) recorder = std::make_unique<ScriptRecorder>(world);

    bool shot = false;
    auto after_frame = [&]() {
        if (o.screenshot_at && !shot && world.unscaled_time() + 1e-9 >= *o.screenshot_at) {
            shoot(*o.screenshot_file);
            shot = true;
        }
        return !(player && o.quit_after_script && player->finished());
    };
    if (window) {
        platform::DesktopLoop loop(engine, *window);
        Ref<SceneObject> overlay;  // made on first use; a scene change may take it, then it is made again
        loop.set_draw([&](int w, int h) {
            bool show = loop.overlay().visible();
            if (show && !overlay) overlay = make_overlay(world);
            if (overlay) {
                overlay->set_active(show);
                if (show) overlay->get_component_in_children<Text>()->text = loop.overlay().text();
            }
            std::string error;
            if (!drawing.draw(world, w, h, &error)) {
                Log::error("drawing: ", error);
                App::quit();
                return;
            }
            loop.overlay().set_draw_calls(drawing.draw_calls());
            if (pending_shot) {
                reported(Drawing::save_current(w, h, *pending_shot, &error), *pending_shot, error);
                pending_shot.reset();
            }
            if (!after_frame()) App::quit();
        });
        loop.set_screenshot([](const std::filesystem::path& file, int w, int h) {
            std::string error;
            return reported(Drawing::save_current(w, h, file, &error), file, error);
        });
        loop.set_max_seconds(o.max_seconds);
        loop.run();
    } else {
        const double limit = o.max_seconds ? *o.max_seconds : -1;
        while (!App::quit_requested()) {
            world.step();
            if (limit >= 0 && world.unscaled_time() + 1e-9 >= limit) break;
            if (!after_frame()) break;
        }
    }

    int status = 0;
    if (o.dump_state) {
        std::string error;
        if (!write_state_dump(world, &engine.prefs(), *o.dump_state, &error)) {
            std::fprintf(stderr, "zelk: %s\n", error.c_str());
            status = 1;
        }
    }
    if (recorder) {
        std::string error;
        if (!recorder->save(*o.record, &error)) {
            std::fprintf(stderr, "zelk: %s\n", error.c_str());
            status = 1;
        }
    }
    return status;
}

}  // namespace zelk
