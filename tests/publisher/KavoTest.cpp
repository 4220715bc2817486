/*
 * Checks the wrapper around the publisher SDK: opening advertisements and routing their results,
 * parsing result messages, waiting for readiness, and fetching remote configuration. Calls go out
 * through the bridge to a simulator, whose event log take() reads back as text. Answers return as
 * messages, which the managers hand to the callbacks registered earlier. settings() decides how
 * the simulator answers, so it comes before the call under test. The managers are singletons, so
 * cases run in a loop reset them first.
 */
#include "publisher/Kavo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/ui/UIRect.h"
#include "tests/publisher/PublisherFixture.h"

namespace zelk::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kavo::ADManager;
using Kavo::ADParam;
using Kavo::ADResult;

// Callbacks made here append to heard, so one vector shows which of them ran, in what order and
// with what result.
class Wrapper : public PublisherFixture {
protected:
    ADManager& ads() { return ADManager::Instance(); }
    // What each opened callback heard, "name:result".
    Kavo::ADCallback recorder(const std::string& tag) {
        // The tag is captured by value because the callback runs after recorder() has returned. An
        // entry such as "first:0:game_in" holds the tag, the numeric result (0 success, 1 failure,
        // -1 not ready) and the position named by the result.
        return [this, tag](ADResult r, const ADParam& p) {
            heard.push_back(tag + ":" + std::to_string(static_cast<int>(r)) + ":" + p.adName);
        };
    }
    // Hands over a raw text the way the SDK does, addressed by receiver and method name, then runs
    // the frame loop so the message is handled before the caller checks.
    void deliver(const std::string& text) {
        engine::Services::bridge().send_message(std::string(Kavo::receiverName), "VideoCallBack", text);
        frames();
    }
    std::vector<std::string> heard;
};

TEST_F(Wrapper, AnAdvertisementThatIsNotReadyAnswersAtOnceWithoutOpening) {
    settings(R"({"ads": {"game_in": {"ready": false}}})");
    ads().OpenAd("game_in", recorder("a"));
    // No frame has run, so the answer came from inside OpenAd. The name after -1 is empty because
    // no SDK message was involved. Sound must not be paused either, since no result would come to
    // resume it.
    EXPECT_THAT(heard, ElementsAre("a:-1:"));
    EXPECT_THAT(take({"openAd"}), IsEmpty());
    EXPECT_FALSE(engine::AudioListener::paused());
}

TEST_F(Wrapper, TheBannerOpensEvenWhenNotReady) {
    settings(R"({"ads": {"banner": {"ready": false}}})");
    ads().OpenAd("banner");
    EXPECT_THAT(take({"openAd"}), ElementsAre(R"(openAd["banner"])"));
}

TEST_F(Wrapper, CallbacksJoinedUnderOnePositionAllHearOneResult) {
    ads().OpenAd("game_in", recorder("first"));
    ads().OpenAd("game_in", recorder("second"));
    ads().OpenAd("level_up", recorder("other"));
    EXPECT_TRUE(engine::AudioListener::paused());
    frames(2);
    // One result for game_in serves both callbacks in the order they were added, and level_up
    // hears only its own. Opening pauses the sound, and it plays again once the results are in.
    EXPECT_THAT(heard, ElementsAre("first:0:game_in", "second:0:game_in", "other:0:level_up"));
    EXPECT_FALSE(ads().HasCallback("game_in"));
    EXPECT_FALSE(engine::AudioListener::paused());
    heard.clear();
    deliver(R"({"adName": "game_in", "adResult": 0})");  // a second result finds no one waiting
    EXPECT_THAT(heard, IsEmpty());
}

