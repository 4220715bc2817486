/*
 * Exercises the offline haptics, analytics and publisher bridge through the Services registry, by
 * calling them and reading back what they wrote to the shared event log. Time passes when a world
 * is stepped, so the expected frame numbers can be counted by hand: remote configuration and
 * bridge messages are requested in one frame and normally take effect in a later one. Faults in
 * listeners, receivers, scripted answers and config files must show up in the captured log without
 * stopping the rest. The last test swaps in another implementation and checks that removing it
 * brings the offline one back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "engine/external/Analytics.h"
#include "engine/external/Haptics.h"
#include "engine/external/OfflineAnalytics.h"
#include "engine/external/PublisherSimulator.h"
#include "engine/external/OfflineHaptics.h"
#include "engine/external/PublisherBridge.h"
#include "tests/engine/external/ServicesFixture.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using nlohmann::json;

// -- Haptics ------------------------------------------------------------------------------------

TEST_F(ServicesTest, HapticPulsesWhileSwitchedOffAreRecordedAsSkipped) {
    Haptics& haptics = Services::haptics();
    EXPECT_TRUE(haptics.enabled());
    haptics.light();
    haptics.set_enabled(false);
    haptics.heavy();
    frames();
    haptics.set_enabled(true);
    haptics.medium();

    // The reference cast throws std::bad_cast if another implementation is installed. Heavy is not
    // among the delivered pulses because it came while haptics were off, yet its call is in the
    // event log, marked as skipped.
    EXPECT_THAT(dynamic_cast<OfflineHaptics&>(haptics).delivered(), ElementsAre(HapticPulse::Light, HapticPulse::Medium));
    const json expected = json::parse(R"([
        {"frame": 0, "service": "haptics", "call": "light", "args": {}},
        {"frame": 0, "service": "haptics", "call": "set_enabled", "args": {"enabled": false}},
        {"frame": 0, "service": "haptics", "call": "heavy", "args": {"skipped": true}},
        {"frame": 1, "service": "haptics", "call": "set_enabled", "args": {"enabled": true}},
        {"frame": 1, "service": "haptics", "call": "medium", "args": {}}])");
    // Comparing parsed values makes key order and spacing irrelevant, while the order of the five
    // events still counts.
    EXPECT_EQ(json(logged("haptics")), expected);
    EXPECT_EQ(file_lines().size(), 5u);
}

// -- Analytics events ---------------------------------------------------------------------------

TEST_F(ServicesTest, AnalyticsEventsAreRecordedWithTheArgumentsGiven) {
    Analytics& a = Services::analytics();
    a.set_keys("game-key-123", "very-secret-456");
    a.initialize();
    a.progression_event(ProgressionStatus::Start, "level001");
    a.progression_event(ProgressionStatus::Fail, "world1", "level002", "boss", 250);
    a.design_event("Game Completed");
    a.design_event("ItemUnlocked_2", 1.5);
    a.error_event(ErrorSeverity::Warning, "sound is missing");
    // The byte 0xFF cannot occur in UTF-8, so it has to be recorded as the replacement character
    // U+FFFD for the line to stay valid JSON.
    a.error_event(ErrorSeverity::Critical, "bad byte \xff here");

    std::vector<json> args;
    // Turns each event into an object with the call as its one key, such as {"initialize":
    // {"keys": true}}, which leaves frame numbers out of the comparison.
    for (const json& e : logged("analytics")) args.push_back(json{{e["call"], e["args"]}});
    // set_keys() has no entry of its own; initialize just reports that keys are present. Arguments
    // not given are absent rather than null, like id2, id3 and score in the first progression
    // event.
    EXPECT_EQ(json(args), json::parse(R"([
        {"initialize": {"keys": true}},
        {"progression_event": {"status": "Start", "id1": "level001"}},
        {"progression_event": {"status": "Fail", "id1": "world1", "id2": "level002", "id3": "boss", "score": 250}},
        {"design_event": {"id": "Game Completed"}},
        {"design_event": {"id": "ItemUnlocked_2", "value": 1.5}},
        {"error_event": {"severity": "Warning", "text": "sound is missing"}},
        {"error_event": {"severity": "Critical", "text": "bad byte \ufffd here"}}])"));
    // Searches the raw lines rather than single fields, so a key would be found wherever in an
    // event it appeared.
    for (const auto& e : events().events()) {
        EXPECT_EQ(e.line.find("game-key-123"), std::string::npos);
        EXPECT_EQ(e.line.find("very-secret"), std::string::npos);
    }
    EXPECT_FALSE(log.contains("very-secret"));
}

TEST(AnalyticsEnums, SeveritiesKeepTheServicesNumbersAndNames) {
    struct Case {
        ErrorSeverity severity;
        int number;
        const char* name;
    };
    // The numbers are spelled out so that inserting or reordering an enumerator fails here, even
    // though the code would still compile.
    for (Case c : {Case{ErrorSeverity::Undefined, 0, "Undefined"}, Case{ErrorSeverity::Debug, 1, "Debug"},
                   Case{ErrorSeverity::Info, 2, "Info"}, Case{ErrorSeverity::Warning, 3, "Warning"},
                   Case{ErrorSeverity::Error, 4, "Error"}, Case{ErrorSeverity::Critical, 5, "Critical"}}) {
        EXPECT_EQ(static_cast<int>(c.severity), c.number);
        EXPECT_EQ(to_string(c.severity), c.name);
    }
    EXPECT_EQ(to_string(ProgressionStatus::Complete), "Complete");
}

// -- Remote configuration -----------------------------------------------------------------------

class RemoteConfig : public ServicesTest {
protected:
    // Looked up on each call instead of being kept, because a test may call Services::reset()
    // between uses.
    OfflineAnalytics& analytics() { return dynamic_cast<OfflineAnalytics&>(Services::analytics()); }
    void write_config(const std::string& text) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed over.
        std::ofstream(dir / "remote.json") << text;
        analytics().set_remote_config_file(dir / "remote.json");
    }
};

TEST_F(RemoteConfig, BecomesReadyAFrameAfterInitializeAndCallsItsListenersThen) {
    write_config(R"({"Difficulty": "B", "maxLives": 1, "showBanner": true, "weights": [1, 2], "gone": null})");
    Analytics& a = analytics();
    std::vector<uint64_t> called_in;
    // Notes the frame the listener runs in. initialize() comes in frame 2 and the default delay is
    // one frame, so 3 is expected.
    a.add_remote_configs_listener([&] { called_in.push_back(world.frame_count()); });
    frames(2);
    EXPECT_FALSE(a.remote_configs_ready());  // nothing before initialize()
    a.initialize();
    EXPECT_FALSE(a.remote_configs_ready());
    // Until the configuration is ready, a lookup acts as if the key were missing: no value, or the
    // caller's default, although the file already holds "B".
    EXPECT_EQ(a.remote_config_value("Difficulty"), std::nullopt);
    EXPECT_EQ(a.remote_config_value("Difficulty", "A"), "A");

    frames();
    EXPECT_TRUE(a.remote_configs_ready());
    EXPECT_THAT(called_in, ElementsAre(3u));
    EXPECT_EQ(a.remote_config_value("Difficulty"), "B");
    // Values that are not texts come back as compact JSON text: the number 1 as "1", the list as
    // "[1,2]" without its space. A null counts as no value at all.
    EXPECT_EQ(a.remote_config_value("maxLives", "0"), "1");
    EXPECT_EQ(a.remote_config_value("showBanner"), "true");
    EXPECT_EQ(a.remote_config_value("weights"), "[1,2]");
    EXPECT_EQ(a.remote_config_value("gone"), std::nullopt);
    EXPECT_EQ(a.remote_config_value("missing", "fallback"), "fallback");

    a.add_remote_configs_listener([&] { called_in.push_back(100); });  // already ready: at once
    // A second initialize() must neither call the listeners again nor record another ready event;
    // the two frames after it give a late repeat time to show.
    a.initialize();
    frames(2);
    EXPECT_THAT(called_in, ElementsAre(3u, 100u));
    std::vector<EventLog::Event> ready;
    for (const auto& e : events().of("analytics"))
        if (e.call == "remote_configs_ready") ready.push_back(e);
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].frame, 3u);
    // The file has five keys, but the null one is not counted.
    EXPECT_EQ(json::parse(ready[0].args), json::parse(R"({"values": 4})"));
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST_F(RemoteConfig, TheDelayIsAnyNumberOfFrames) {
    for (int delay : {0, 1, 4}) {
        // Each round needs services that are not ready yet. The world's frame count is read afresh
        // as the start, so the due frame is relative to it.
        Services::reset();
        analytics().set_ready_delay_frames(delay);
        const uint64_t start = world.frame_count();
        analytics().initialize();
        std::optional<uint64_t> ready_at;
        // With a delay of 0 the configuration has to be ready as soon as initialize() returns,
        // before another frame.
        if (analytics().remote_configs_ready()) ready_at = start;
        // Ten frames bound the wait. If the configuration does not become ready, ready_at stays
        // empty and the comparison below fails instead of the loop running on.
        for (int i = 0; i < 10 && !ready_at; ++i) {
            frames();
            if (analytics().remote_configs_ready()) ready_at = world.frame_count();
        }
        EXPECT_EQ(ready_at, start + static_cast<uint64_t>(delay)) << delay;
    }
}

TEST_F(RemoteConfig, WaitsAcrossTheEndOfAWorld) {
    auto first = std::make_unique<World>();
    analytics().set_ready_delay_frames(3);
    // Brings the first world to frame 5, so that a stored due frame of 5 + 3 = 8 can be told from
    // a count of frames still to wait.
    for (int i = 0; i < 5; ++i) first->step(0.1);
    analytics().initialize();  // due three frames on
    first->step(0.1);
    first.reset();
    // The new world starts its own frame count. One of the three frames passed in the old world,
    // so two steps remain here; waiting for frame 8 would take far longer.
    World next;
    Services::attach(next);
    next.step(0.1);
    EXPECT_FALSE(analytics().remote_configs_ready());
    next.step(0.1);
    EXPECT_TRUE(analytics().remote_configs_ready());
}

TEST_F(RemoteConfig, NoFileMeansAnEmptyConfigurationWithoutComplaint) {
    // No path has been set, which is fine. A path that is set but leads to no file is an error, as
    // the Missing case below shows.
    analytics().initialize();
    frames();
    EXPECT_TRUE(analytics().remote_configs_ready());
    EXPECT_EQ(analytics().remote_config_value("Difficulty"), std::nullopt);
    EXPECT_THAT(log.entries(), IsEmpty());
}

// The name becomes part of a test's name, so it must be unique and alphanumeric. The message is
// the middle of the expected log text, between the file's path and the fixed ending.
struct BrokenConfig {
    const char* name;
    const char* text;  // null: no file
    const char* message;
};

// Namespace scope keeps this string and the next alive while the parameters hold their c_str()
// pointers. The text before the brackets is 15 characters long and its object is level 1, so the
// 256th bracket opens level 257 at column 15 + 256 = 271, the column in the expected message. At
// about 100 kB it stays below the size limit and reaches the parser.
const std::string kDeepConfig = "{\"Difficulty\": " + std::string(100000, '[');
// 2 MiB of B is 2,097,152 bytes; 16 bytes before it and 2 after it make the 2,097,170 in the
// expected message.
const std::string kHugeConfig = "{\"Difficulty\": \"" + std::string(2u << 20, 'B') + "\"}";

// WithParamInterface adds GetParam() to the plain fixture, so the same helpers serve both kinds of
// test.
class RemoteConfigBroken : public RemoteConfig, public ::testing::WithParamInterface<BrokenConfig> {};

TEST_P(RemoteConfigBroken, IsOneErrorAndAnEmptyConfiguration) {
    const BrokenConfig& c = GetParam();
    if (c.text)
        write_config(c.text);
    else
        analytics().set_remote_config_file(dir / "remote.json");
    analytics().initialize();
    frames();
    // Even a broken file ends the wait, so code that holds back until the configuration is ready
    // can go on with its defaults.
    EXPECT_TRUE(analytics().remote_configs_ready());
    EXPECT_EQ(analytics().remote_config_value("Difficulty"), std::nullopt);
    // Has to stop the test when nothing was logged, because back() on an empty container is
    // undefined.
    ASSERT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_EQ(log.entries().back().text,
              "remote config file " + (dir / "remote.json").string() + ": " + c.message + "; no remote values");
}

INSTANTIATE_TEST_SUITE_P(
    Files, RemoteConfigBroken,
    ::testing::Values(BrokenConfig{"Missing", nullptr, "no such file"},
                      BrokenConfig{"Empty", " \n", "empty file, expected a JSON object of keys to values"},
                      BrokenConfig{"NotJson", "{\n  \"Difficulty\": B\n}",
                                   "not valid JSON: line 2, column 17: syntax error while parsing value - invalid literal; "
                                   "last read: '\"Difficulty\": B'"},
                      BrokenConfig{"CutShort", R"({"Difficulty": "B")",
                                   "not valid JSON: line 1, column 19: syntax error while parsing object - unexpected end of "
                                   "input; expected '}'"},
                      BrokenConfig{"NumberTooLargeForADouble", R"({"Difficulty": 1e309})",
                                   "not valid JSON: line 1, column 16: number overflow parsing '1e309'"},
                      BrokenConfig{"Huge", kHugeConfig.c_str(), "larger than 1 MiB (2097170 bytes)"},
                      BrokenConfig{"DeepNesting", kDeepConfig.c_str(),
                                   "not valid JSON: line 1, column 271: nesting deeper than 256 levels"},
                      BrokenConfig{"List", R"(["Difficulty", "B"])",
                                   "expected a JSON object of keys to values, found a list"},
                      BrokenConfig{"Text", R"("B")", "expected a JSON object of keys to values, found a text"},
                      BrokenConfig{"Number", "42", "expected a JSON object of keys to values, found a number"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(RemoteConfig, AListenerThatThrowsDoesNotStopTheOthers) {
    int called = 0;
    // Registered ahead of the counting listener, so that one being called shows the exception did
    // not end the round.
    analytics().add_remote_configs_listener([] { throw std::runtime_error("boom"); });
    analytics().add_remote_configs_listener([&] { ++called; });
    analytics().initialize();
    frames();
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(log.contains(LogLevel::Exception, "boom"));
}

// -- Publisher bridge ---------------------------------------------------------------------------

class Bridge : public ServicesTest {
protected:
    PublisherSimulator& bridge() { return dynamic_cast<PublisherSimulator&>(Services::bridge()); }
    // One delivered message. The texts are owned copies, because the string_views a receiver is
    // given need not outlive the call.
    struct Received {
        uint64_t frame;
        std::string receiver, method, text;
    };
    void listen(const std::string& name) {
        // The name is captured by copy, since the parameter is gone once listen() returns.
        // Capturing this ties the receiver to the fixture, whose world supplies the frame.
        bridge().add_receiver(name, [this, name](std::string_view method, std::string_view text) {
            received.push_back({world.frame_count(), name, std::string(method), std::string(text)});
        });
    }
    std::vector<Received> received;
};

TEST_F(Bridge, CallsAreRecordedAndReturnWhatWasScripted) {
    bridge().answer("isAdReady", true);
    bridge().answer("getChannel", "store_test");
    // answer() scripts a fixed value, while answer_with() works one out from the arguments.
    // std::get<int> throws unless the second argument was passed as an int; here 2 gives false and
    // 3 gives true.
    bridge().answer_with("isAllowedInLevel", [](const BridgeArgs& args) {
        return BridgeValue(std::get<int>(args.at(1)) >= 3);
    });
    PublisherBridge& b = bridge();
    EXPECT_TRUE(b.call("isAdReady", {"reward"}).bool_or());
    EXPECT_EQ(b.call("getChannel").text_or(), "store_test");
    // The fallback is the opposite of the expected answer, so a missing or non-bool answer could
    // not pass unnoticed.
    EXPECT_FALSE(b.call("isAllowedInLevel", {"between", 2}).bool_or(true));
    EXPECT_TRUE(b.call("isAllowedInLevel", {"between", 3}).bool_or());
    EXPECT_TRUE(b.call("openYsAd", {"native", 320, 50, 0.5, 10}).is_none());  // nothing scripted
    b.call("customEvent", {"level_start", BridgeMap{{"level", "0"}}});

    std::vector<json> calls;
    for (const json& e : logged("bridge")) calls.push_back(json{{e["call"], e["args"]}});
    // Calls with nothing scripted are recorded too, with null as their answer.
    EXPECT_EQ(json(calls), json::parse(R"([
        {"isAdReady": {"arguments": ["reward"], "answer": true}},
        {"getChannel": {"arguments": [], "answer": "store_test"}},
        {"isAllowedInLevel": {"arguments": ["between", 2], "answer": false}},
        {"isAllowedInLevel": {"arguments": ["between", 3], "answer": true}},
        {"openYsAd": {"arguments": ["native", 320, 50, 0.5, 10], "answer": null}},
        {"customEvent": {"arguments": ["level_start", {"level": "0"}], "answer": null}}])"));
}

TEST_F(Bridge, AScriptedAnswerThatThrowsIsLoggedAndAnswersNone) {
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void.
    bridge().answer_with("openAd", [](const BridgeArgs&) -> BridgeValue { throw std::runtime_error("no ad"); });
    EXPECT_TRUE(bridge().call("openAd", {"reward"}).is_none());
    EXPECT_TRUE(log.contains(LogLevel::Exception, "scripted answer for bridge method openAd threw: no ad"));
    // The call must still be recorded although working out its answer failed.
    EXPECT_EQ(logged("bridge").size(), 1u);
}

TEST_F(Bridge, AMessageReachesItsReceiverInTheNextFrame) {
    listen("PublisherSdk");
    listen("Other");
    frames(2);
    bridge().send_message("PublisherSdk", "onVideoResult", R"({"adResult": 0})");
    bridge().send_message("Other", "onConfig", "0");
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(bridge().pending_messages(), 2u);
    frames();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].frame, 3u);
    EXPECT_EQ(received[0].receiver, "PublisherSdk");
    EXPECT_EQ(received[0].method, "onVideoResult");
    EXPECT_EQ(received[0].text, R"({"adResult": 0})");
    EXPECT_EQ(received[1].receiver, "Other");
    EXPECT_EQ(received[1].method, "onConfig");
    EXPECT_EQ(bridge().pending_messages(), 0u);
    // The event is written on delivery, so it carries frame 3 and not 2, the frame of sending. The
    // text stays a string, with its JSON left unparsed.
    const auto delivered = logged("bridge");
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0], json::parse(R"({"frame": 3, "service": "bridge", "call": "message", "args":
        {"receiver": "PublisherSdk", "method": "onVideoResult", "text": "{\"adResult\": 0}", "received": true}})"));
}

TEST_F(Bridge, AnAnswerThatSendsAMessageBackIsHeardALaterFrame) {
    listen("PublisherSdk");
    bridge().answer_with("openAd", [this](const BridgeArgs& args) {
        bridge().send_message("PublisherSdk", "onVideoResult", std::get<std::string>(args.at(0)));
        return BridgeValue();
    });
    // The call comes in frame 1, so with a delay of 3 the message is due in frame 4 and still
    // waiting after the next two frames.
    bridge().set_message_delay_frames(3);
    frames();
    bridge().call("openAd", {"reward"});
    frames(2);
    EXPECT_TRUE(received.empty());
    frames();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].frame, 4u);
    EXPECT_EQ(received[0].text, "reward");
}

TEST_F(Bridge, AReceiverThatAnswersDuringDeliveryIsHeardTheFrameAfter) {
    bridge().add_receiver("Ping", [this](std::string_view, std::string_view text) {
        received.push_back({world.frame_count(), "Ping", "", std::string(text)});
        // This reply is sent while messages are being delivered and must wait for frame 2 instead
        // of joining the round in progress. The check on the text ends the exchange after one
        // reply, so the third frame below brings nothing.
        if (text == "first") bridge().send_message("Ping", "again", "second");
    });
    bridge().send_message("Ping", "go", "first");
    frames(3);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].frame, 1u);
    EXPECT_EQ(received[1].frame, 2u);
}

TEST_F(Bridge, AMessageForNoReceiverIsDroppedWithAWarning) {
    listen("PublisherSdk");
    bridge().send_message("Nobody", "onVideoResult", "0");
    bridge().send_message("PublisherSdk", "onVideoResult", "1");
    // Receivers are looked up on delivery, not on sending, so the message already queued for this
    // one is dropped as well. With the two other unreceived messages that makes three warnings.
    bridge().remove_receiver("PublisherSdk");
    bridge().send_message("PublisherSdk", "onVideoResult", "2");
    frames();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(log.count(LogLevel::Warning), 3u);
    EXPECT_TRUE(log.contains("bridge message onVideoResult for Nobody: no such receiver; dropped"));
    for (const json& e : logged("bridge")) EXPECT_EQ(e["args"]["received"], false);
}

TEST_F(Bridge, AReceiverThatThrowsDoesNotStopTheOthers) {
    // This receiver's message is sent first, so Good hearing its own shows that delivery went on
    // after the exception.
    bridge().add_receiver("Bad", [](std::string_view, std::string_view) { throw std::runtime_error("broken"); });
    listen("Good");
    bridge().send_message("Bad", "m", "x");
    bridge().send_message("Good", "m", "y");
    frames();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(log.contains(LogLevel::Exception, "bridge receiver Bad threw on m: broken"));
}

TEST_F(Bridge, AddingAReceiverAgainReplacesIt) {
    int first = 0;
    bridge().add_receiver("PublisherSdk", [&](std::string_view, std::string_view) { ++first; });
    // Registers the same name again. If both receivers were kept, the counter would reach 1.
    listen("PublisherSdk");
    bridge().send_message("PublisherSdk", "m", "x");
    frames();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(Bridge, MessagesPostedFromAnotherThreadArriveOnTheGameThreadAFrameLater) {
    listen("PublisherSdk");
    frames();
    // Fetched before the thread starts, so the other thread does not go through the registry
    // itself.
    PublisherBridge& b = bridge();
    std::thread sdk([&b] {
        for (int i = 0; i < 100; ++i) b.post_message("PublisherSdk", "onVideoResult", std::to_string(i));
    });
    // Waiting for the thread puts all 100 messages between frames 1 and 2. They are taken over in
    // frame 2 and then have the usual delay of one frame, which gives frame 3, in the order they
    // were posted.
    sdk.join();
    frames();  // taken in this frame
    EXPECT_TRUE(received.empty());
    frames();
    ASSERT_EQ(received.size(), 100u);
    for (size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].text, std::to_string(i));
        EXPECT_EQ(received[i].frame, 3u);
    }
}

TEST(BridgeValue, ReadsOnlyAsItsOwnKind) {
    // A string literal converts readily to bool in C++, so the checks on this text also show that
    // it was not stored as a flag.
    const BridgeValue none, text("yes"), number(2.5), whole(3), flag(true);
    EXPECT_TRUE(none.is_none());
    EXPECT_EQ(text.text_or("no"), "yes");
    EXPECT_EQ(number.text_or("no"), "no");
    EXPECT_EQ(number.number_or(), 2.5);
    // An int can be read as a number, but a text cannot be read as a number or a flag; those
    // readers return the fallback instead.
    EXPECT_EQ(whole.number_or(), 3.0);
    EXPECT_EQ(text.number_or(-1), -1);
    EXPECT_TRUE(flag.bool_or(false));
    EXPECT_FALSE(text.bool_or(false));
    EXPECT_EQ(none.to_string(), "none");
    EXPECT_EQ(text.to_string(), "\"yes\"");
    EXPECT_EQ(BridgeValue(std::string_view("x")), BridgeValue("x"));
}

// -- The registry -------------------------------------------------------------------------------

class CountingHaptics : public Haptics {
public:
    // Pulses are counted whether or not haptics are enabled, because the flag is not consulted
    // here.
    void light() override { ++pulses; }
    void medium() override { ++pulses; }
    void heavy() override { ++pulses; }
    void set_enabled(bool e) override { on = e; }
    bool enabled() const override { return on; }
    int pulses = 0;
    bool on = true;
};

TEST_F(ServicesTest, AnInstalledImplementationReplacesTheStandInUntilRemoved) {
    auto own = std::make_unique<CountingHaptics>();
    // Taken before ownership moves to the registry, and used just while the object is installed.
    CountingHaptics* counting = own.get();
    Services::install(std::move(own));
    Services::haptics().heavy();
    EXPECT_EQ(counting->pulses, 1);
    // Recording is the work of the offline implementation, so a replacement that does not record
    // leaves the event log empty.
    EXPECT_TRUE(events().events().empty());
    // The null pointer is typed so that install() can tell which service to restore.
    Services::install(std::unique_ptr<Haptics>());
    // The pointer form of the cast gives null for a wrong type instead of throwing, so the result
    // can be compared.
    EXPECT_NE(dynamic_cast<OfflineHaptics*>(&Services::haptics()), nullptr);
}

}  // namespace
}  // namespace engine::test
