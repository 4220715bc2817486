/*
 * Feeds argument lists straight to parse_options and checks the result, which carries both the
 * options and an error text. Good lists come first, then values at the edges of a range, then
 * wrong input with the exact message it must give. An empty error means success, so ok is asserted
 * before the optional values are dereferenced.
 */
#include <gtest/gtest.h>

#include "app/Options.h"

namespace zelk {
namespace {

// One list combines the options that may stand together, so it also shows that a value is not
// taken for the next option. The screen size is split at the x into width and height.
TEST(Options, ReadsEveryOption) {
    auto r = parse_options({"--headless", "--fixed-dt", "0.02", "--screen", "720x1600", "--seed", "42", "--script",
                            "a.txt", "--quit-after-script", "--max-seconds", "30", "--dump-state", "out.json",
                            "--scene", "level.json", "--data-dir", "/tmp/z", "--screenshot-at", "2.5", "shot.png",
                            "--publisher", "sdk.json", "--channel", "opposd", "--list-objects", "--watch"});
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
    EXPECT_EQ(*o.publisher, "sdk.json");
    EXPECT_EQ(*o.channel, "opposd");
    EXPECT_TRUE(o.list_objects);
    EXPECT_TRUE(o.watch);
    // Autoplay needs a list of its own, because it and a script both supply the input and are
    // refused together.
    auto a = parse_options({"--autoplay", "--autoplay-levels", "12", "--autoplay-offers", "accept"});
    ASSERT_TRUE(a.ok()) << a.error;
    EXPECT_TRUE(a.options.autoplay);
    EXPECT_EQ(*a.options.autoplay_levels, 12);
    EXPECT_TRUE(a.options.autoplay_accept);
}

// Both ends of the allowed range belong to it; the values just outside, such as 0.00009 and 2, are
// refused in the test below.
TEST(Options, FrameTimesAtTheLimitsAreAccepted) {
    for (const char* dt : {"0.0001", "1"}) {
        auto r = parse_options({"--fixed-dt", dt});
        EXPECT_EQ(r.error, "") << dt;
    }
}

// Some cases are wrong in one value, others in the combination: an option that needs another one,
// or two that exclude each other. The message quotes the value as it was typed.
TEST(Options, WrongOptionsGiveOneClearLine) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // The frame time is tried with text that is no number and with numbers that are no use: inf,
    // nan, and 1e309, which is too large for a double. All of them get the same message as a value
    // out of range. An empty channel name also counts as given but wrong, not as a missing value.
    for (const Case& c : {Case{{"--bogus"}, "unknown option --bogus (see --help)"},
                          Case{{"--fixed-dt"}, "--fixed-dt needs a value"},
                          Case{{"--fixed-dt", "0"}, "--fixed-dt needs a number of seconds from 0.0001 to 1, not \"0\""},
                          Case{{"--fixed-dt", "fast"}, "--fixed-dt needs a number of seconds from 0.0001 to 1, not \"fast\""},
                          // So small that --max-seconds would never be reached.
                          Case{{"--fixed-dt", "1e-300"}, "--fixed-dt needs a number of seconds from 0.0001 to 1, not \"1e-300\""},
                          Case{{"--fixed-dt", "0.00009"}, "--fixed-dt needs a number of seconds from 0.0001 to 1, not \"0.00009\""},
                          Case{{"--fixed-dt", "-0.02"}, "--fixed-dt needs a number of seconds from 0.0001 to 1, not \"-0.02\""},
                          Case{{"--fixed-dt", "inf"}, "--fixed-dt needs a number of seconds from 0.0001 to 1, not \"inf\""},
                          Case{{"--fixed-dt", "nan"}, "--fixed-dt needs a number of seconds from 0.0001 to 1, not \"nan\""},
                          Case{{"--fixed-dt", "1e309"}, "--fixed-dt needs a number of seconds from 0.0001 to 1, not \"1e309\""},
                          Case{{"--fixed-dt", "2"}, "--fixed-dt needs a number of seconds from 0.0001 to 1, not \"2\""},
                          Case{{"--max-seconds", "nan"}, "--max-seconds needs a number of seconds, not \"nan\""},
                          Case{{"--screen", "1080"}, "--screen needs WIDTHxHEIGHT in pixels, like 1080x2400, not \"1080\""},
                          Case{{"--seed", "-1"}, "--seed needs a whole number, not \"-1\""},
                          Case{{"--channel", ""}, "--channel needs a channel name of 1 to 256 bytes"},
                          Case{{"--quit-after-script"}, "--quit-after-script needs --script FILE"},
                          Case{{"--autoplay", "--autoplay-levels", "0"}, "--autoplay-levels needs a number of levels from 1, not \"0\""},
                          Case{{"--autoplay", "--autoplay-offers", "maybe"}, "--autoplay-offers needs accept or decline, not \"maybe\""},
                          Case{{"--autoplay-levels", "3"}, "--autoplay-levels and --autoplay-offers need --autoplay"},
                          Case{{"--autoplay", "--script", "a.txt"}, "--autoplay and --script both give the input; choose one"}}) {
        auto r = parse_options(c.args);
        // The whole text is compared, so a change of wording in the parser has to be made here
        // too. The first argument labels the failure.
        EXPECT_EQ(r.error, c.error) << c.args[0];
    }
}

}  // namespace
}  // namespace zelk
