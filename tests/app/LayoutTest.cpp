// The shipped levels laid out on phones from 9:16 to 9:21, on a 3:4 tablet and in a landscape
// window (letterboxed): what the player must see is on screen and nothing important hides it. The
// interface's rectangles come from its UIRects, the tools' from their meshes through the tool camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/camera/Camera.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/external/Services.h"
#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/Log.h"
#include "engine/ui/ScreenArea.h"
#include "engine/ui/UIRect.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "game/LevelManager.h"
#include "game/UIControl.h"
#include "tests/support/TempDir.h"
#include "tools/ChangeTool.h"
#include "tools/RayGun.h"
#include "tools/Scanner.h"

namespace zelk {
namespace {

using namespace engine;
namespace fs = std::filesystem;

// Measures the interface and the hand-held tools as rectangles in one shared pixel space and
// checks that they fit the screen and keep apart. The Layout fixture builds an engine for each
// pairing of screen and level, sets the global screen size and offers the measuring helpers. The
// single test walks one level through its start screen, scanning and shooting, and measures anew
// in each mode because the tools change places. Rectangles are snapshots, so one taken before a
// change of mode doesn't follow the object.
struct Frame {
    const char* name;
    int width, height;  // of the window or the phone's screen
};
// Lets GoogleTest print a frame by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const Frame& f) { return os << f.name; }

std::string show(const ScreenRect& r) {
    return "(" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + ")-(" + std::to_string(r.max.x) + ", " +
           std::to_string(r.max.y) + ")";
}

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    // The comparisons are strict, so rectangles that merely share an edge, such as one ending at x
    // = 100 and one starting there, don't overlap.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

class Layout : public ::testing::TestWithParam<std::tuple<Frame, const char*>> {
protected:
    // The call to settings() runs before the engine is built, so the asset root is already in
    // place for it.
    Layout() : engine_(settings()) {
        Services::attach(world());
        input = &TestInputSource::install(world());
        const Frame& f = std::get<0>(GetParam());
        // The usable area may be smaller than the window, as in the letterboxed landscape case,
        // and everything below is measured against that area, not against the frame's width and
        // height.
        const ScreenArea area = screen_area(f.width, f.height);
        Screen::set_size(area.width, area.height);
        screen = {{0, 0}, {static_cast<float>(area.width), static_cast<float>(area.height)}};
    }
    // The screen size and asset root are global and the services are attached statically, so they
    // are reset for the tests that follow in the same process.
    ~Layout() override {
        Screen::set_size(1080, 2400);
        Assets::set_root("content");
        Services::reset();
    }
    EngineSettings settings() {
        Assets::set_root(fs::path(ZELK_SOURCE_DIR) / "content");
        EngineSettings s;
        s.data_directory = dir.path();
        // A fixed step makes a number of frames equal a known stretch of game time, whatever the
        // speed of the machine, and the fixed seed keeps runs alike.
        s.fixed_frame_time = 1.0 / 60;
        s.seed = 1;
        return s;
    }
    World& world() { return engine_.world(); }
    // Adding a half rounds to the nearest frame, so 1.6 s gives 96 frames even if the float
    // product lands just below it.
    void seconds(float s) { engine_.run_frames(static_cast<int>(s * 60 + 0.5f)); }

    ScreenRect widget(const char* path) {
        SceneObject* o = world().find(path);
        // A hidden or missing widget is recorded as a failure without stopping the test, so the
        // null case still has to be handled below and yields an empty rectangle.
        EXPECT_TRUE(o && o->active_in_hierarchy()) << path << " is not shown";
        const UIRect* r = o ? o->get_component<UIRect>() : nullptr;
        return r ? r->screen_rect() : ScreenRect{};
    }
    // The screen box around every mesh drawn under `o`, as the tool camera projects it.
    ScreenRect tool(const SceneObject* o) {
        const LevelControl* level = GameControl::CurrentLevel();
        EXPECT_TRUE(o && level && level->toolCam);
        if (!o || !level || !level->toolCam) return {};
        // The box starts inside out, so that the first projected corner replaces both its minimum
        // and its maximum.
        ScreenRect out{{1e9f, 1e9f}, {-1e9f, -1e9f}};
        for (const MeshRenderer* m : o->get_components_in_children<MeshRenderer>()) {
            const Bounds b = m->bounds();
            // The three bits of i choose between minimum and maximum on each axis: i = 5 is binary
            // 101, giving maximum x, minimum y and maximum z. All eight corners are needed
            // because, once projected, any of them may be the outermost.
            for (int i = 0; i < 8; ++i) {
                const Vec3 corner{i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y,
                                  i & 4 ? b.max().z : b.min().z};
                const Vec3 v = level->toolCam->world_to_viewport_point(corner);
                // Viewport coordinates run from 0 to 1, so scaling by the screen size puts the
                // tools in the same pixels as the widgets: 0.5 across a 1080 screen is 540.
                const Vec2 p{v.x * screen.max.x, v.y * screen.max.y};
                out.min = engine::min(out.min, p), out.max = engine::max(out.max, p);
            }
        }
        return out;
    }
    void expect_on_screen(const ScreenRect& r, const char* what) {
        // One pixel of tolerance absorbs rounding at the edges.
        const float slack = 1;
        EXPECT_TRUE(r.min.x >= -slack && r.min.y >= -slack && r.max.x <= screen.max.x + slack &&
                    r.max.y <= screen.max.y + slack)
            << what << " " << show(r) << " leaves the screen " << show(screen);
    }
    void expect_apart(const ScreenRect& a, const char* what_a, const ScreenRect& b, const char* what_b) {
        EXPECT_FALSE(overlap(a, b)) << what_a << " " << show(a) << " overlaps " << what_b << " " << show(b);
    }

