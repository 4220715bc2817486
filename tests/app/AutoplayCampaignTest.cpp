// The autoplayer plays every level of each funnel of the main scene headless at a fixed frame time,
// through the whole executable, and wins each one; the only error-level log lines are the game's
// own trace texts. The levels expected come from the main scene's funnels and the build list, so
// levels added to the campaign are played without a change here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/LevelList.h"
#include "app/Runner.h"
#include "app/SaveTool.h"
#include "engine/assets/Assets.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "tests/support/TempDir.h"

namespace zelk {
namespace {

using engine::test::TempDir;

std::filesystem::path content() { return std::filesystem::path(ZELK_SOURCE_DIR) / "content"; }

// Error-level lines the game writes on purpose as markers of a level's progress.
bool expected_trace(const std::string& text) {
    static const char* const kExact[] = {"Start", "Start1", "AlienZapped", "AlienZappedisStartRescue", "LoadSettings",
                                         "oppo插屏页面打开主动弹出"};
    for (const char* e : kExact)
        if (text == e) return true;
    auto all = [&](size_t from, auto pred) {
        return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), pred);
    };
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    // A level number; the pending special levels (";5;11", or none left).
    if (all(0, [&](char c) { return digit(c) || c == ';'; })) return true;
    auto starts = [&](const char* p) { return text.rfind(p, 0) == 0; };
    if (starts("routeToFollow.waypoints.Length") && text.size() > 30 && all(30, digit)) return true;
    if (starts("Application11")) return true;  // where the save file is and whether it exists
    // An advertisement position asked whether it is ready: "double_mfzs:::True".
    const size_t sep = text.find(":::");
    return sep != std::string::npos && sep > 0 && (text.substr(sep + 3) == "True" || text.substr(sep + 3) == "False");
}

TEST(AutoplayTrace, TellsTheGamesMarkersFromRealProblems) {
    for (const char* ok : {"Start1", "0", "17", ";5;11", "", "routeToFollow.waypoints.Length3", "double_mfzs:::True",
                           "Application11.persistentDataPath ::/tmp/Zelk.sav"})
        EXPECT_TRUE(expected_trace(ok)) << ok;
    for (const char* bad : {"Tool Changer missing", "levelNo 30 is out of range", "no object at \"x\"",
                            "routeToFollow.waypoints.Length", ":::True", "Start2"})
        EXPECT_FALSE(expected_trace(bad)) << bad;
}

struct Funnel {
    int index;
    bool accept;
};

std::string name(const ::testing::TestParamInfo<Funnel>& info) {
    return "Funnel" + std::to_string(info.param.index) + (info.param.accept ? "Accepting" : "Declining");
}

class AutoplayCampaign : public ::testing::TestWithParam<Funnel> {};

// The scenes one pass plays, in order: declining the special level skips it.
std::vector<std::string> expected_pass(const std::vector<const LevelRow*>& funnel, bool accept) {
    std::vector<std::string> scenes;
    for (size_t i = 0; i < funnel.size(); i += (!accept && i % 6 == 4) ? 2 : 1) scenes.push_back(funnel[i]->scene);
    return scenes;
}

TEST_P(AutoplayCampaign, WinsEveryLevelOfThePass) {
    const LevelList list = list_levels(read_from_folder(content().string()));
    ASSERT_TRUE(list.ok()) << (list.errors.empty() ? "a level could not be read" : list.errors.front());
    std::vector<std::string> funnels;
    for (const LevelRow& r : list.rows)
        if (std::find(funnels.begin(), funnels.end(), r.funnel) == funnels.end()) funnels.push_back(r.funnel);
    ASSERT_LT(static_cast<size_t>(GetParam().index), funnels.size());
    std::vector<const LevelRow*> funnel;
    for (const LevelRow& r : list.rows)
        if (r.funnel == funnels[static_cast<size_t>(GetParam().index)]) funnel.push_back(&r);

    TempDir dir;
    engine::LogCapture log;
    // The funnel kept in the save file is the one a returning player plays.
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "save.json") << "{\"lastFunnelNo\": " << GetParam().index << "}";
    std::string out, err;
    ASSERT_EQ(run_save_tool({"write", (dir / "save.json").string(), (dir / "data/Zelk.sav").string()}, out, err), 0) << err;

    Options o;
    o.headless = true;
    o.data_dir = dir / "data";
    o.content = content();
    o.autoplay = true;
    o.autoplay_accept = GetParam().accept;
    testing::internal::CaptureStdout();
    const int status = run(o);
    const std::string printed = testing::internal::GetCapturedStdout();
    engine::App::reset_for_tests();
    engine::Assets::set_root("content");

    EXPECT_EQ(status, 0) << printed;
    std::vector<std::string> played;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("level ", 0) != 0) continue;
        std::istringstream fields(line);
        std::string word, number, scene, result;
        fields >> word >> number >> scene >> result;
        EXPECT_EQ(result, "won") << line;
        played.push_back(scene);
    }
    EXPECT_EQ(played, expected_pass(funnel, GetParam().accept)) << printed;
    for (const engine::LogCapture::Entry& e : log.entries())
        if (e.level >= engine::LogLevel::Error) {
            EXPECT_TRUE(expected_trace(e.text)) << "[error] " << e.text;
        }
}

INSTANTIATE_TEST_SUITE_P(Shipped, AutoplayCampaign,
                         ::testing::Values(Funnel{0, true}, Funnel{1, true}, Funnel{0, false}, Funnel{1, false}), name);

}  // namespace
}  // namespace zelk
