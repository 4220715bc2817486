#include <gtest/gtest.h>

#include "app/Options.h"

namespace zelk {
namespace {

TEST(Options, ReadsEveryOption) {
    auto r = parse_options({"--headless", "--fixed-dt", "0.02", "--screen", "720x1600", "--seed", "42", "--script",
                            "a.txt", "--quit-after-script", "--max-seconds", "30", "--dump-state", "out.json",
                            "--scene", "level.json", "--data-dir", "/tmp/z", "--screenshot-at", "2.5", "shot.png",
                            "--list-objects"});
    ASSERT_TRUE(r.ok()) << r.error;
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_DOUBLE_EQ(*o.fixed_dt, 0.02);
    EXPECT_EQ(o.screen_width, 720);
    EXPECT_EQ(o.screen_height, 1600);
    EXPECT_EQ(*o.seed, 42u);
    EXPECT_EQ(*o.script, "a.txt");
    EXPECT_TRUE(o.quit_after_script);
    EXPECT_DOUBLE_EQ(*o.max_seconds, 30);
    EXPECT_EQ(*o.scene, "level.json");
    EXPECT_DOUBLE_EQ(*o.screenshot_at, 2.5);
    EXPECT_EQ(*o.screenshot_file, "shot.png");
    EXPECT_TRUE(o.list_objects);
}

TEST(Options, WrongOptionsGiveOneClearLine) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    for (const Case& c : {Case{{"--bogus"}, "unknown option --bogus (see --help)"},
                          Case{{"--fixed-dt"}, "--fixed-dt needs a value"},
                          Case{{"--fixed-dt", "0"}, "--fixed-dt needs a number of seconds above 0, not \"0\""},
                          Case{{"--fixed-dt", "fast"}, "--fixed-dt needs a number of seconds above 0, not \"fast\""},
                          Case{{"--screen", "1080"}, "--screen needs WIDTHxHEIGHT in pixels, like 1080x2400, not \"1080\""},
                          Case{{"--seed", "-1"}, "--seed needs a whole number, not \"-1\""},
                          Case{{"--quit-after-script"}, "--quit-after-script needs --script FILE"}}) {
        auto r = parse_options(c.args);
        EXPECT_EQ(r.error, c.error) << c.args[0];
    }
}

}  // namespace
}  // namespace zelk
