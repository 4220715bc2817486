/*
 * Draws the state of a simulated publisher SDK as panels in the scene. Each update compares the
 * simulator's natives, banner, ad and page with the objects already built, then creates, refreshes
 * or destroys panels to match. State flows from the simulator to the panels, while a press on
 * Close goes back by calling the simulator, and the next update removes or replaces the panel if
 * that changed its state.
 */
#include "platform/PublisherPanels.h"

#include <cmath>
#include <cstdio>

#include "engine/assets/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/external/PublisherSimulator.h"
#include "engine/external/Services.h"
#include "engine/services/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace zelk::platform {

using namespace ::engine;

namespace {

// Null when the active bridge is of another kind, so callers test it.
PublisherSimulator* simulator() { return dynamic_cast<PublisherSimulator*>(&Services::bridge()); }

void set_text(SceneObject* panel, const char* child, const std::string& text) {
    if (!panel) return;
    if (SceneObject* c = panel->find_child(child))
        if (Text* t = c->get_component<Text>()) t->text = text;
}

// Old listeners are removed first, so one press closes once. The listener keeps only the function
// pointer and finds the simulator when pressed, so it holds no pointer that could go stale.
void on_close(SceneObject* panel, void (*close)(PublisherSimulator&)) {
    if (!panel) return;
    SceneObject* c = panel->find_child("Close");
    Button* b = c ? c->get_component<Button>() : nullptr;
    if (!b) return;
    b->remove_all_listeners();
    b->add_listener([close] {
        if (PublisherSimulator* s = simulator()) close(*s);
    });
}

// Takes the handle by reference and empties it, which lets update see that the panel must be built
// again. An empty handle is fine.
void drop(World& world, Ref<SceneObject>& o) {
    if (o) world.destroy(*o);
    o.reset();
}

std::string ad_title(const PublisherSimulator::AdPanel& ad) {
    const char* kind = ad.kind == "video" ? "rewarded video" : "interstitial";
    return std::string(kind) + "\n" + ad.position;
}

}  // namespace

// A failed load returns null and is logged once in all, whatever the template. Since update tries
// again for missing panels, the log would otherwise fill up. The root must exist before this is
// called.
SceneObject* PublisherPanels::spawn(World& world, const char* name) {
    std::string error;
    AssetRef<Template> t = Assets::load<Template>(std::string("publisher/") + name, &error);
    if (!t) {
        if (!reported_) Log::error("publisher simulator panels: ", error);
        reported_ = true;
        return nullptr;
    }
    (void)world;
    return instantiate(*t, root_.get());
}

void PublisherPanels::update(World& world, PublisherSimulator& sim) {
    const bool anything = sim.ad_panel() || sim.banner_shown() || !sim.natives().empty() || !sim.pages().empty();
    // The root is built when there is first something to show. If it has to be built again, the
    // old handles and keys are forgotten so that the panels are recreated under the new one.
    if (!root_) {
        if (!anything) return;
        SceneObject& root = world.create("Publisher Simulator");
        Canvas& canvas = root.add_component<Canvas>();
        canvas.sortOrder = 30000;  // over the game, under the metrics overlay
        canvas.referenceResolution = {0, 0};  // screen pixels, as the SDK places its views
        root.add_component<UIRect>();
        root_ = &root;
        ad_.reset(), banner_.reset(), page_.reset();
        natives_.clear();
        ad_for_.clear(), page_for_.clear();
    }

    // Natives first, so the banner and full-screen panels come later in the hierarchy and draw above.
    for (auto it = natives_.begin(); it != natives_.end();) {
        // Also removes entries whose object is gone or never spawned; the loop below then tries
        // them again. erase returns the next iterator, so only the other branch advances.
        if (!sim.natives().count(it->first) || !it->second) {
            drop(world, it->second);
            it = natives_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [name, rect] : sim.natives()) {
        Ref<SceneObject>& o = natives_[name];
        if (!o) o = spawn(world, "native");
        if (!o) continue;
        if (UIRect* r = o->get_component<UIRect>()) {
            // A position opened without an area gets a placeholder below the top edge, so it is seen.
            const bool unplaced = rect.width <= 0 || rect.height <= 0;
            const int w = unplaced ? 360 : rect.width, h = unplaced ? 110 : rect.height;
            // The area is measured from the top of the screen and the anchored position from the
            // bottom. On a screen 1920 high, y 100 and height 110 give 1920 - 100 - 110 = 1710.
            r->anchoredPosition = {static_cast<float>(rect.x), static_cast<float>(Screen::height() - rect.y - h)};
            r->sizeDelta = {static_cast<float>(w), static_cast<float>(h)};
        }
        set_text(o.get(), "Label", "native " + name);
    }

    if (sim.banner_shown() && !banner_) banner_ = spawn(world, "banner");
    // A phone's banner is 50 dp, 150 pixels on a screen 1080 wide: it keeps that share of the
    // width, so a small window's banner does not cover the tools.
    if (UIRect* r = banner_ ? banner_->get_component<UIRect>() : nullptr)
        r->sizeDelta.y = 150.0f * static_cast<float>(Screen::width()) / 1080.0f;
    if (!sim.banner_shown()) drop(world, banner_);

    const std::string ad_key = sim.ad_panel() ? sim.ad_panel()->position : std::string();
    // Rebuilds when the position changes, and also when an ad is open but its panel is missing.
    // While neither holds, the panel and its Close listener are kept.
    if (ad_key != ad_for_ || (sim.ad_panel() && !ad_)) {
        drop(world, ad_);
        if (sim.ad_panel()) {
            ad_ = spawn(world, "ad-panel");
            set_text(ad_.get(), "Title", ad_title(*sim.ad_panel()));
            on_close(ad_.get(), [](PublisherSimulator& s) { s.close_panel(); });
        }
        ad_for_ = ad_key;
    }
    if (ad_ && sim.ad_panel()) {
        const double left = sim.panel_seconds_left();
        char buf[64];
        // Rounded up, so 4.2 seconds left reads "5 s", and "done" appears only once no time
        // remains.
        if (left > 0)
            std::snprintf(buf, sizeof buf, "%d s", static_cast<int>(std::ceil(left)));
        else
            std::snprintf(buf, sizeof buf, "done");
        set_text(ad_.get(), "Countdown", buf);
    }

    // Only the last page in the list is drawn. When another becomes last, the key differs and the
    // panel is rebuilt with that page's title.
    const std::string page_key = sim.pages().empty() ? std::string() : sim.pages().back();
    if (page_key != page_for_ || (!page_key.empty() && !page_)) {
        drop(world, page_);
        if (!page_key.empty()) {
            page_ = spawn(world, "page");
            set_text(page_.get(), "Title", "SDK page\n" + page_key);
            on_close(page_.get(), [](PublisherSimulator& s) { s.close_page(); });
        }
        page_for_ = page_key;
    }
}

}  // namespace zelk::platform
