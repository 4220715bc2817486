#pragma once
// A behaviour that writes each hook it receives into a shared journal, so tests can compare order.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine::test {

using Journal = std::vector<std::string>;

class Recorder : public Behaviour {
public:
    Recorder(Journal& journal, std::string tag, bool log_updates = true)
        : journal_(&journal), tag_(std::move(tag)), log_updates_(log_updates) {}

    std::function<void()> on_update;  // extra work done inside update()

protected:
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        if (log_updates_) note("update");
        if (on_update) on_update();
    }
    void late_update() override {
        if (log_updates_) note("late");
    }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }

private:
    void note(const char* hook) { journal_->push_back(tag_ + ":" + hook); }
    Journal* journal_;
    std::string tag_;
    bool log_updates_;
};

}  // namespace engine::test
