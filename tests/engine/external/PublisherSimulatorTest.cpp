/*
 * Tests how publisher settings are read from JSON and how the simulator acts on them. Parsing
 * returns the settings or names the offending field in an error text; use() hands parsed settings
 * to the simulator, whose call() then answers at once, while advertisement results arrive later as
 * messages to the PublisherSdk receiver. Those messages collect in heard, where an adResult of 0
 * means success and 1 failure. In interactive mode an advertisement becomes a panel that stays
 * until close_panel(), and pages stay open until closed.
 */
#include "engine/external/PublisherSimulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/engine/external/ServicesFixture.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using nlohmann::json;

TEST(PublisherSettingsFile, DefaultsLetEveryAdvertisementPlay) {
    std::string error;
    auto s = parse_publisher_settings("{}", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->channel, "test");
    EXPECT_EQ(s->buy_user_id, "default");
    // A position the file does not list gets the default entry, so a lookup with an unknown name
    // still gives usable values.
    const auto& p = s->position("anything");
    EXPECT_TRUE(p.ready);
    EXPECT_TRUE(p.success);
    EXPECT_EQ(p.delay.frames, 1u);
    EXPECT_EQ(p.from_level, 0);
    EXPECT_EQ(s->config_answer, "0");
    EXPECT_FALSE(s->exit_dialog);
    EXPECT_EQ(s->kind_of("banner"), "banner");
    EXPECT_EQ(s->kind_of("game_in"), "interstitial");
}

TEST(PublisherSettingsFile, ReadsEveryKey) {
    std::string error;
    auto s = parse_publisher_settings(R"({"channel": "opposd", "appid": "1", "lsn": "L", "buyUserId": "b",
        "localTime": "2026-12-24 23:59:30",
        "switches": {"vlogo": "0"}, "settings": {"Email": "e"}, "exitDialog": true, "panelSeconds": 2.5,
        "config": {"values": {"hbsh": "1"}, "answer": "-1", "delay": "never"},
        "ads": {"default": {"ready": false, "delay": 4}, "v": {"kind": "video", "result": "failure", "delay": "1.5s",
                "fromLevel": 3}}})", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->channel + s->appid + s->lsn + s->buy_user_id, "opposd1Lb");
    // 24 December 2026 is day 20,811 after 1970-01-01. The local time is counted as it stands,
    // without a time zone shift.
    EXPECT_EQ(s->local_time, (20811 + 1) * int64_t{86400} - 30);  // 2026-12-25 00:00 less 30 s
    EXPECT_EQ(s->switches.at("vlogo"), "0");
    EXPECT_EQ(s->settings.at("Email"), "e");
    EXPECT_TRUE(s->exit_dialog);
    EXPECT_EQ(s->panel_seconds, 2.5);
    EXPECT_EQ(s->config_values.at("hbsh"), "1");
    EXPECT_EQ(s->config_answer, "-1");
    EXPECT_TRUE(s->config_delay.never);
    // The file's own default entry replaces the built-in values for positions that are not named.
    EXPECT_FALSE(s->position("other").ready);
    EXPECT_EQ(s->position("other").delay.frames, 4u);
    const auto& v = s->position("v");
    EXPECT_FALSE(v.ready) << "a named position starts from the default";
    EXPECT_FALSE(v.success);
    // A text ending in s is a delay in seconds, while a bare number such as the 4 above counts
    // frames.
    EXPECT_EQ(v.delay.seconds, 1.5);
    EXPECT_EQ(v.from_level, 3);
    EXPECT_EQ(s->kind_of("v"), "video");
}