    // Declared before the engine on purpose: members are built in this order and settings()
    // already needs the directory's path. Destruction runs in reverse, so the directory outlives
    // the engine.
    engine::test::TempDir dir;
    Engine engine_;
    TestInputSource* input = nullptr;
    ScreenRect screen;
};

TEST_P(Layout, TheStartScreenTheHintAndBothToolArrangementsStayInSightAndApart) {
    LogCapture log;
    const std::string file = std::string(std::get<1>(GetParam())) + ".json";
    const fs::path scene = fs::path(ZELK_SOURCE_DIR) / "content/scenes" / file;
    world().extension<SceneManager>().load_build_list();
    ASSERT_TRUE(play_level_alone(world(), scene));
    // The start screen is measured once the level has had 96 frames to load and settle.
    seconds(1.6f);
    // This is static and would outlast the world, so it is emptied before the next screen and
    // level are tried.
    LevelManager::standaloneScene.clear();
    ASSERT_TRUE(UIControl::inst);

    const ScreenRect title = widget("Main/UI/Level Start/Title");
    const ScreenRect coins = widget("Main/UI/Money");
    const ScreenRect start = widget("Main/UI/Level Start/Start");
    for (const auto& [r, what] : {std::pair{title, "title"}, {coins, "coin box"}, {start, "start button"}})
        expect_on_screen(r, what);
    expect_apart(title, "title", coins, "coin box");
    expect_apart(start, "start button", title, "title");
    expect_apart(start, "start button", widget("Main/UI/Level Start/Zone Progress"), "zone progress");
    expect_apart(start, "start button", widget("Main/UI/Level Start/Skins"), "skins button");

    UIControl::inst->StartLevel();
    // After 4.5 s the game must have reached Scanning; the tool positions below only have meaning
    // in that mode.
    seconds(4.5f);
    ASSERT_EQ(GameControl::currentMode(), GameMode::Scanning);
    LevelControl* level = GameControl::CurrentLevel();
    ASSERT_TRUE(level && level->changeTool && level->levelScanner && level->levelGun);
    const SceneObject* button = level->changeTool->object().find_child("Button");
    ASSERT_TRUE(button);

    // The first arrangement, with the scanner in use and the gun stowed.
    const ScreenRect swap = tool(button);
    const ScreenRect scanner = tool(&level->levelScanner->object());
    const ScreenRect hint = widget("Main/UI/Find Hint");
    expect_on_screen(swap, "swap button");
    expect_on_screen(scanner, "scanner");
    expect_on_screen(hint, "find hint");
    expect_apart(swap, "swap button", scanner, "scanner");
    expect_apart(swap, "swap button", tool(&level->levelGun->object()), "stowed gun");
    expect_apart(hint, "find hint", scanner, "scanner");
    expect_apart(hint, "find hint", widget("Main/UI/In Game/Top Bar"), "top bar");
    // Tall screens move the changer inwards a little, never across to the other side of the tools:
    // it keeps about the same place on every screen.
    const float across = swap.center().x / screen.max.x;
    EXPECT_TRUE(across > 0.25f && across < 0.45f) << "swap button " << show(swap) << " at " << across;
    EXPECT_LT(swap.max.x, scanner.min.x) << "swap button " << show(swap) << ", scanner " << show(scanner);

    // The button is tapped where it is drawn.
    input->press(swap.center().x, swap.center().y);
    input->release();
    seconds(0.8f);
    ASSERT_EQ(GameControl::currentMode(), GameMode::Shooting);
    // Measured again, because the earlier rectangle describes the scanning arrangement.
    const ScreenRect swapNow = tool(button);
    expect_on_screen(swapNow, "swap button");
    expect_apart(swapNow, "swap button", tool(&level->levelGun->object()), "gun in hand");
    expect_apart(swapNow, "swap button", tool(&level->levelScanner->object()), "stowed scanner");
}

// Five screens times three levels make fifteen runs.
INSTANTIATE_TEST_SUITE_P(Screens, Layout,
                         ::testing::Combine(::testing::Values(Frame{"phone_9x16", 1080, 1920},
                                                              Frame{"phone_9x20", 1080, 2400},
                                                              Frame{"phone_9x21", 1080, 2520},
                                                              Frame{"tablet_3x4", 1536, 2048},
                                                              Frame{"landscape_window", 1920, 1080}),
                                            ::testing::Values("level-01", "level-02", "level-03")),
                         [](const auto& p) {
                             std::string name = std::string(std::get<1>(p.param)) + "_" + std::get<0>(p.param).name;
                             // GoogleTest names may hold only letters, digits and underscores, so
                             // level-01 on the first phone becomes level_01_phone_9x16.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace zelk
