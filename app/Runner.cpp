#include "app/Runner.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/Autoplayer.h"
#include "app/Drawing.h"
#include "app/HotReload.h"
#include "app/Targets.h"
#include "engine/Engine.h"
#include "engine/audio/Mixer.h"
#include "engine/assets/Assets.h"
#include "engine/content/SceneManager.h"
#include "engine/content/StateDump.h"
#include "engine/core/Time.h"
#include "engine/core/Screen.h"
#include "engine/external/Haptics.h"
#include "engine/external/OfflineAnalytics.h"
#include "engine/external/PublisherSimulator.h"
#include "engine/external/Services.h"
#include "engine/input/Script.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/LogFile.h"
#include "engine/services/Prefs.h"
#include "engine/services/SafeFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenArea.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/LevelManager.h"
#include "platform/PublisherPanels.h"
#include "platform/gl/Glyphs.h"
#include "publisher/HongbaoCtrl.h"
#include "publisher/HongbaoData.h"
#include "publisher/Kavo.h"
#include "platform/sdl/DesktopLoop.h"
#include "platform/sdl/SdlAudioOutput.h"
#include "platform/sdl/Window.h"

namespace zelk {

namespace {

using namespace engine;

// Screenshots report the same way wherever they are taken. The writer's own errors already name
// the file.
bool reported(bool ok, const std::filesystem::path& file, const std::string& error) {
    if (ok)
        Log::info("screenshot ", file.string());
    else if (error.find(file.string()) != std::string::npos)
        Log::error(error);
    else
        Log::error("screenshot ", file.string(), ": ", error.empty() ? std::string("not written") : error);
    return ok;
}

// A canvas of its own above the game with one backed text panel: the developer's on-screen notes.
struct NotePanel {
    const char* root;
    const char* panel;
    int sortOrder;
    Vec2 anchor;  // also the pivot
    Vec2 position, size, textSize;
    Color back;
    int fontSize;
};

SceneObject& make_note_panel(World& world, const NotePanel& p) {
    SceneObject& root = world.create(p.root);
    root.add_component<Canvas>().sortOrder = p.sortOrder;
    root.add_component<UIRect>();
    SceneObject& panel = world.create(p.panel, &root);
    UIRect& r = panel.add_component<UIRect>();
    r.anchorMin = r.anchorMax = r.pivot = p.anchor;
    r.anchoredPosition = p.position;
    r.sizeDelta = p.size;
    Image& back = panel.add_component<Image>();
    back.color = p.back;
    back.raycastTarget = false;
    Text& text = world.create("Text", &panel).add_component<Text>();
    text.fontSize = p.fontSize;
    text.alignment = TextAlignment::MiddleLeft;
    text.object().add_component<UIRect>().sizeDelta = p.textSize;
    return root;
}

// The F3 overlay's figures, drawn as an interface text above everything.
SceneObject& make_overlay(World& world) {
    return make_note_panel(world, {"Overlay", "Figures", 32767, {0, 1}, {12, -12}, {760, 100}, {740, 100}, {0, 0, 0, 0.55f}, 30});
}

// Why the last hot reload kept the old level, across the bottom of the screen until one succeeds.
SceneObject& make_reload_message(World& world) {
    return make_note_panel(world,
                           {"Reload Message", "Panel", 32766, {0.5f, 0}, {0, 24}, {1040, 160}, {1010, 150},
                            {0.35f, 0, 0, 0.8f}, 26});
}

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
    const bool headless = o.headless || o.list_objects;
    // So are the publisher settings.
    PublisherSettings publisher;
    if (o.publisher) {
        std::string error;
        std::optional<PublisherSettings> read = read_publisher_settings(*o.publisher, error);
        if (!read) {
            std::fprintf(stderr, "zelk: publisher settings %s\n", error.c_str());
            return 2;
        }
        publisher = std::move(*read);
    }
    if (o.channel) publisher.channel = *o.channel;

