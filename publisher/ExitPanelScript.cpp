/*
 * Runs the exit confirmation and the settings panel, and keeps game time, advertisements and
 * stored settings in step with them. Enabling either panel swaps the advertisements through the
 * facade, and disabling it ends in RestoreLevelStartAds, so closing needs no more than
 * deactivating the object. The exit panel also stops time while open, and one reference shared by
 * its instances records which of them is showing. The settings handlers store a preference before
 * anything that reads it back is called.
 */
#include "publisher/ExitPanelScript.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/external/Haptics.h"
#include "engine/external/Services.h"
#include "engine/input/Input.h"
#include "engine/services/App.h"
#include "engine/Engine.h"
#include "engine/services/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/UIControl.h"
#include "presentation/AudioManager.h"
#include "presentation/UITransition.h"
#include "publisher/DNKavoManager.h"
#include "publisher/HongbaoUIs.h"

namespace zelk {

using engine::prefs;

namespace {
// Holds the exit panel now showing, or nothing. IsOpen reads it, and on_disable and on_destroy
// compare against it so that one instance does not clear another's entry.
engine::Ref<ExitPanelScript>& open_panel() {
    static engine::Ref<ExitPanelScript> p;
    return p;
}
bool active(const engine::SceneObject* o) { return o && o->active_in_hierarchy(); }
}  // namespace

void RestoreLevelStartAds(const engine::SceneObject* skinMenu) {
    DNKavoManager* facade = DNKavoManager::instance ? &*DNKavoManager::instance : nullptr;
    if (!facade) return;
    // Done whatever screen lies below; this call also reopens the banner. Only the part after it
    // depends on the level-start screen being uncovered.
    facade->OnHideMSG("load_msg");
    UIControl* ui = UIControl::inst ? &*UIControl::inst : nullptr;
    const bool settingsOpen = ui && ui->settingPanel && ui->settingPanel->active_in_hierarchy();
    const bool levelStart = ui && ui->levelStartUI && ui->levelStartUI->object().active_in_hierarchy();
    // Closing the exit panel over settings that are still open fails this test, so the
    // "mini_video" advertisement stays hidden until the settings close too.
    if (!active(skinMenu) && !settingsOpen && levelStart) {
        facade->OnShowKavo();
        facade->ShowAdBanner();
    }
}

// -- Exit panel -----------------------------------------------------------------------------

void ExitPanelScript::reflect(engine::Fields<ExitPanelScript>& f) {
    f.field("m_closeBtn", &ExitPanelScript::m_closeBtn)
        .field("m_sureBtn", &ExitPanelScript::m_sureBtn)
        .field("m_cancelBtn", &ExitPanelScript::m_cancelBtn)
        .field("skinMenu", &ExitPanelScript::skinMenu);
}
ZELK_REGISTER(ExitPanelScript)

bool ExitPanelScript::IsOpen() { return open_panel() && open_panel()->object().active_in_hierarchy(); }

void ExitPanelScript::awake() {
    engine::Ref<engine::SceneObject> self(&object());
    // Deactivating is all the close and cancel buttons do: on_disable then restarts time and
    // restores the advertisements.
    const auto hide = [self] {
        if (self) self->set_active(false);
    };
    for (auto* b : {&m_closeBtn, &m_cancelBtn})
        if (*b) {
            (*b)->remove_all_listeners();
            (*b)->onClick.clear();
            (*b)->add_listener(hide);
        }
    if (m_sureBtn) {
        m_sureBtn->remove_all_listeners();
        m_sureBtn->onClick.clear();
        m_sureBtn->add_listener([] {
            // Quitting does not go through the hide handler, so the time stopped by on_enable is
            // set running here.
            engine::Time::set_time_scale(1);
            engine::App::quit();
        });
    }
    if (DNKavoManager::instance) DNKavoManager::instance->ExitPanel = self;
    woken = true;
    // Woken only to register, unless this is the back key showing a panel authored inactive.
    if (!engine::Input::back_went_down()) object().set_active(false);
}

void ExitPanelScript::on_enable() {
    // An enable that comes before awake has finished its setup must not stop time or open
    // advertisements.
    if (!woken) return;
    open_panel() = this;
    if (HongbaoStarter::HongbaoUIs::__inst && HongbaoStarter::HongbaoUIs::__inst->isShowingAny())
        HongbaoStarter::HongbaoUIs::__inst->HideAll();
    // Comes after the red-packet windows are hidden, so time ends up stopped even if closing them
    // changes the time scale.
    engine::Time::set_time_scale(0);
    if (DNKavoManager::instance) {
        DNKavoManager::instance->OnHideKavo();
        DNKavoManager::instance->OnShowMSG("load_msg");
    }
}

void ExitPanelScript::on_disable() {
    // If another instance is recorded as open, time must stay stopped for it, so this one leaves
    // without touching anything.
    if (open_panel() && &*open_panel() != this) return;
    // Cleared before the advertisements are restored, so IsOpen already answers false during those
    // calls.
    open_panel() = nullptr;
    engine::Time::set_time_scale(1);
    RestoreLevelStartAds(skinMenu ? &*skinMenu : nullptr);
}

void ExitPanelScript::on_destroy() {
    // Unlike on_disable, this drops the entry only when it is this panel's own, and leaves time
    // and advertisements alone.
    if (open_panel() && &*open_panel() == this) open_panel() = nullptr;
}

// -- Settings panel -------------------------------------------------------------------------

void SettingPanel::reflect(engine::Fields<SettingPanel>& f) {
    f.field("fk", &SettingPanel::fk)
        .field("more", &SettingPanel::more)
        .field("xy", &SettingPanel::xy)
        .field("ys", &SettingPanel::ys)
        .field("fkPanel", &SettingPanel::fkPanel)
        .field("oppo", &SettingPanel::oppo)
        .field("sound", &SettingPanel::sound)
        .field("taptic", &SettingPanel::taptic)
        .field("soundOn", &SettingPanel::soundOn)
        .field("soundOff", &SettingPanel::soundOff)
        .field("VariOn", &SettingPanel::VariOn)
        .field("VariOff", &SettingPanel::VariOff)
        .field("skinMenu", &SettingPanel::skinMenu)
        .action("OnClickSound", &SettingPanel::OnClickSound)
        .action("OnClickV", &SettingPanel::OnClickV)
        .action("OnClickClose", &SettingPanel::OnClickClose)
        .action("OnClickCloseFeedback", &SettingPanel::OnClickCloseFeedback);
}
ZELK_REGISTER(SettingPanel)

void SettingPanel::start() {
    // References that are not set are passed as null, and the facade skips those widgets.
    if (DNKavoManager::instance)
        DNKavoManager::instance->OnShowBtnByChanel(fk ? &*fk : nullptr, more ? &*more : nullptr, xy ? &*xy : nullptr,
                                                   ys ? &*ys : nullptr, fkPanel ? &*fkPanel : nullptr,
                                                   oppo ? &*oppo : nullptr);
}

void SettingPanel::on_enable() {
    // Read again at each opening, so the pictures follow changes made elsewhere. A missing
    // preference counts as 1, and any value other than 1 shows the off picture.
    if (sound) sound->picture = prefs().get_int("Sound", 1) == 1 ? soundOn : soundOff;
    if (taptic) taptic->picture = prefs().get_int("taptic", 1) == 1 ? VariOn : VariOff;
    if (DNKavoManager::instance) {
        DNKavoManager::instance->OnHideKavo();
        DNKavoManager::instance->OnShowMSG("load_msg");
    }
}

void SettingPanel::on_disable() { RestoreLevelStartAds(skinMenu ? &*skinMenu : nullptr); }

void SettingPanel::OnClickSound() {
    // True only when the stored value is 0, so the press inverts it: 1 or a missing value gives
    // false and stores 0, and the next press stores 1.
    const bool on = prefs().get_int("Sound", 1) == 0;
    prefs().set_int("Sound", on ? 1 : 0);
    if (sound) sound->picture = on ? soundOn : soundOff;
    if (AudioManager::inst) {
        if (on)
            AudioManager::inst->PlayAudio();
        else
            AudioManager::inst->StopAudio();
    }
    // SetAudio takes its answer from the "Sound" preference, so the new value must be stored by
    // now. Without the facade the value is passed on directly.
    if (DNKavoManager::instance)
        DNKavoManager::instance->SetAudio();
    else
        AudioManager::SetMusicEnabled(on);
}

void SettingPanel::OnClickClose() { object().set_active(false); }
void SettingPanel::OnClickCloseFeedback() {
    if (fkPanel) fkPanel->set_active(false);
}

void SettingPanel::OnClickV() {
    // Same inversion as for sound: a missing value counts as on, so the first press turns
    // vibration off.
    const bool on = prefs().get_int("taptic", 1) == 0;
    prefs().set_int("taptic", on ? 1 : 0);
    if (taptic) taptic->picture = on ? VariOn : VariOff;
    // The haptics service is told directly, so the change holds from this press on.
    engine::Services::haptics().set_enabled(on);
}

}  // namespace zelk
