/*
 * Forwards the game's requests to the publisher SDK by method name and brings the SDK's messages
 * back to the callbacks waiting for them. Outgoing calls pass through sdk(), which first makes
 * sure that our receiver is installed; incoming ones arrive in on_message, which picks the
 * manager. ADManager keeps callbacks by advertisement name from OpenAd until VideoCallBack, and
 * polls for positions that are not ready yet with a routine on a KavoRunner. The managers are
 * process-wide and outlive a world, so ResetAll has to drop what they still hold when a new one
 * begins.
 */
#include "publisher/Kavo.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/AudioListener.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/external/Services.h"
#include "engine/services/Log.h"
#include "engine/ui/UIRect.h"

namespace zelk::Kavo {

using namespace engine;

namespace {

// Owns the when-ready waits; made on first need in the current world.
class KavoRunner : public Behaviour {};

// Outlives a single world, which is why the_runner compares worlds before using it again.
Ref<KavoRunner> runner;

// Makes a new runner when there is none or when the old one belongs to another world. Null without
// a current world; OpenYsAdWhenReady then gives up before it records a wait.
KavoRunner* the_runner() {
    World* world = World::current();
    if (!world) return nullptr;
    if (runner && &runner->world() == world) return runner.get();
    runner = &world->create("KavoSdk").add_component<KavoRunner>();
    return runner.get();
}

void on_message(std::string_view method, std::string_view text) {
    if (method == "VideoCallBack")
        ADManager::Instance().VideoCallBack(text);
    else if (method == "GetGameConfigCallBack")
        CoreManager::Instance().GetGameConfigCallBack(text);
    else
        Log::warning("publisher SDK message ", method, " is not known; ignored");
}

// The SDK answers a receiver of ours; a back end installed later (tests, a new session) needs it too.
PublisherBridge& sdk() {
    PublisherBridge& bridge = Services::bridge();
    if (!bridge.has_receiver(receiverName)) bridge.add_receiver(std::string(receiverName), on_message);
    return bridge;
}

std::string text_of(const BridgeValue& v) { return v.text_or(); }

}  // namespace

// Asks once a second until the advertisement is ready, then opens it over the recorded rectangle.
// The first check comes before any waiting. The name is taken by value because the routine
// outlives the caller's string.
Routine WhenReady(std::string adName) {
    ADManager& ads = ADManager::Instance();
    while (!ads.IsAdReady(adName)) co_await WaitSeconds{1.0f};
    Log::info("ExecuteWhenAdReady callback");
    // The rectangle is copied out before its record is erased, and the record goes before the
    // opening, so the position no longer counts as waiting by then.
    auto it = ads.waits.find(adName);
    Ref<UIRect> rect = it != ads.waits.end() ? it->second.rect : Ref<UIRect>();
    if (it != ads.waits.end()) ads.waits.erase(it);
    ads.OpenYsAd(rect.get(), adName);
}

// -- ADParam ------------------------------------------------------------------------------------

std::optional<ADParam> ADParam::Parse(std::string_view text, std::string* error) {
    // Error is optional, so each refusal goes through here to write the reason only when someone
    // asked for it.
    auto fail = [&](std::string why) -> std::optional<ADParam> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text.begin(), text.end());
    } catch (const std::exception&) {
        return fail("not valid JSON");
    }
    if (!j.is_object()) return fail("not a JSON object");
    ADParam p;
    // A missing or null field counts as success and keeps the default; only a value of another
    // type fails.
    auto text_field = [&](const char* name, std::string& out) {
        auto it = j.find(name);
        if (it == j.end() || it->is_null()) return true;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    // Takes whole numbers, fractions cut toward zero (3.9 gives 3) and numbers written as text.
    // Missing or null keeps the default, and false means the value has the wrong kind or does not
    // fit an int.
    auto int_field = [&](const char* name, int& out) {
        auto it = j.find(name);
        if (it == j.end() || it->is_null()) return true;
        if (it->is_number_integer()) {
            const int64_t v = it->get<int64_t>();
            if (v < INT32_MIN || v > INT32_MAX) return false;
            out = static_cast<int>(v);
            return true;
        }
        if (it->is_number_float()) {
            const double v = it->get<double>();
            // Converting a double outside the int range is undefined, so the bound stays a little
            // inside it.
            if (!std::isfinite(v) || std::fabs(v) > 2e9) return false;
            out = static_cast<int>(v);
            return true;
        }
        if (it->is_string()) {  // the SDK's Java side writes some numbers as texts
            const std::string& s = it->get_ref<const std::string&>();
            try {
                size_t used = 0;
                const long v = std::stol(s, &used);
                // The whole text must be used up: "12" gives 12, while "12ab" stops after 2 of 4
                // characters and is refused. An empty text makes stol throw, which is refused as
                // well.
                if (used != s.size() || v < INT32_MIN || v > INT32_MAX) return false;
                out = static_cast<int>(v);
                return true;
            } catch (const std::exception&) {
                return false;
            }
        }
        return false;
    };
    // The names are the JSON keys as the message spells them, so they have to keep this spelling.
    // The first field that fails refuses the whole message, not just that field.
    const std::pair<const char*, std::string*> texts[] = {
        {"palatformName", &p.palatformName}, {"msg", &p.msg}, {"adName", &p.adName}, {"adType", &p.adType},
        {"tradeId", &p.tradeId}, {"sid", &p.sid}, {"openType", &p.openType}};
    for (const auto& [name, field] : texts)
        if (!text_field(name, *field)) return fail(std::string(name) + " is not a text");
    const std::pair<const char*, int*> ints[] = {{"adResult", &p.adResult}, {"isPlayAgain", &p.isPlayAgain},
                                                 {"code", &p.code},         {"ecpm", &p.ecpm},
                                                 {"rewardStatus", &p.rewardStatus}, {"status", &p.status}};
    for (const auto& [name, field] : ints)
        if (!int_field(name, *field)) return fail(std::string(name) + " is not a whole number");
    return p;
}

