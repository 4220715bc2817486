// The first level played headless through the whole executable with different publisher channels
// and simulator settings, read from the event log: the level start's advertisements and events,
// the restart button's interstitial and the back key.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "app/Runner.h"
#include "engine/assets/Assets.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/SafeFile.h"
#include "tests/support/TempDir.h"

namespace zelk {
namespace {

using json = nlohmann::json;
using engine::test::TempDir;

// The order matters to the expectations below: the Restart tap brings the interstitial's events,
// and the back key, three frames later, brings isSupportExit after them. The two frames at the end
// let the run go on after the key before the script ends and the run quits.
constexpr const char* kScript = "wait 1.5\n"
                                "tap-widget Main/UI/Level Start/Start\n"
                                "wait 4.5\n"
                                "tap-widget Main/UI/In Game/Restart\n"
                                "frames 3\n"
                                "key back\n"
                                "frames 2\n";

// status stays -1 until run returns, so a default value cannot pass for success.
struct Played {
    int status = -1;
    std::vector<std::string> events;  // compact: bridge calls as method + arguments, others service:call args
    std::string log;
};

// An empty optional leaves that option unset, so play(nullopt, nullopt) runs on the defaults. The
// temporary folder lives only as long as this call, which is why the events and the log are read
// into strings before returning.
Played play(const std::optional<std::string>& channel, const std::optional<std::string>& settings) {
    TempDir dir;
    std::ofstream(dir / "script.txt") << kScript;
    Options o;
    o.headless = true;
    o.data_dir = dir / "data";
    o.content = std::filesystem::path(ZELK_SOURCE_DIR) / "content";
    o.scene = *o.content / "scenes/level-01.json";
    o.script = dir / "script.txt";
    o.quit_after_script = true;
    o.channel = channel;
    if (settings) {
        std::ofstream(dir / "publisher.json") << *settings;
        o.publisher = dir / "publisher.json";
    }
    Played p;
    p.status = run(o);
    // The App state and the asset root are process-wide, and the tests of one executable share
    // them, so both are put back before the next run.
    engine::App::reset_for_tests();
    engine::Assets::set_root("content");
    // A missing event file reads as empty text: the loop adds nothing, and in_order then reports
    // the first expected line as missing.
    std::istringstream lines(engine::read_file(dir / "data/events.jsonl").value_or(""));
    for (std::string line; std::getline(lines, line);) {
        const json e = json::parse(line);
        const json& args = e["args"];
        // Three shapes come out: a message becomes "> VideoCallBack {...}", a bridge call with an
        // argument list becomes openAd["banner"], and the rest look like publisher:music
        // {"on":false}. The text of a message is copied as it stands, while arguments are dumped
        // again without spaces, so expected lines must be written that compactly.
        if (e["service"] == "bridge" && e["call"] == "message")
            p.events.push_back("> " + args["method"].get<std::string>() + " " + args["text"].get<std::string>());
        else if (e["service"] == "bridge" && args.contains("arguments"))
            p.events.push_back(e["call"].get<std::string>() + args["arguments"].dump());
        else
            p.events.push_back(e["service"].get<std::string>() + ":" + e["call"].get<std::string>() + " " + args.dump());
    }
    p.log = engine::read_file(dir / "data/zelk.log").value_or("");
    return p;
}

// Each expected line appears, in this order, among the events.
::testing::AssertionResult in_order(const std::vector<std::string>& events, const std::vector<std::string>& expected) {
    // The position only moves forward, so other events may lie between the expected ones. With
    // events a, b, c the list a, c passes; the list c, a fails, because after c the search for a
    // starts at the end.
    size_t at = 0;
    for (const std::string& want : expected) {
        while (at < events.size() && events[at] != want) ++at;
        if (at == events.size()) {
            std::string all;
            for (const std::string& e : events) all += "\n  " + e;
            return ::testing::AssertionFailure() << "missing, or out of order: " << want << "\nevents:" << all;
        }
        // Steps past the match, so a line expected twice needs two separate events.
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// Compares whole lines at any position. The tests use it mainly for absence, which in_order cannot
// express.
bool has(const std::vector<std::string>& events, const std::string& line) {
    return std::find(events.begin(), events.end(), line) != events.end();
}

// Checked with the default channel and with opposd. The settings test leaves it out, since there
// mini_video is set to not ready.
const std::vector<std::string> kLevelStart = {
    R"(TJCustomEvent["app_loading_show"])", R"(openAd["banner"])", R"(isAdReady["mini_video"])",
    R"(TJCustomEvent["app_home_show"])",    R"(closeAd["mini_video"])",
    R"(TJCustomEvent["self_Start",{"level":"0"}])", R"(TJCustomEvent["self_Start",{"start":"1"}])"};

TEST(PublisherRun, TheTestChannelShowsTheRestartInterstitialWithTheMusicOffMeanwhile) {
    const Played p = play(std::nullopt, std::nullopt);
    ASSERT_EQ(p.status, 0);
    EXPECT_TRUE(in_order(p.events, kLevelStart));
    // The music must go off before the ad opens and come back only after the ad's callback.
    // isSupportExit stands last because the back key follows the restart.
    EXPECT_TRUE(in_order(p.events, {R"(isAdBeOpenInLevel["game_out",0])", R"(publisher:music {"on":false})",
                                    R"(openAd["game_out"])",
                                    R"(> VideoCallBack {"palatformName":"simulator","adName":"game_out","adType":"interstitial","adResult":0,"msg":""})",
                                    R"(publisher:music {"on":true})", "isSupportExit[]"}));
    // Without a settings file the back key asks about exit support but opens no dialog.
    EXPECT_FALSE(has(p.events, "openExitGame[]"));
    EXPECT_TRUE(has(p.events, R"(analytics:design_event {"id":"Exception"})")) << "the level's error-level traces";
}

TEST(PublisherRun, TheRedPacketChannelSuppressesTheNoOppoInterstitial) {
    const Played p = play("opposd", std::nullopt);
    ASSERT_EQ(p.status, 0);
    EXPECT_TRUE(in_order(p.events, kLevelStart));
    EXPECT_FALSE(has(p.events, R"(openAd["game_out"])"));
    // The ad is not even asked about on this channel, so both the question and the opening must be
    // absent. The path taken instead is seen in the text log, not in the events.
    EXPECT_FALSE(has(p.events, R"(isAdBeOpenInLevel["game_out",0])"));
    EXPECT_NE(p.log.find("[error] oppo插屏页面打开主动弹出"), std::string::npos);
}

TEST(PublisherRun, SettingsFileDecidesReadinessAndTheExitDialog) {
    // With game_out not ready the music still goes off and on again around the readiness question,
    // and no openAd follows. exitDialog makes openExitGame follow isSupportExit, the opposite of
    // the default run above.
    const Played p = play(std::nullopt, R"({"channel": "vivo", "exitDialog": true,
        "ads": {"game_out": {"ready": false}, "mini_video": {"ready": false}}})");
    ASSERT_EQ(p.status, 0);
    EXPECT_TRUE(in_order(p.events, {R"(isAdBeOpenInLevel["game_out",0])", R"(publisher:music {"on":false})",
                                    R"(isAdReady["game_out"])", R"(publisher:music {"on":true})", "isSupportExit[]",
                                    "openExitGame[]"}));
    EXPECT_FALSE(has(p.events, R"(openAd["game_out"])"));
    EXPECT_FALSE(has(p.events, R"(openYsAd["mini_video",0,0,0,0,1])")) << "never ready, so never opened";
}

TEST(PublisherRun, AWrongSettingsFileStopsTheRunWithStatusTwo) {
    // ready has to be a boolean; the string "no" is refused, not read as false.
    EXPECT_EQ(play(std::nullopt, R"({"ads": {"game_out": {"ready": "no"}}})").status, 2);
}

}  // namespace
}  // namespace zelk
