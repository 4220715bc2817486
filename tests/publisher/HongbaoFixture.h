#pragma once
// The red-packet feature over the shipped templates, with the local clock in the test's hands.
#include <filesystem>

#include "engine/Engine.h"
#include "engine/core/Time.h"
#include "engine/services/Prefs.h"
#include "publisher/HongBaoTimeCtrl.h"
#include "publisher/HongbaoCtrl.h"
#include "publisher/HongbaoData.h"
#include "publisher/HongbaoUIs.h"
#include "publisher/HongbaoWin.h"
#include "tests/engine/render/RenderContent.h"
#include "tests/publisher/PublisherFixture.h"

namespace zelk::test {

class HongbaoFixture : public PublisherFixture {
protected:
    HongbaoFixture() : root(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content") {
        HongbaoStarter::HongbaoCtrl::Reset();
        HongbaoStarter::SetLocalClock([this] { return now + static_cast<int64_t>(engine::Time::real_time()); });
    }
    ~HongbaoFixture() override {
        HongbaoStarter::HongbaoCtrl::Reset();
        HongbaoStarter::SetLocalClock({});
        engine::Time::set_time_scale(1);
    }

    // Channel, parameter and ids as the publisher gives them; the answer comes a frame later.
    void enable(const char* hbsh = "1") {
        fresh_sdk();
        settings(std::string(R"({"channel": "opposd", "lsn": "A1B2", "appid": "app 7&x", "config": {"values": {"hbsh": ")") +
                 hbsh + R"("}}})");
        HongbaoStarter::HongbaoCtrl::CheckShowHongbao();
        frames(2);
    }
    // The SDK answers the configuration once a session: a new session's SDK.
    void fresh_sdk() {
        Kavo::ResetAll();
        engine::Services::install(std::make_unique<engine::PublisherSimulator>(engine::Services::events()));
        engine::Services::attach(world());
    }
    HongbaoStarter::HongbaoUIs& uis() { return *HongbaoStarter::HongbaoUIs::inst(); }
    HongbaoStarter::HongbaoWin& win() { return *uis().object().get_component_in_children<HongbaoStarter::HongbaoWin>(true); }
    HongbaoStarter::TixianWin& tixian() {
        return *uis().object().get_component_in_children<HongbaoStarter::TixianWin>(true);
    }
    // A restart as far as the feature is concerned: nothing cached, the stored texts stay.
    void restart() { HongbaoStarter::HongbaoCtrl::Reset(); }

    engine::test::ContentRoot root;
    int64_t now = *HongbaoStarter::ParseLocalTime("2026-12-24 10:00:00");
};

}  // namespace zelk::test