// Values other than 0 and 1 read as NotReady. The default is 1, so a message without adResult
// counts as Failed.
ADResult ADParam::result() const {
    if (adResult == 0) return ADResult::Success;
    if (adResult == 1) return ADResult::Failed;
    return ADResult::NotReady;
}

// -- ADManager ----------------------------------------------------------------------------------

ADManager& ADManager::Instance() {
    static ADManager manager;
    return manager;
}

void ADManager::OpenAd(std::string_view adName, ADCallback callback, AdStartCallback adStartCallback) {
    Log::info("ADManger OpenAd : ", adName);
    // A banner skips the readiness check. For other names that are not ready the callback is
    // answered right here, before OpenAd returns, and nothing is stored or sent.
    if (!(adName == "banner" || IsAdReady(adName))) {
        if (callback) callback(ADResult::NotReady, ADParam{});
        return;
    }
    // Sound is paused only when there is a callback, because VideoCallBack resumes it only after
    // finding one; without a callback it would stay paused.
    if (callback) {
        if (!AudioListener::paused()) AudioListener::pause(true);
        // Opens of the same name nest: after a, b and c the entry holds ((a, b), c), so one result
        // runs them in the order they were opened.
        auto it = callbacks.find(adName);
        if (it == callbacks.end()) {
            callbacks.emplace(std::string(adName), std::move(callback));
        } else {
            // One result calls both: a second open while the first waits joins it.
            it->second = [first = std::move(it->second), second = std::move(callback)](ADResult r, const ADParam& p) {
                if (first) first(r, p);
                if (second) second(r, p);
            };
        }
    }
    if (adStartCallback) {
        auto it = startCallbacks.find(adName);
        if (it == startCallbacks.end()) {
            startCallbacks.emplace(std::string(adName), std::move(adStartCallback));
        } else {
            it->second = [first = std::move(it->second), second = std::move(adStartCallback)](bool e, std::string_view n) {
                if (first) first(e, n);
                if (second) second(e, n);
            };
        }
    }
    // Sent last, so that an answer arriving during the call already finds its callback.
    sdk().call("openAd", {std::string(adName)});
}