TEST(PublisherSettingsFile, AWrongFileNamesTheField) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Fields inside objects are named by their dotted path. Some cases are near misses: 1.5 is
    // refused as a delay although "1.5s" is accepted, "1e9s" has the right form but is refused
    // too, and 30 February is well written but no real day.
    for (const Case& c : {
             Case{"", "not valid JSON (line 1, column 1)"},
             Case{"{\n  \"channel\": }", "not valid JSON (line 2, column 14)"},
             Case{"[]", "settings: expected a JSON object"},
             Case{R"({"chanel": "x"})", "chanel: unknown key"},
             Case{R"({"channel": 5})", "channel: expected a text"},
             Case{R"({"switches": {"vlogo": 0}})", "switches.vlogo: expected a text"},
             Case{R"({"exitDialog": "yes"})", "exitDialog: expected true or false"},
             Case{R"({"config": {"delay": -1}})", "config.delay: expected a whole number of frames"},
             Case{R"({"config": {"delay": "soon"}})", "config.delay: expected a whole number of frames"},
             Case{R"({"config": {"delay": "1e9s"}})", "config.delay: expected a whole number of frames"},
             Case{R"({"ads": {"v": {"kind": "popup"}}})", "ads.v.kind: expected \"interstitial\""},
             Case{R"({"ads": {"v": {"result": "ok"}}})", "ads.v.result: expected \"success\" or \"failure\""},
             Case{R"({"ads": {"v": {"fromLevel": -2}}})", "ads.v.fromLevel: expected a level number from 0"},
             Case{R"({"ads": {"v": {"delay": 1.5}}})", "ads.v.delay: expected a whole number of frames"},
             Case{R"({"ads": {"v": {"ready": true, "size": 2}}})", "ads.v.size: unknown key"},
             Case{R"({"panelSeconds": 1e300})", "panelSeconds: expected seconds from 0 to 600"},
             Case{R"({"localTime": "2026-02-30 10:00:00"})", "localTime: expected a local date and time"},
             Case{R"({"localTime": "2026-12-24"})", "localTime: expected a local date and time"},
             Case{R"({"localTime": "2026-12-24 24:00:00"})", "localTime: expected a local date and time"},
         }) {
        std::string error;
        EXPECT_FALSE(parse_publisher_settings(c.text, error)) << c.text;
        // Matches part of the message, so explanatory words after the expected text do not matter.
        EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
    }
}

TEST(PublisherSettingsFile, AMissingFileIsNamed) {
    std::string error;
    EXPECT_FALSE(read_publisher_settings("/nonexistent/publisher.json", error));
    EXPECT_EQ(error, "/nonexistent/publisher.json: no such file");
}

class Simulator : public ServicesTest {
protected:
    Simulator() {
        // Joins method and text with one space, which is where adResult() cuts them apart again.
        Services::bridge().add_receiver("PublisherSdk", [this](std::string_view method, std::string_view text) {
            heard.push_back(std::string(method) + " " + std::string(text));
        });
    }
    PublisherSimulator& sim() { return dynamic_cast<PublisherSimulator&>(Services::bridge()); }
    void use(const char* text) {
        std::string error;
        auto s = parse_publisher_settings(text, error);
        // A failed ASSERT_TRUE returns from this helper and not from the test, and it needs a
        // function returning void. It also keeps the empty result from being dereferenced below.
        ASSERT_TRUE(s) << error;
        sim().set_settings(*s);
    }
    // Cuts at the first space, so spaces inside the JSON do no harm. at() throws if that message
    // has not arrived.
    int adResult(size_t i) { return json::parse(heard.at(i).substr(heard.at(i).find(' ') + 1))["adResult"]; }
    std::vector<std::string> heard;
};

