#include "publisher/DNKavoManager.h"

#include "engine/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "engine/services/Prefs.h"

namespace zelk {

using namespace engine;

Ref<DNKavoManager> DNKavoManager::instance;

void DNKavoManager::reflect(Fields<DNKavoManager>& f) { f.field("BGM", &DNKavoManager::BGM); }
ZELK_REGISTER(DNKavoManager)

void DNKavoManager::awake() {
    if (!claim_single_instance(instance, *this)) return;
}

// The publisher bridge's channel query will answer these; offline there is no channel.
void DNKavoManager::start() { SetAudio(); }

void DNKavoManager::SetAudio() {
    if (BGM) BGM->set_enabled((Engine::exists() ? prefs().get_int("Sound", 1) : 1) == 1);
}

bool DNKavoManager::GetChannel() { return false; }
bool DNKavoManager::GetChannel(std::string_view) { return false; }

// Offline no advertisement is ever ready, so an ad button stays hidden.
void DNKavoManager::CheckAdReady(std::string_view title, SceneObject* btn) {
    if (btn) btn->set_active(CheckAdReady(title));
}
bool DNKavoManager::CheckAdReady(std::string_view) { return false; }

// The publisher bridge will carry these; until then they do nothing.
void DNKavoManager::ShowAdBanner() {}
void DNKavoManager::HideAdBanner() {}
void DNKavoManager::OnShowKavo() {}
void DNKavoManager::OnHideKavo() {}
void DNKavoManager::OnTjCustom(std::string_view) {}
void DNKavoManager::OnTjCustom(std::string_view, std::string_view, std::string_view) {}
void DNKavoManager::OnShowAdPlaque(std::string_view, int) {}
void DNKavoManager::OnShowAdPlaqueNoOppo(std::string_view, int) {}

// Offline no video is ever ready.
void DNKavoManager::OnShowAd(std::string_view, std::function<void()>, std::function<void()>) { ShowTip("视频还没准备好"); }
void DNKavoManager::ShowTip(std::string_view tip) { Log::info("tip: ", tip); }

}  // namespace zelk