bool ADManager::IsAdReady(std::string_view adName) { return sdk().call("isAdReady", {std::string(adName)}).bool_or(false); }

// On a screen 1920 high, a rectangle from (100, 200) to (400, 500) is sent as width 300, height
// 300, x 100 and y 1920 - 500 = 1420.
void ADManager::OpenYsAd(const UIRect* rect, std::string_view adName) {
    int width = 0, height = 0, x = 0, y = 0;
    if (rect) {
        const ScreenRect r = rect->screen_rect();
        // Screen points are from the bottom left; the SDK places views from the top left.
        width = static_cast<int>(std::lround(r.size().x));
        height = static_cast<int>(std::lround(r.size().y));
        x = static_cast<int>(std::lround(r.min.x));
        y = static_cast<int>(std::lround(static_cast<float>(Screen::height()) - r.max.y));
    }
    sdk().call("openYsAd", {std::string(adName), width, height, x, y, 1});
}

// A record alone is not enough: one whose routine has ended does not block a new wait.
bool ADManager::IsWaiting(std::string_view adName) const {
    auto it = waits.find(adName);
    return it != waits.end() && it->second.routine.running();
}

void ADManager::OpenYsAdWhenReady(Ref<UIRect> rect, std::string_view adName) {
    if (IsWaiting(adName)) {
        Log::warning("Don't open same positionName repeated!");
        return;
    }
    KavoRunner* owner = the_runner();
    if (!owner) return;
    // Recorded before the routine starts, since a routine that finishes at once looks up its
    // rectangle here.
    waits[std::string(adName)] = Wait{rect, {}};
    RoutineHandle handle = owner->start_routine(WhenReady(std::string(adName)));
    // A position ready at once has opened and forgotten its wait already.
    if (auto it = waits.find(adName); it != waits.end()) {
        // The handle is kept so that CloseAd and Reset can stop the routine.
        if (handle.running())
            it->second.routine = handle;
        else
            waits.erase(it);
    }
}

// Stops a pending wait first; otherwise its routine would open the advertisement after it was
// closed. The SDK is told in either case, and callbacks from OpenAd stay in place.
void ADManager::CloseAd(std::string_view adName) {
    if (auto it = waits.find(adName); it != waits.end()) {
        if (runner) runner->stop_routine(it->second.routine);
        waits.erase(it);
    }
    sdk().call("closeAd", {std::string(adName)});
}

bool ADManager::IsAdBeOpenInLevel(std::string_view adName, int level) {
    return sdk().call("isAdBeOpenInLevel", {std::string(adName), level}).bool_or(false);
}

void ADManager::VideoCallBack(std::string_view text) {
    Log::info("ADManager param = ", text);
    // Four '#' marks make five pieces and pass; a fifth mark drops the message.
    if (std::count(text.begin(), text.end(), '#') + 1 > 5) return;
    ADParam param;
    // A blank text is not an error: it skips parsing and goes on with the default fields.
    if (text.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        std::string error;
        std::optional<ADParam> parsed = ADParam::Parse(text, &error);
        if (!parsed) {
            Log::warning("advertisement result not readable (", error, "); ignored");
            return;
        }
        param = std::move(*parsed);
    }
    if (auto s = startCallbacks.find(param.adName); s != startCallbacks.end()) startCallbacks.erase(s);
    auto it = callbacks.find(param.adName);
    if (it == callbacks.end()) return;
    // Moved out and erased before it is called, so the callback may open the same advertisement
    // again and gets a fresh entry. Sound resumes before the call for the same reason: a new open
    // can pause it again and it stays paused.
    ADCallback callback = std::move(it->second);
    callbacks.erase(it);
    AudioListener::pause(false);
    if (callback) callback(param.result(), param);
}