TEST_F(Simulator, ResultsComeAfterTheirDelayInFramesOrSeconds) {
    use(R"({"ads": {"a": {"delay": 3}, "b": {"delay": "0.25s", "result": "failure"}, "c": {"delay": "never"}}})");
    sim().call("openAd", {"a"});
    sim().call("openAd", {"b"});  // frames of 0.1 s: due in the third frame
    sim().call("openAd", {"c"});
    frames(2);
    EXPECT_TRUE(heard.empty());
    frames();
    // After two frames 0.2 s have passed, too few for 0.25 s; after three it is 0.3 s. Both
    // results therefore come in the same frame, in the order of the calls.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(adResult(0), 0);
    EXPECT_EQ(adResult(1), 1);
    frames(100);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(Simulator, AnswersQueriesFromItsSettings) {
    use(R"({"channel": "xingtu", "exitDialog": true, "ads": {"a": {"ready": false, "fromLevel": 2}}})");
    EXPECT_EQ(sim().call("getChannel").text_or(), "xingtu");
    EXPECT_TRUE(sim().call("isSupportExit").bool_or());
    EXPECT_FALSE(sim().call("isAdReady", {"a"}).bool_or(true));
    EXPECT_TRUE(sim().call("isAdReady", {"b"}).bool_or());
    EXPECT_FALSE(sim().call("isAdBeOpenInLevel", {"a", 1}).bool_or(true));
    // The level named in fromLevel is itself included, so 1 is refused and 2 allowed. A level
    // passed as text is accepted as well, as "7" shows.
    EXPECT_TRUE(sim().call("isAdBeOpenInLevel", {"a", 2}).bool_or());
    EXPECT_TRUE(sim().call("isAdBeOpenInLevel", {"a", "7"}).bool_or());
    // An unknown key is answered with an empty text, not with none, which would have given the
    // fallback "x".
    EXPECT_TRUE(sim().call("getConfigValue", {"k"}).text_or("x").empty());
}

TEST_F(Simulator, ThePlayersIdsStayOutOfTheEventLog) {
    use(R"({"lsn": "SERIAL-981", "buyUserId": "BUYER-442"})");
    EXPECT_EQ(sim().call("getLsn").text_or(), "SERIAL-981");
    EXPECT_EQ(sim().call("getBuyUserId").text_or(), "BUYER-442");
    // The caller receives both ids, but the events recorded for those calls must not contain them.
    for (const auto& e : Services::events().events()) {
        EXPECT_EQ(e.args.find("SERIAL-981"), std::string::npos) << e.args;
        EXPECT_EQ(e.args.find("BUYER-442"), std::string::npos) << e.args;
    }
}

TEST_F(Simulator, BannerAndNativeAdvertisementsStayUntilClosed) {
    sim().call("openAd", {"banner"});
    // The fifth argument, 2050, is the value read back as y below.
    sim().call("openYsAd", {"mini_video", 300, 150, 100, 2050, 1});
    EXPECT_TRUE(sim().banner_shown());
    ASSERT_EQ(sim().natives().count("mini_video"), 1u);
    EXPECT_EQ(sim().natives().at("mini_video").y, 2050);
    sim().call("closeAd", {"banner"});
    sim().call("closeAd", {"mini_video"});
    EXPECT_FALSE(sim().banner_shown());
    EXPECT_TRUE(sim().natives().empty());
    // The default delay is one frame, so a result would have arrived by now.
    frames(3);
    EXPECT_TRUE(heard.empty()) << "a banner sends no result";
}

// In the window an advertisement stays over the game until its close button.
TEST_F(Simulator, ClosingARewardedVideoBeforeItsCountdownFailsIt) {
    use(R"({"panelSeconds": 1, "ads": {"v": {"kind": "video"}, "i": {}}})");
    sim().set_interactive(true);
    for (const char* position : {"v", "i"}) {
        sim().call("openAd", {position});
        ASSERT_TRUE(sim().ad_panel());
        EXPECT_EQ(sim().ad_panel()->position, position);
        frames(3);
        // Three frames of 0.1 s are taken off a countdown of one second. The tolerance allows for
        // rounding in the repeated steps.
        EXPECT_NEAR(sim().panel_seconds_left(), 0.7, 1e-6);
        sim().close_panel();
        // Closing only decides the result; this frame delivers it, so heard grows by one in each
        // round.
        frames();
    }
    sim().call("openAd", {"v"});
    // Lets the countdown run its full second. The result still waits for the panel to be closed,
    // so heard stays at two.
    frames(10);
    EXPECT_TRUE(heard.size() == 2u);
    sim().close_panel();
    frames();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(adResult(0), 1) << "the video closed early";
    EXPECT_EQ(adResult(1), 0) << "an interstitial may close at any time";
    EXPECT_EQ(adResult(2), 0) << "the video watched to the end";
}

TEST_F(Simulator, PagesOpenOnlyInTheWindow) {
    // Outside interactive mode the request opens nothing and is not saved up: after switching
    // over, the policy page appears once, from the second call.
    sim().call("openPrivacyPolicy");
    EXPECT_TRUE(sim().pages().empty());
    sim().set_interactive(true);
    sim().call("openPrivacyPolicy");
    sim().call("openExitGame");
    EXPECT_THAT(sim().pages(), ElementsAre("privacy policy", "exit dialog"));
    // Closes the page opened last and leaves the earlier one in place.
    sim().close_page();
    EXPECT_THAT(sim().pages(), ElementsAre("privacy policy"));
}

}  // namespace
}  // namespace engine::test
