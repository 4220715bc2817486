#pragma once
// The red-packet window (offers a packet and adds it to the balance when claimed) and the
// withdrawal window (balance, user id, the withdrawal rule). No withdrawal is ever carried out.
#include <string>

#include "engine/assets/Asset.h"
#include "publisher/HongBaoTimeCtrl.h"
#include "publisher/HongbaoUIs.h"

namespace engine {
class DataAsset;
class Text;
class Toggle;
}  // namespace engine

namespace zelk::HongbaoStarter {

struct HongbaoData;

// "{0:0.00}", "{0:0.0}" and "{0:0.##}" of an amount.
std::string Fixed2(float v);
std::string Fixed1(float v);
std::string UpTo2(float v);

class HongbaoWin : public HongbaoUI {
public:
    ZELK_COMPONENT(HongbaoWin)

    engine::Ref<engine::Text> txtAmount;
    engine::Ref<engine::Text> title;
    engine::AssetRef<engine::DataAsset> _timeData;
    float _show_hongbao = 8.88f;
    bool isnew = true;
    int _node = 0;
    TimeNodesInfo __info;

    void Show(Action handlerBack, int t) override;
    void OnClick_ButtonClaim();
};

class TixianWin : public HongbaoUI {
public:
    ZELK_COMPONENT(TixianWin)

    engine::Ref<engine::Text> txtAmount;
    engine::Ref<engine::Text> txtUserId;
    engine::Ref<engine::Text> txtTixianJine;
    engine::Ref<engine::Text> txtDesc;
    engine::Ref<engine::Toggle> btnJine;
    // The publisher's web address in front of the withdrawal-instructions page; empty: no page.
    std::string webAddress;

    void Show(Action handlerBack, int t) override;
    void OnClick_ButtonClose();
    void OnClick_ButtonSugg();
    void OnClick_ButtonDesc();
    void OnClick_ButtonTixian();

    // The instructions page for an application id (percent-encoded); empty without an address.
    static std::string InstructionsUrl(std::string_view webAddress, std::string_view appid);
};

}  // namespace zelk::HongbaoStarter
