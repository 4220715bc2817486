#pragma once
// The red-packet feature's switch: decided once per start of the main interface from the remote
// parameter "hbsh" (or, when the fetch fails, the buyer id), it starts the online-time count and
// offers the new-user packet.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zelk::HongbaoStarter {

using Action = std::function<void()>;

struct HongbaoCtrl {
    static bool isEnable;

    static void CheckShowHongbao(Action handlerBack = {});
    static void ShowHongbaoWin(Action handlerBack);
    static void ShowTixianWin(Action handlerBack);
    // Forgets the decision, the parameter cache and the cached records (a new session, a reset).
    static void Reset();
};

// The cache of remote game parameters.
struct PlatformUtil {
    static bool IsGameParamsGot;
    static std::map<std::string, std::string, std::less<>> GameConfigs;

    static void GetGameConfigs(std::function<void(bool)> callback, int version);
    static std::string GetGameParamValue(std::string_view key, std::string_view defValue);
    static void Reset();  // a new session
};

}  // namespace zelk::HongbaoStarter

namespace zelk {
using HongbaoStarter::HongbaoCtrl;
}