TEST_F(Wrapper, ResultMessages) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> heard;
    };
    // Results other than 0 and 1 count as not ready, and a missing one counts as a failure. The
    // piece limit is on # separators: four make five pieces and are read, five make six and the
    // message is dropped. An empty list means that no callback ran.
    const Case cases[] = {
        {"success", R"({"adName": "p", "adResult": 0, "ecpm": "35"})", {"p:0:p"}},
        {"failure", R"({"adName": "p", "adResult": 1})", {"p:1:p"}},
        {"anything else is not ready", R"({"adName": "p", "adResult": 7})", {"p:-1:p"}},
        {"the result defaults to a failure", R"({"adName": "p"})", {"p:1:p"}},
        {"five pieces are read", R"({"adName": "p", "msg": "a#b#c#d#e", "adResult": 0})", {"p:0:p"}},
        {"more than five pieces are ignored", R"({"adName": "p", "msg": "a#b#c#d#e#f", "adResult": 0})", {}},
        {"not JSON is ignored", "adName=p", {}},
        {"a field of the wrong kind is ignored", R"({"adName": 5, "adResult": 0})", {}},
        {"a blank text is a default result", "  ", {":1:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        // Ignored messages leave their callbacks waiting, so each case clears them before
        // registering its own. With the delay set to "never" the simulator sends no result, and
        // the delivered text is the only possible cause of a call.
        ads().Reset();
        settings(R"({"ads": {"default": {"delay": "never"}}})");
        ads().OpenAd("p", [this](ADResult r, const ADParam& p) {
            heard.push_back("p:" + std::to_string(static_cast<int>(r)) + ":" + p.adName);
        });
        // A blank text becomes a default result whose position name is empty, so only a callback
        // registered under the empty name can hear it.
        ads().OpenAd("", [this](ADResult r, const ADParam& p) {
            heard.push_back(":" + std::to_string(static_cast<int>(r)) + ":" + p.adName);
        });
        deliver(c.text);
        EXPECT_EQ(heard, c.heard);
    }
}

TEST(AdParam, ReadsEveryFieldByName) {
    auto p = ADParam::Parse(R"({"palatformName": "net", "msg": "m", "adName": "a", "adType": "video", "tradeId": "t",
        "sid": "s", "openType": "o", "adResult": 0, "isPlayAgain": 0, "code": 3, "ecpm": 120, "rewardStatus": 1,
        "status": 2})");
    ASSERT_TRUE(p);
    // Each text field has its own value, so joining them in a fixed order reveals a missing or
    // swapped field in one comparison.
    EXPECT_EQ(p->palatformName + p->msg + p->adName + p->adType + p->tradeId + p->sid + p->openType, "netmavideotso");
    EXPECT_EQ(p->result(), ADResult::Success);
    // isPlayAgain is sent as 0 because its default is 1; a field that was not read would show.
    EXPECT_EQ(std::vector<int>({p->isPlayAgain, p->code, p->ecpm, p->rewardStatus, p->status}),
              std::vector<int>({0, 3, 120, 1, 2}));
    auto d = ADParam::Parse("{}");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->adResult, 1);
    EXPECT_EQ(d->isPlayAgain, 1);
    // A number beyond the range of int rejects the whole message instead of being cut down to a
    // wrong code.
    EXPECT_FALSE(ADParam::Parse(R"({"code": 99999999999})"));
    EXPECT_FALSE(ADParam::Parse("[1]"));
}

TEST_F(Wrapper, NativeAdvertisementsOpenOverTheirRectangleInPixelsFromTheTopLeft) {
    engine::Screen::set_size(1080, 2400);
    engine::SceneObject& canvas = world().create("Canvas");
    canvas.add_component<engine::Canvas>();
    canvas.add_component<engine::UIRect>();
    engine::UIRect& r = world().create("Area", &canvas).add_component<engine::UIRect>();
    // With anchors and pivot at the lower left, the rectangle starts 100 from the left and 200
    // from the bottom. Its top edge is at 200 + 150 = 350, so measured from the top of a 2400
    // pixel screen y is 2400 - 350 = 2050. A null rectangle sends zeros.
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.anchoredPosition = {100, 200};
    r.sizeDelta = {300, 150};
    ads().OpenYsAd(&r, "mini_video");
    ads().OpenYsAd(nullptr, "load_msg");
    EXPECT_THAT(take({"openYsAd"}),
                ElementsAre(R"(openYsAd["mini_video",300,150,100,2050,1])", R"(openYsAd["load_msg",0,0,0,0,1])"));
}

TEST_F(Wrapper, WhenReadyWaitsTestEverySecondAndIgnoreARepeat) {
    bool ready = false;
    // Replaces the simulator's own answer with one that reads the local flag at each call, so
    // readiness can change during the wait.
    sdk().answer_with("isAdReady", [&](const engine::BridgeArgs&) { return engine::BridgeValue(ready); });
    ads().OpenYsAdWhenReady({}, "mini_video");
    ads().OpenYsAdWhenReady({}, "mini_video");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Don't open same positionName repeated!"));
    seconds(2.5f);
    ready = true;
    seconds(1.0f);
    // The position is tested at once and then at 1, 2 and 3 seconds. The flag turns true at 2.5,
    // so the fourth test opens it. The repeated request adds no test of its own.
    EXPECT_THAT(take({"isAdReady", "openYsAd"}),
                ElementsAre(R"(isAdReady["mini_video"])", R"(isAdReady["mini_video"])", R"(isAdReady["mini_video"])",
                            R"(isAdReady["mini_video"])", R"(openYsAd["mini_video",0,0,0,0,1])"));
    EXPECT_FALSE(ads().IsWaiting("mini_video"));
    ads().OpenYsAdWhenReady({}, "mini_video");  // ready at once: opened at once, nothing waits
    EXPECT_THAT(take({"openYsAd"}), ElementsAre(R"(openYsAd["mini_video",0,0,0,0,1])"));
}

TEST_F(Wrapper, CloseCancelsAPendingWhenReadyWait) {
    settings(R"({"ads": {"mini_video": {"ready": false}}})");
    ads().OpenYsAdWhenReady({}, "mini_video");
    EXPECT_TRUE(ads().IsWaiting("mini_video"));
    ads().CloseAd("mini_video");
    EXPECT_FALSE(ads().IsWaiting("mini_video"));
    // Makes the position ready again, so a wait that had survived CloseAd would open it within the
    // next three seconds.
    settings("{}");
    seconds(3);
    EXPECT_THAT(take({"openYsAd"}), IsEmpty());
    ads().OpenYsAdWhenReady({}, "mini_video");  // not a repeat any more
    EXPECT_FALSE(log.contains("Don't open same positionName repeated!"));
}

TEST_F(Wrapper, RemoteConfigurationAnswersOnceAndThenHoldsItsValues) {
    struct Case {
        const char* settings;
        std::vector<bool> heard;
        const char* value;
    };
    // Answer "0" reports success and "-1" a failure, after which the configured value still reads
    // as empty. The delays of 3 and of half a second both end within the 40 frames run below,
    // while "never" leaves the callback waiting.
    const Case cases[] = {
        {R"({"config": {"values": {"hbsh": "1"}, "answer": "0", "delay": 3}})", {true}, "1"},
        {R"({"config": {"values": {"hbsh": "1"}, "answer": "-1"}})", {false}, ""},
        {R"({"config": {"values": {"hbsh": "1"}, "delay": "never"}})", {}, ""},
        {R"({"config": {"delay": "0.5s"}})", {true}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        engine::Services::reset();
        engine::Services::attach(world());
        // The manager is fetched only after this reset, so that it starts with neither a callback
        // nor values from the case before.
        Kavo::ResetAll();
        settings(c.settings);
        std::vector<bool> answers;
        Kavo::CoreManager& core = Kavo::CoreManager::Instance();
        // Registered before InitGameConfig, so the callback is in place whenever the answer
        // arrives.
        core.SetOnNewConfigFectched([&](bool fetched) { answers.push_back(fetched); });
        core.InitGameConfig("1.0");
        frames(40);
        EXPECT_EQ(answers, c.heard);
        EXPECT_EQ(core.GetConfigValue("hbsh"), c.value);
        core.GetGameConfigCallBack("0");  // after an answer the one-shot callback is gone
        // One answer holds for every case: where the SDK replied, the callback is already used up
        // and this extra message is not heard; where it never replied, this message is the first.
        EXPECT_EQ(answers.size(), 1u);
    }
}

TEST_F(Wrapper, QueriesReturnTheSdksTexts) {
    settings(R"({"channel": "vivo", "appid": "10001", "lsn": "A1B2", "buyUserId": "u77",
                 "switches": {"vlogo": "0"}, "settings": {"Email": "help@example.com"}})");
    Kavo::CoreManager& core = Kavo::CoreManager::Instance();
    EXPECT_EQ(core.GetChannel() + core.GetAppid() + core.GetLsn() + core.GetBuyUserId(), "vivo10001A1B2u77");
    EXPECT_EQ(core.GetCustomSwitch("vlogo"), "0");
    // An unknown switch reads as empty text.
    EXPECT_EQ(core.GetCustomSwitch("other"), "");
    EXPECT_EQ(core.getConfigOrbeltValue("Email"), "help@example.com");
}

}  // namespace
}  // namespace zelk::test
