#pragma once
// Shows the day's online time and the progress toward the next packet, refreshed once a second.
#include <string>

#include "engine/assets/Asset.h"
#include "engine/reflect/Reflect.h"
#include "publisher/HongBaoTimeCtrl.h"

namespace engine {
class DataAsset;
class Image;
class Text;
class UIRect;
}  // namespace engine

namespace zelk::HongbaoStarter {

// "1时2分5秒", "59分59秒": hours only when there are any, no leading zeros.
std::string OnlineTimeText(int seconds);

class HongBaoProgress : public engine::Behaviour {
public:
    ZELK_COMPONENT(HongBaoProgress)

    engine::Ref<engine::Text> time_text, time_text1, node_text;
    engine::Ref<engine::Image> progress_img;
    engine::Ref<engine::UIRect> node;
    engine::AssetRef<engine::DataAsset> _timeData;
    engine::Ref<HongBaoTimeCtrl> _instans;
    float progress_now = 0;
    int nodelength = 0;
    float __TotleSecondTime = 0;
    std::string Totle_time = "00:00";
    float __time = 1;
    TimeNodesInfo __info;

protected:
    void start() override;
    void update() override;

private:
    void Refresh();
};

}  // namespace zelk::HongbaoStarter