    EngineSettings settings;
    settings.data_directory = o.data_dir;
    settings.seed = o.seed ? o.seed : std::optional<uint64_t>(0);  // headless runs repeat by default
    // A window runs on the measured frame time unless a fixed one is asked for.
    if (o.fixed_dt || headless) settings.fixed_frame_time = o.fixed_dt ? *o.fixed_dt : 1.0 / 60.0;
    if (o.content) Assets::set_root(*o.content);
    // Opened before the engine, so what it reports on start (a damaged preferences file kept aside)
    // is in the log too. The last run's log is kept as zelk.log.1.
    if (o.data_dir) App::set_data_directory(*o.data_dir);
    LogFile log_file(App::data_directory() / "zelk.log");
    Engine engine(settings);
    World& world = engine.world();
    std::unique_ptr<platform::Window> window;
    // --screen is the frame; a landscape one letterboxes the portrait game inside it.
    const ScreenArea area = screen_area(o.screen_width, o.screen_height);
    if (!headless || o.screenshot_at) {  // text would vanish from every picture without a font
        std::string error;
        if (gl::default_font_file(&error).empty()) {
            std::fprintf(stderr, "zelk: %s\n", error.c_str());
            return 1;
        }
    }
    if (headless) {
        Screen::set_size(area.width, area.height);
    } else {
        std::string error;
        platform::WindowOptions wanted;
        wanted.width = o.screen_width, wanted.height = o.screen_height;  // shrunk to fit the display
        window = platform::Window::open(wanted, &error);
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
    Kavo::ResetAll();  // nothing waits on answers of an earlier run in this process
    {
        auto simulator = std::make_unique<PublisherSimulator>(Services::events());
        simulator->set_settings(publisher);
        simulator->set_interactive(!headless);
        Services::install(std::move(simulator));
    }
    Services::attach(world);
    Log::info("zelk ", App::version(), ", seed ", engine.seed(), ", data in ", App::data_directory().string());
    // Otherwise the player learns of it only when the first coin is not kept.
    if (std::string why; !App::data_directory_writable(&why))
        Log::warning(why, "; nothing is kept this session (coins and settings, the save file, zelk.log), "
                     "the game plays on. Choose another with --data-dir or $ZELK_DATA_DIR");

    // The red-packet day count reads the simulated local time when the settings give one.
    HongbaoStarter::HongbaoCtrl::Reset();
    if (publisher.local_time)
        HongbaoStarter::SetLocalClock(
            [start = *publisher.local_time] { return start + static_cast<int64_t>(Time::real_time()); });
    else
        HongbaoStarter::SetLocalClock({});
    // The vibration switch holds across restarts.
    Services::haptics().set_enabled(prefs().get_int("taptic", 1) == 1);

    SceneManager& scenes = world.extension<SceneManager>();
    LevelManager::standaloneLevelNo = o.level.value_or(0);
    if (o.scene) {
        if (!std::filesystem::is_regular_file(*o.scene)) {
            std::fprintf(stderr, "zelk: no scene file %s\n", o.scene->c_str());
            return 2;
        }
        scenes.load_build_list();  // a level run on its own may still load others by index
        LevelManager::standaloneScene.clear();
        if (!scene_file_holds_level(*o.scene)) {
            scenes.load_file_async(*o.scene);
        } else if (!play_level_alone(world, *o.scene)) {
            std::fprintf(stderr, "zelk: no main scene (build index 1) in %s to play the level with\n", Assets::root().c_str());
            return 1;
        }
    } else if (!scenes.load_build_list() || scenes.build_count() == 0) {
        std::fprintf(stderr, "zelk: no build list in %s\n", Assets::root().c_str());
        return 1;
    } else {
        LevelManager::standaloneScene.clear();
        scenes.load_async(0);
    }
    // Listing objects without a run length waits for the scene to be up: the scene file, or the
    // first scene after the splash, two frames after it arrived so that its starts have run.
    const bool list_when_up = o.list_objects && !o.max_seconds && !o.script;
    const int listed_index = o.scene ? -1 : (scenes.build_count() > 1 ? 1 : 0);
    uint64_t up_since = 0;
    auto scene_up = [&]() {
        const bool loaded = listed_index < 0 ? scenes.scene_count() > 0 : scenes.scene_by_build_index(listed_index).is_loaded();
        if (!loaded) return false;
        if (!up_since) up_since = world.frame_count();
        return world.frame_count() >= up_since + 2;
    };
    constexpr double list_time_limit = 30;  // seconds of frames; a scene that never comes is reported

    Drawing drawing;
    if (headless) drawing.set_frame_size(o.screen_width, o.screen_height);
    // A screenshot asked for (by --screenshot-at or the script) that is not written fails the run.
    bool screenshot_failed = false;
    std::vector<std::filesystem::path> pending_shots;  // with a window: taken after the frame's drawing
    auto shoot = [&](const std::filesystem::path& file) {
        if (window) {
            pending_shots.push_back(file);
            return;
        }
        std::string error;
        screenshot_failed |= !reported(drawing.screenshot_offscreen(world, file, &error), file, error);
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
    Autoplayer* autoplayer = nullptr;
    if (o.autoplay) {
        AutoplaySettings a;
        a.accept_offers = o.autoplay_accept;
        a.levels = o.autoplay_levels;
        autoplayer = &Autoplayer::install(world, std::move(a));
    }
    std::unique_ptr<ScriptRecorder> recorder;
    if (o.record) recorder = std::make_unique<ScriptRecorder>(world);

    bool shot = false;
    // Asks for the --screenshot-at shot once its time has come; with a window it is taken in this
    // frame's drawing, so it must be asked for before that.
    auto screenshot_due = [&]() {
        if (o.screenshot_at && !shot && world.unscaled_time() + 1e-9 >= *o.screenshot_at) {
            shoot(*o.screenshot_file);
            shot = true;
        }
    };
    // A listing after a script lists where the script ended.
    auto keep_running = [&]() { return !(player && (o.quit_after_script || o.list_objects) && player->finished()); };
    bool drawing_failed = false;
    if (window) {
        platform::DesktopLoop loop(engine, *window);
        Ref<SceneObject> overlay;  // made on first use; a scene change may take it, then it is made again
        platform::PublisherPanels publisher_panels;
        // Hot reload: F5, or with --watch a change of the level's files, polled once a second.
        std::string reload_message;
        Ref<SceneObject> reload_panel;
        FileWatch watch;
        std::filesystem::path watched;
        auto next_poll = std::chrono::steady_clock::now();
        auto reload = [&]() {
            ReloadDecision d = hot_reload(world);
            reload_message = d.reload ? std::string() : d.message;
            if (d.reload && !watched.empty()) watch.watch(level_files(watched, Assets::root()));
        };
        loop.set_key([&](platform::Key) { reload(); });
        loop.set_draw([&](int w, int h) {
            screenshot_due();
            if (o.watch && std::chrono::steady_clock::now() >= next_poll) {
                next_poll = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                std::filesystem::path file = current_level_file(world);
                if (file != watched) {
                    watched = file;
                    watch.watch(file.empty() ? std::vector<std::filesystem::path>{} : level_files(file, Assets::root()));
                } else if (watch.changed()) {
                    reload();
                }
            }
            if (!reload_message.empty() && !reload_panel) reload_panel = make_reload_message(world);
            if (reload_panel) {
                reload_panel->set_active(!reload_message.empty());
                if (!reload_message.empty()) reload_panel->get_component_in_children<Text>()->text = reload_message;
            }
            bool show = loop.overlay().visible();
            if (show && !overlay) overlay = make_overlay(world);
            if (overlay) {
                overlay->set_active(show);
                if (show) overlay->get_component_in_children<Text>()->text = loop.overlay().text();
            }
            if (auto* simulator = dynamic_cast<PublisherSimulator*>(&Services::bridge()))
                publisher_panels.update(world, *simulator);
            std::string error;
            if (!drawing.draw(world, w, h, &error)) {
                Log::error("drawing: ", error);
                drawing_failed = true;
                App::quit();
                return;
            }
            loop.overlay().set_draw_calls(drawing.draw_calls());
            for (const std::filesystem::path& file : pending_shots)
                screenshot_failed |= !reported(Drawing::save_current(w, h, file, &error), file, error);
            pending_shots.clear();
            if (!keep_running()) App::quit();
        });
        // F12: the loop logs the outcome; only the reason is added here.
        loop.set_screenshot([](const std::filesystem::path& file, int w, int h) {
            std::string error;
            const bool ok = Drawing::save_current(w, h, file, &error);
            if (!ok) Log::error(error);
            return ok;
        });
        loop.set_max_seconds(o.max_seconds);
        loop.run();
    } else {
        const double limit = o.max_seconds ? *o.max_seconds : list_when_up ? list_time_limit : -1;
        while (!App::quit_requested()) {
            world.step();
            screenshot_due();
            if (list_when_up && scene_up()) break;
            if (limit >= 0 && world.unscaled_time() + 1e-9 >= limit) break;
            if (!keep_running()) break;
        }
    }

    int status = 0;
    if (o.list_objects) {
        if (list_when_up && !scene_up()) {
            std::fprintf(stderr, "zelk: the scene was not up after %g s; listing what there is\n", list_time_limit);
            status = 1;
        }
        std::fputs(object_list(world).c_str(), stdout);
    }
    for (const std::filesystem::path& file : pending_shots)
        screenshot_failed |= !reported(false, file, "the run ended before it was drawn");
    if (o.screenshot_at && !shot) {
        char when[96];
        std::snprintf(when, sizeof when, "the run ended after %.3g s, before the %g s it was asked for",
                      world.unscaled_time(), *o.screenshot_at);
        screenshot_failed |= !reported(false, *o.screenshot_file, when);
    }
    if (screenshot_failed || drawing_failed) {
        std::fprintf(stderr, "zelk: %s (see %s)\n", drawing_failed ? "drawing failed" : "a screenshot was not written",
                     (App::data_directory() / "zelk.log").c_str());
        status = 1;
    }
    if (autoplayer && !autoplayer->all_won()) {
        if (autoplayer->levels().empty()) std::fprintf(stderr, "zelk: the autoplayer decided no level\n");
        status = 1;
    }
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
