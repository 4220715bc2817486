#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Screen.h"
#include "platform/sdl/Window.h"

namespace zelk::platform {
namespace {

TEST(FitToDisplay, KeepsTheAspectAndNeverGrows) {
    struct Case {
        PixelSize wanted, usable;
        PixelSize window;
    };
    const Case cases[] = {
        {{1080, 2400}, {1920, 1040}, {421, 936}},    // 90% of the height
        {{1080, 2400}, {3840, 4000}, {1080, 2400}},  // fits: as asked
        {{1080, 2400}, {500, 4000}, {450, 1000}},    // a narrow display limits the width
        {{1080, 2400}, {0, 0}, {1080, 2400}},        // display unknown
    };
    for (const Case& c : cases)
        EXPECT_EQ(fit_to_display(c.wanted, c.usable, 0.9f), c.window) << c.usable.width << "x" << c.usable.height;
}

// SDL reads the driver when video starts; each test picks its own.
class WindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        engine::Screen::set_size(1080, 2400);
    }
};

TEST_F(WindowTest, OpensWithAContextAndSetsTheScreen) {
    std::string error;
    auto window = Window::open({}, &error);
    if (!window) {  // no display here: SDL's off-screen driver, asked for by name, still has GL
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window = Window::open({}, &error);
    }
    if (!window) GTEST_SKIP() << "no window with an OpenGL 3.3 core context: " << error;
    const PixelSize size = window->drawable_size();
    EXPECT_GT(size.width, 0);
    EXPECT_GT(size.height, size.width) << "portrait";
    EXPECT_EQ(engine::Screen::width(), size.width);
    EXPECT_EQ(engine::Screen::height(), size.height);
    window->set_title("test");
    window->swap();
}

TEST_F(WindowTest, WithoutADisplayOpenSaysSo) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_EQ(Window::open({}, &error), nullptr);
    EXPECT_EQ(error.rfind("no display: ", 0), 0u) << error;
}

}  // namespace
}  // namespace zelk::platform
