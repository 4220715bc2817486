#pragma once
// The main scene's publisher pieces (facade, analytics starter) over the publisher simulator, with
// its calls read back from the event log in a compact form: `openAd["game_out"]`.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/external/PublisherSimulator.h"
#include "publisher/DNKavoManager.h"
#include "publisher/GAManager.h"
#include "publisher/Kavo.h"
#include "tests/game/GameFixture.h"

namespace zelk::test {

class PublisherFixture : public GameFixture {
protected:
    PublisherFixture() { Kavo::ResetAll(); }
    ~PublisherFixture() override {
        Kavo::ResetAll();
        engine::AudioListener::pause(false);
    }

    engine::PublisherSimulator& sdk() { return dynamic_cast<engine::PublisherSimulator&>(engine::Services::bridge()); }
    void settings(const std::string& json) {
        std::string error;
        auto s = engine::parse_publisher_settings(json, error);
        ASSERT_TRUE(s) << error;
        sdk().set_settings(*s);
    }

    DNKavoManager& make_facade() {
        engine::SceneObject& o = world().create("Facade");
        o.add_component<GAManager>();
        return o.add_component<DNKavoManager>();
    }

    // Every event since the last call: bridge calls as method + arguments, messages as
    // "> method text", the facade's own records as "publisher:call args", analytics as "analytics:call args".
    std::vector<std::string> take() {
        std::vector<std::string> out;
        const auto& all = engine::Services::events().events();
        for (size_t i = seen; i < all.size(); ++i) {
            const auto& e = all[i];
            const nlohmann::json args = nlohmann::json::parse(e.args);
            if (e.service == "bridge" && e.call == "message")
                out.push_back("> " + args["method"].get<std::string>() + " " + args["text"].get<std::string>());
            else if (e.service == "bridge" && args.contains("arguments"))
                out.push_back(e.call + args["arguments"].dump());
            else
                out.push_back(e.service + ":" + e.call + " " + e.args);
        }
        seen = all.size();
        return out;
    }
    // Only the events naming one of these methods or calls.
    std::vector<std::string> take(const std::vector<std::string>& only) {
        std::vector<std::string> out;
        for (std::string& line : take())
            for (const std::string& o : only)
                if (line.rfind(o, 0) == 0) {
                    out.push_back(std::move(line));
                    break;
                }
        return out;
    }

    size_t seen = 0;
};

}  // namespace zelk::test
