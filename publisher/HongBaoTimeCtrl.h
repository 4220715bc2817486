#pragma once
// Online-time rewards: the seconds played each local day, counted in real time, and the authored
// table of nodes at which a packet is due.
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Routine.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class DataAsset;
}

namespace zelk::HongbaoStarter {

struct TimeNodesInfo {
    ZELK_RECORD(TimeNodesInfo)
    std::string _time_node;
    int second_time = 0;
    float mini_amount = 0;
    float max_amount = 0;
};

// The node table, a data asset (data/hongbao/time-nodes.json).
struct TimeData {
    ZELK_RECORD(TimeData)
    std::vector<TimeNodesInfo> _listTimeNodes;

    // The table of a data asset field; none (reported once per asset) when it is unset or not a table.
    static const TimeData* Of(const engine::AssetRef<engine::DataAsset>& asset, std::string_view who);
};

class HongBaoTimeCtrl : public engine::Behaviour {
public:
    ZELK_COMPONENT(HongBaoTimeCtrl)

    static constexpr std::string_view TEMPLATE = "hongbao/HongBaoTiemCtrl";
    static engine::Ref<HongBaoTimeCtrl> __inst;

    engine::AssetRef<engine::DataAsset> _timeData;
    engine::RoutineHandle _totalTime;

    // The controller, spawned when there is none; null (reported once) when the template is missing.
    static HongBaoTimeCtrl* inst();

    void StarTotalTime();
    void StopTotalTime();
    bool counting() const;

    static int __TimeNodes();
    static void __TimeNodes(int value);
    static int __TotleSecondTime();
    static void __TotleSecondTime(int value);

protected:
    void awake() override;
    void on_destroy() override;

private:
    engine::Routine Count();
};

}  // namespace zelk::HongbaoStarter
