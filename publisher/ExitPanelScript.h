#pragma once
// The game's own exit confirmation and the settings panel. Both stop the banner and show the
// "load_msg" native advertisement while open, and bring the level-start advertisements back when
// closed over the level-start screen.
#include "engine/assets/Asset.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class Button;
class Image;
class Picture;
class SceneObject;
class Text;
}  // namespace engine

namespace zelk {

// After a panel closes: the native advertisement goes, the banner comes back, and on the bare
// level-start screen the level-start advertisements too.
void RestoreLevelStartAds(const engine::SceneObject* skinMenu);

class ExitPanelScript : public engine::Behaviour {
public:
    ZELK_COMPONENT(ExitPanelScript)

    engine::Ref<engine::Button> m_closeBtn;
    engine::Ref<engine::Button> m_sureBtn;
    engine::Ref<engine::Button> m_cancelBtn;
    engine::Ref<engine::SceneObject> skinMenu;  // the skin menu, when the scene has one

    static bool IsOpen();

protected:
    // Registers with the facade and hides itself: an object first shown by the back key must have
    // woken before, or the facade would know no panel to show.
    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

private:
    bool woken = false;
};

class SettingPanel : public engine::Behaviour {
public:
    ZELK_COMPONENT(SettingPanel)

    engine::Ref<engine::Button> fk;
    engine::Ref<engine::Button> more;
    engine::Ref<engine::Button> xy;
    engine::Ref<engine::Button> ys;
    engine::Ref<engine::SceneObject> fkPanel;
    engine::Ref<engine::Text> oppo;
    engine::Ref<engine::Image> sound;
    engine::Ref<engine::Image> taptic;
    engine::AssetRef<engine::Picture> soundOn, soundOff, VariOn, VariOff;
    engine::Ref<engine::SceneObject> skinMenu;

    void OnClickSound();
    void OnClickV();
    void OnClickClose();
    void OnClickCloseFeedback();

protected:
    void start() override;
    void on_enable() override;
    void on_disable() override;
};

}  // namespace zelk
