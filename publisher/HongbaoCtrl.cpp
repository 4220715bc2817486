/*
 * Decides whether the red-packet feature is on and opens its windows accordingly.
 * CheckShowHongbao() hands a callback to PlatformUtil::GetGameConfigs(); when the fetch answers,
 * the callback sets isEnable, starts or stops the online-time count and goes on to
 * ShowHongbaoWin(). The two Show functions either pass the caller's handler to a window or run it
 * at once, so the caller's flow continues when the feature is off. The switch and the parameter
 * cache are static state, cleared by Reset().
 */
#include "publisher/HongbaoCtrl.h"

#include <cctype>

#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "publisher/HongBaoTimeCtrl.h"
#include "publisher/HongbaoData.h"
#include "publisher/HongbaoUIs.h"
#include "publisher/HongbaoWin.h"
#include "publisher/Kavo.h"

namespace zelk::HongbaoStarter {

using engine::Log;

bool HongbaoCtrl::isEnable = false;
bool PlatformUtil::IsGameParamsGot = false;
std::map<std::string, std::string, std::less<>> PlatformUtil::GameConfigs;

namespace {
std::function<void(bool)>& pending() {
    // A single slot: a second GetGameConfigs() before the answer replaces the waiting callback, so
    // one answer runs one callback.
    static std::function<void(bool)> p;
    return p;
}
}  // namespace

void HongbaoCtrl::CheckShowHongbao(Action handlerBack) {
    PlatformUtil::GetGameConfigs(
        [handlerBack = std::move(handlerBack)](bool isGot) {
            if (isGot) {
                const std::string value = PlatformUtil::GetGameParamValue("hbsh", "0");
                // Only the exact text "1" switches the feature on; a missing or blank parameter
                // arrives as the default "0".
                isEnable = value == "1";
                Log::info("@@@@@@@@@ hbsh = ", value);
            } else {
                // The buyer id is the player's; only the decision it leads to is logged.
                isEnable = Kavo::CoreManager::Instance().GetBuyUserId() == "default";
                Log::info("@@@@@@@@@ GetBuyUserId checked");
            }
            Log::info("@@@@@@@@@ HongbaoCtrl.isEnable = ", isEnable ? "True" : "False");
            if (isEnable) {
                Log::info("@@@@@@@@@ HongbaoCtrl 开始累计在线时长 ");
                // Without a controller only the count is skipped; the window or the handler below
                // still gets its turn.
                if (HongBaoTimeCtrl* t = HongBaoTimeCtrl::inst()) t->StarTotalTime();
            } else if (HongBaoTimeCtrl::__inst) {
                // Goes through __inst, not inst(), which would spawn a controller merely to stop
                // it.
                HongBaoTimeCtrl::__inst->StopTotalTime();  // a later "disabled" answer stops the count
            }
            ShowHongbaoWin(handlerBack);
        },
        2);
}

void HongbaoCtrl::ShowHongbaoWin(Action handlerBack) {
    Log::info("@@@@@@@@@ ShowHongbaoWin ", isEnable ? "True" : "False");
    if (isEnable && !HongbaoData::inst().gotNewUserHongbao) {
        if (HongbaoUIs* uis = HongbaoUIs::inst()) {
            // The handler is moved only on the path that returns, so it is still intact for the
            // direct call below when there is no canvas.
            uis->Show<HongbaoWin>(std::move(handlerBack), 0);
            return;
        }
    }
    if (handlerBack) handlerBack();
}

void HongbaoCtrl::ShowTixianWin(Action handlerBack) {
    if (isEnable) {
        if (HongbaoUIs* uis = HongbaoUIs::inst()) {
            uis->Show<TixianWin>(std::move(handlerBack), 0);
            return;
        }
    }
    if (handlerBack) handlerBack();
}

void PlatformUtil::GetGameConfigs(std::function<void(bool)> callback, int version) {
    // Stored before InitGameConfig() is called, so that an answer arriving during that call
    // already finds it.
    pending() = std::move(callback);
    IsGameParamsGot = false;
    Kavo::CoreManager::Instance().SetOnNewConfigFectched([](bool result) {
        GameConfigs.clear();
        // Cache and flag must be ready before the callback runs: it reads "hbsh" through
        // GetGameParamValue(), which gives the default while the flag is false.
        IsGameParamsGot = true;
        if (auto cb = std::move(pending())) {
            // Emptied before the call, not after, so that a callback which starts another fetch
            // does not lose the one it has just stored.
            pending() = {};
            cb(result);
        }
    });
    Kavo::CoreManager::Instance().InitGameConfig(std::to_string(version));
}

std::string PlatformUtil::GetGameParamValue(std::string_view key, std::string_view defValue) {
    const std::string k(key), def(defValue);
    // This default is not cached, so a read after the answer still looks for the real value.
    if (!IsGameParamsGot) return def;
    if (auto it = GameConfigs.find(key); it != GameConfigs.end()) {
        Log::info("@@@@@@@@@@@@@@@@@@ GetGameParamValue(", k, "): value=", it->second, " ");
        return it->second;
    }
    if (engine::App::is_development_host()) {
        Log::info("@@@@@@@@@@@@@@@@@@ GetGameParamValue(", k, "): defaultValue=", def, " ");
        GameConfigs[k] = def;
        return def;
    }
    std::string value = Kavo::CoreManager::Instance().GetConfigValue(key);
    // std::isspace needs a value in the unsigned char range; a plain char may be negative for the
    // bytes of non-ASCII text. The trim turns " 1\n" into "1".
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!value.empty() && blank(static_cast<unsigned char>(value.back()))) value.pop_back();
    size_t lead = 0;
    while (lead < value.size() && blank(static_cast<unsigned char>(value[lead]))) ++lead;
    value.erase(0, lead);
    // A value of nothing but whitespace counts as unset. The default is cached in its place until
    // the next fetch or Reset() clears the map.
    if (value.empty()) {
        Log::info("@@@@@@@@@@@@@@@@@@ GetGameParamValue(", k, "): getValue=", value, ", set to defaultValue=", def, " ");
        GameConfigs[k] = def;
        return def;
    }
    Log::info("@@@@@@@@@@@@@@@@@@ GetGameParamValue(", k, "): getValue=", value, " ");
    GameConfigs[k] = value;
    return value;
}

void HongbaoCtrl::Reset() {
    isEnable = false;
    PlatformUtil::Reset();
    HongbaoData::Forget();
    HongBaoTimeData::Forget();
    // The hooks go too, so handlers set in the old session are not called for windows of the next.
    HongbaoUIs::onHongbaoUIShow = {};
    HongbaoUIs::onHongbaoUIHide = {};
}

void PlatformUtil::Reset() {
    IsGameParamsGot = false;
    GameConfigs.clear();
    pending() = {};
}

}  // namespace zelk::HongbaoStarter