// Callbacks are dropped without being called. The routines are stopped before the records go,
// because the records hold the only handles to them.
void ADManager::Reset() {
    callbacks.clear();
    startCallbacks.clear();
    for (auto& [name, wait] : waits)
        if (runner) runner->stop_routine(wait.routine);
    waits.clear();
}

// -- CoreManager --------------------------------------------------------------------------------

CoreManager& CoreManager::Instance() {
    static CoreManager manager;
    return manager;
}

std::string CoreManager::GetChannel() { return text_of(sdk().call("getChannel")); }
std::string CoreManager::GetAppid() { return text_of(sdk().call("getAppid")); }
std::string CoreManager::GetLsn() { return text_of(sdk().call("getLsn")); }
std::string CoreManager::GetBuyUserId() { return text_of(sdk().call("getBuyUserId")); }
std::string CoreManager::GetCustomSwitch(std::string_view key) {
    return text_of(sdk().call("getCustomSwitch", {std::string(key)}));
}
std::string CoreManager::getConfigOrbeltValue(std::string_view key) {
    return text_of(sdk().call("getConfigOrbeltValue", {std::string(key)}));
}
void CoreManager::InitGameConfig(std::string_view version) { sdk().call("initGameConfig", {std::string(version)}); }
// The bare sdk() call installs the receiver, so the configuration answer can reach us. There is
// one slot: a later callback replaces an earlier one.
void CoreManager::SetOnNewConfigFectched(GameConfigCallback callback) {
    sdk();
    configCallback = std::move(callback);
}
std::string CoreManager::GetConfigValue(std::string_view key) {
    return text_of(sdk().call("getConfigValue", {std::string(key)}));
}
void CoreManager::OpenPrivacyPolicy() { sdk().call("openPrivacyPolicy"); }
void CoreManager::OpenUserAgreementByWeb() { sdk().call("openUserAgreementByWeb"); }
void CoreManager::OpenFeedback() { sdk().call("openFeedback"); }
void CoreManager::OpenActivityWeb(std::string_view url, std::string_view title) {
    sdk().call("openActivityWeb", {std::string(url), std::string(title)});
}

void CoreManager::GetGameConfigCallBack(std::string_view text) {
    // Emptied before the call, so each callback runs at most once and may set its successor. The
    // explicit reset is needed because a moved-from std::function has no guaranteed value.
    GameConfigCallback callback = std::move(configCallback);
    configCallback = {};
    if (callback) callback(text == "0");
}

// -- TjManager, PayManager ----------------------------------------------------------------------

TjManager& TjManager::Instance() {
    static TjManager manager;
    return manager;
}

void TjManager::TJCustomEvent(std::string_view eventId) { sdk().call("TJCustomEvent", {std::string(eventId)}); }
// Shares the SDK method name with the overload above; only the second argument sets the two calls
// apart.
void TjManager::TJCustomEvent(std::string_view eventId, const BridgeMap& attributes) {
    sdk().call("TJCustomEvent", {std::string(eventId), attributes});
}
void TjManager::StartLevel(std::string_view level) { sdk().call("startLevel", {std::string(level)}); }
void TjManager::FinishLevel(std::string_view level, std::string_view score) {
    sdk().call("finishLevel", {std::string(level), std::string(score)});
}
void TjManager::FailLevel(std::string_view level, std::string_view score) {
    sdk().call("failLevel", {std::string(level), std::string(score)});
}

PayManager& PayManager::Instance() {
    static PayManager manager;
    return manager;
}

bool PayManager::IsSupportExit() { return sdk().call("isSupportExit").bool_or(false); }
void PayManager::OpenExitGame() { sdk().call("openExitGame"); }
void PayManager::OpenMoreGame() { sdk().call("openMoreGame"); }

// TjManager and PayManager are left out because they hold no state.
void ResetAll() {
    ADManager::Instance().Reset();
    CoreManager::Instance().Reset();
}

}  // namespace zelk::Kavo
