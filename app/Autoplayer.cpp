#include "app/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "app/HotReload.h"
#include "characters/AlienKing.h"
#include "characters/Character.h"
#include "characters/Jammer.h"
#include "engine/assets/Assets.h"
#include "engine/camera/Camera.h"
#include "engine/core/Screen.h"
#include "engine/external/PublisherSimulator.h"
#include "engine/external/Services.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Shape.h"
#include "engine/services/App.h"
#include "engine/services/NumberText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Interface.h"
#include "engine/ui/UIRect.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "game/LevelManager.h"
#include "game/PlayerInput.h"
#include "game/UIControl.h"
#include "tools/Scanner.h"
#include "tools/ChangeTool.h"

namespace zelk {

using namespace engine;

const char* to_string(AutoplayLevel::Result result) {
    switch (result) {
        case AutoplayLevel::Result::Won: return "won";
        case AutoplayLevel::Result::Lost: return "lost";
        case AutoplayLevel::Result::Stuck: return "stuck";
    }
    return "?";
}

std::string AutoplayLevel::text() const {
    char line[512];
    char secs[32];
    auto [end, ec] = format_number(secs, secs + sizeof secs - 1, std::round(seconds * 10) / 10);
    *(ec == std::errc() ? end : secs) = 0;
    std::snprintf(line, sizeof line, "level %3d  %-34s %-5s  %7s s  %7llu frames  coins %d", number,
                  scene.empty() ? "-" : scene.c_str(), to_string(result), secs,
                  static_cast<unsigned long long>(frames), coins);
    return line;
}

namespace {

constexpr double kTapGap = 0.35;        // unscaled seconds between two taps on the interface
constexpr double kSeenAfter = 0.2;      // seconds a target must stay inside the scanner frame
constexpr float kFingerSpeed = 4000;    // pixels a second a dragging finger moves at most
constexpr float kEdgeMargin = 0.36f;    // the held finger stays this far from the side edges

bool showing(const Ref<UITransition>& panel) { return panel && panel->object().active_in_hierarchy(); }

// What a widget press would reach there: the button, or null.
Button* button_at(World& world, Vec2 p) {
    Behaviour* target = Interface::of(world).target_at(p);
    if (!target) return nullptr;
    return dynamic_cast<Button*>(Interface::selectable_of(*target));
}

bool calls(const Button& b, std::string_view method, std::string_view argument = {}) {
    for (const UICall& c : b.onClick)
        if (c.method == method && (argument.empty() || c.argument == argument)) return true;
    return false;
}

collision::Bounds collider_bounds(const SceneObject& o, bool* any) {
    collision::Bounds b = collision::empty_bounds();
    *any = false;
    for (Collider* c : const_cast<SceneObject&>(o).get_components_in_children<Collider>())
        if (c->is_active_and_enabled()) {
            b = collision::merge(b, collision::bounds_of(c->world_shape()));
            *any = true;
        }
    return b;
}

}  // namespace

struct Autoplayer::Impl {
    World& world;
    AutoplaySettings settings;
    Autoplayer& self;

    // The finger.
    bool down = false;
    Vec2 finger;
    bool release_next = false;  // a tap lifts the frame after it pressed
    double next_ui_tap = 0;
    double next_play_tap = 0;

    // The level being played.
    Ref<LevelControl> level;
    bool decided = true;          // the tracked level has its outcome
    bool played = false;          // it has been in play (a mode other than Waiting)
    double level_start = 0, level_start_unscaled = 0;
    uint64_t level_start_frame = 0;
    double waiting_since = 0;     // unscaled: since the last outcome, while no new level came
    int limit = -1;               // levels to play; set on the first level
    int pass_end = -1;            // without a count: the funnel's last level number
    AutoplayLevel current;

    // What the scanner has shown, by character.
    ListenerList<bool, Vec4>::Id scanner_listener = 0;
    bool scanner_on = false;
    Vec4 scanner_bounds;
    Vec2 scanner_offset;  // screen centre of the scanner frame minus the finger
    std::unordered_map<const Character*, double> seen_for;
    Vec2 pan_to;
    double pan_until = 0;

    Impl(World& w, AutoplaySettings s, Autoplayer& a) : world(w), settings(std::move(s)), self(a) {
        scanner_listener = GameControl::OnScannerUpdate.add([this](bool on, Vec4 bounds) {
            scanner_on = on;
            scanner_bounds = bounds;
        });
    }
    ~Impl() { GameControl::OnScannerUpdate.remove(scanner_listener); }

    double now() const { return world.unscaled_time(); }
    float width() const { return static_cast<float>(Screen::width()); }
    float height() const { return static_cast<float>(Screen::height()); }

    // Finger actions.
    void press(std::vector<InputEvent>& ev, Vec2 p) {
        ev.push_back({InputEvent::Type::Press, p});
        down = true;
        finger = p;
    }
    void move(std::vector<InputEvent>& ev, Vec2 p) {
        ev.push_back({InputEvent::Type::Move, p});
        finger = p;
    }
    void lift(std::vector<InputEvent>& ev) {
        if (!down) return;
        ev.push_back({InputEvent::Type::Release, {}});
        down = false;
    }
    void tap(std::vector<InputEvent>& ev, Vec2 p) {
        press(ev, p);
        release_next = true;
    }

    // --- Levels and results ------------------------------------------------------------------

    void report(AutoplayLevel::Result result) {
        current.result = result;
        current.seconds = world.time() - level_start;
        current.frames = world.frame_count() - level_start_frame;
        if (GameControl::inst) current.coins = GameControl::inst->LevelMoney;
        decided = true;
        waiting_since = now();
        self.results_.push_back(current);
        const std::string line = current.text();
        if (settings.report)
            settings.report(line);
        else
            std::printf("%s\n", line.c_str()), std::fflush(stdout);
        const bool pass_done = pass_end >= 0 && current.number >= pass_end;
        if (result == AutoplayLevel::Result::Stuck || pass_done ||
            (limit >= 0 && static_cast<int>(self.results_.size()) >= limit))
            finish();
    }

    void finish() {
        self.finished_ = true;
        if (settings.quit_when_done) App::quit();
    }

    void track_level() {
        LevelControl* cur = GameControl::CurrentLevel();
        if (cur && cur != level.get()) {
            if (!decided) report(AutoplayLevel::Result::Stuck);  // replaced without an outcome
            // One pass is over when the funnel comes round to its start again.
            if (pass_end >= 0 && !self.results_.empty() && LevelManager::CurrentLevelNo() < self.results_.back().number)
                finish();
            if (self.finished_) return;
            level = cur;
            decided = false;
            played = false;
            level_start = world.time();
            level_start_unscaled = now();
            level_start_frame = world.frame_count();
            seen_for.clear();
            current = {};
            current.number = LevelManager::CurrentLevelNo();
            std::filesystem::path file = current_level_file(world);
            std::error_code ec;
            std::filesystem::path rel = file.empty() ? file : std::filesystem::relative(file, Assets::root(), ec);
            current.scene = (ec || rel.empty() ? file : rel).generic_string();
            if (limit < 0) {
                if (settings.levels) {
                    limit = *settings.levels;
                } else if (!LevelManager::standaloneScene.empty()) {
                    limit = 1;
                } else {
                    // Up to the funnel's last level; retries of lost levels count, so a level
                    // lost again and again still ends the run.
                    int count = 1;
                    if (GameControl::inst && GameControl::inst->levelManager) {
                        const LevelManager& m = *GameControl::inst->levelManager;
                        if (m.chosenFunnel >= 0 && m.chosenFunnel < static_cast<int>(m.levelFunnels.size()))
                            count = std::max(1, m.levelFunnels[static_cast<size_t>(m.chosenFunnel)].levelCount());
                    }
                    pass_end = count - 1;
                    limit = 2 * count;
                }
            }
        }
        UIControl* ui = UIControl::inst.get();
        // The last level's panels may still be hiding when the next one arrives: an outcome counts
        // once this level has been in play.
        if (GameControl::currentMode() != GameMode::Waiting) played = true;
        if (!decided && played && ui) {
            if (showing(ui->loseUI))
                report(AutoplayLevel::Result::Lost);
            else if (showing(ui->winRewardUI_TopProgress) || showing(ui->winRewardUI_TopActionA) ||
                     showing(ui->winMoreCoin) || showing(ui->winRewardUI_NextLevel))
                report(AutoplayLevel::Result::Won);
        }
        if (self.finished_) return;
        if (!decided && now() - level_start_unscaled > settings.stuck_seconds) report(AutoplayLevel::Result::Stuck);
        if (decided && !self.finished_ && now() - waiting_since > settings.stuck_seconds) {
            // The flow after an outcome (or before the first level) never brought a level.
            current = {};
            current.scene = self.results_.empty() ? "(no level came up)" : "(after the last level's outcome)";
            level_start = world.time();
            level_start_frame = world.frame_count();
            report(AutoplayLevel::Result::Stuck);
        }
    }

    // --- The interface -----------------------------------------------------------------------

    // How much a button is wanted now (0: never pressed).
    int want(const Button& b) const {
        const bool accept = settings.accept_offers;
        // The simulated publisher's advertisements and pages in the window: an advertisement is
        // closed once its countdown is over (earlier would fail a rewarded video), a page at once.
        const SceneObject* parent = b.object().parent();
        if (b.object().name() == "Close" && parent && parent->name() == "Advertisement") {
            auto* simulator = dynamic_cast<PublisherSimulator*>(&Services::bridge());
            return simulator && simulator->panel_seconds_left() <= 0 ? 12 : 0;
        }
        if (b.object().name() == "Close" && parent && parent->name() == "Page") return 12;
        // The red-packet windows: claim or close.
        if (calls(b, "OnClick_ButtonClaim")) return accept ? 3 : 0;
        if (calls(b, "OnClick_ButtonClose")) return 2;
        if (calls(b, "OnTryAgain")) return 10;
        if (calls(b, "GoToSpecailLevelMain")) return accept ? 9 : 0;
        if (calls(b, "StartLevel")) return 8;
        if (calls(b, "RewardAccepted")) return accept ? 7 : 0;
        if (calls(b, "RewardRejected")) return accept ? 0 : 7;
        if (calls(b, "OnClickGoToSpecailLevel")) return accept ? 7 : 0;
        if (calls(b, "NoGoToSpecailLevel")) return accept ? 0 : 7;
        if (calls(b, "GetMoreCoin")) return accept ? 6 : 0;
        if (calls(b, "LoadNext")) return accept ? 5 : 6;
        if (calls(b, "RatingButtons", "5")) return accept ? 6 : 0;
        if (calls(b, "RatingButtons", "-1")) return accept ? 0 : 6;
        if (calls(b, "SkinMenuBack")) return 4;  // never opened on purpose; leave it if it is up
        return 0;
    }

    // A point on the button that a press reaches.
    std::optional<Vec2> reach(Button& b) const {
        UIRect* r = b.object().get_component<UIRect>();
        if (!r) return std::nullopt;
        for (Vec2 f : {Vec2{0.5f, 0.5f}, Vec2{0.3f, 0.5f}, Vec2{0.7f, 0.5f}, Vec2{0.5f, 0.3f}, Vec2{0.5f, 0.7f}}) {
            const Vec2 p = r->screen_point(f);
            if (p.x < 0 || p.y < 0 || p.x > width() || p.y > height()) continue;
            if (button_at(world, p) == &b) return p;
        }
        return std::nullopt;
    }

    bool press_interface(std::vector<InputEvent>& ev) {
        if (now() < next_ui_tap) return false;
        Button* best = nullptr;
        int best_want = 0;
        Vec2 at;
        for (const Ref<Behaviour>& t : Interface::of(world).targets()) {
            if (!t) continue;
            auto* b = dynamic_cast<Button*>(Interface::selectable_of(*t));
            if (!b || !b->is_active_and_enabled() || !b->is_interactable()) continue;
            const int w = want(*b);
            if (w <= best_want) continue;
            if (std::optional<Vec2> p = reach(*b)) best = b, best_want = w, at = *p;
        }
        if (!best) return false;
        lift(ev);
        tap(ev, at);
        next_ui_tap = now() + kTapGap;
        return true;
    }

    // A point of the play area where a press reaches no widget, the changer or (with `zap`) any
    // zappable: for taps that only move a talk along.
    std::optional<Vec2> empty_point() const {
        for (float fy : {0.55f, 0.45f, 0.65f, 0.35f, 0.75f})
            for (float fx : {0.5f, 0.4f, 0.6f}) {
                const Vec2 p{width() * fx, height() * fy};
                if (Interface::of(world).target_at(p)) continue;
                if (hits_changer(p) || zap_hit(p)) continue;
                return p;
            }
        return std::nullopt;
    }

    // --- The play area -----------------------------------------------------------------------

    uint32_t zap_mask() const {
        const PlayerInput* in = GameControl::inst ? GameControl::inst->playerInput.get() : nullptr;
        return in ? static_cast<uint32_t>(in->zapLayer) : 0;
    }

    // The object a zap at p would hit (not a miss surface), or null.
    SceneObject* zap_hit(Vec2 p) const {
        Camera* cam = GameControl::activeCamera.get();
        if (!cam) return nullptr;
        RaycastHit hit;
        if (!Physics::raycast(world, cam->screen_point_to_ray(p), 1000, zap_mask(), QueryTriggers::Collide, &hit))
            return nullptr;
        if (!hit.object || hit.object->layer() == 11) return nullptr;
        return hit.object.get();
    }

    bool hits_changer(Vec2 p) const {
        LevelControl* lv = level.get();
        const PlayerInput* in = GameControl::inst ? GameControl::inst->playerInput.get() : nullptr;
        if (!lv || !in) return false;
        Camera* cam = lv->toolCam ? lv->toolCam.get() : GameControl::activeCamera.get();
        return cam && Physics::raycast(world, cam->screen_point_to_ray(p), 10, static_cast<uint32_t>(in->toolChangeLayer),
                                       QueryTriggers::Collide);
    }

    // Where a press swaps the tools, or nothing while the changer is not there to press.
    std::optional<Vec2> changer_point() const {
        LevelControl* lv = level.get();
        if (!lv || !lv->changeTool || !lv->toolCam) return std::nullopt;
        const PlayerInput* in = GameControl::inst ? GameControl::inst->playerInput.get() : nullptr;
        if (!in) return std::nullopt;
        for (Collider* c : lv->changeTool->object().get_components_in_children<Collider>()) {
            if (!c->is_active_and_enabled() || !((1u << c->object().layer()) & static_cast<uint32_t>(in->toolChangeLayer)))
                continue;
            const Vec3 s = lv->toolCam->world_to_screen_point(collision::bounds_of(c->world_shape()).center());
            const Vec2 p{s.x, s.y};
            if (s.z > 0 && hits_changer(p) && !Interface::of(world).target_at(p)) return p;
        }
        return std::nullopt;
    }

    // The screen rectangle of a collider object through the active camera, and whether its
    // centre is in front of the camera.
    struct Seen {
        Vec2 center, lo, hi;
        bool in_front = false;
        float side = 0;  // camera-space x of the centre: which way to turn when it is off screen
    };
    std::optional<Seen> project(const SceneObject& collider) const {
        Camera* cam = GameControl::activeCamera.get();
        if (!cam) return std::nullopt;
        bool any = false;
        const collision::Bounds b = collider_bounds(collider, &any);
        if (!any) return std::nullopt;
        Seen s;
        const Vec3 c = cam->world_to_screen_point(b.center());
        s.in_front = c.z > 0;
        s.center = {c.x, c.y};
        s.side = c.z > 0 ? c.x - width() / 2 : -(c.x - width() / 2);
        s.lo = {1e9f, 1e9f};
        s.hi = {-1e9f, -1e9f};
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
            const Vec3 q = cam->world_to_screen_point(corner);
            s.lo = {std::min(s.lo.x, q.x), std::min(s.lo.y, q.y)};
            s.hi = {std::max(s.hi.x, q.x), std::max(s.hi.y, q.y)};
        }
        return s;
    }

    bool on_screen(Vec2 p, float margin = 0.02f) const {
        return p.x >= width() * margin && p.x <= width() * (1 - margin) && p.y >= height() * 0.04f &&
               p.y <= height() * 0.9f;
    }

    // A point where a tap hits this collider object first and no widget.
    std::optional<Vec2> tap_point(const SceneObject& collider) const {
        std::optional<Seen> s = project(collider);
        if (!s || !s->in_front) return std::nullopt;
        const Vec2 size = s->hi - s->lo;
        for (Vec2 f : {Vec2{0.5f, 0.5f}, Vec2{0.5f, 0.7f}, Vec2{0.5f, 0.3f}, Vec2{0.35f, 0.5f}, Vec2{0.65f, 0.5f},
                       Vec2{0.5f, 0.85f}, Vec2{0.5f, 0.15f}}) {
            const Vec2 p = s->lo + Vec2{size.x * f.x, size.y * f.y};
            if (!on_screen(p) || Interface::of(world).target_at(p) || hits_changer(p)) continue;
            if (zap_hit(p) == &collider) return p;
        }
        return std::nullopt;
    }

    struct Target {
        Character* character = nullptr;
        Jammer* jammer = nullptr;
        SceneObject* collider = nullptr;
    };

    bool is_alien(const Character& c) const { return c.isEnemy && !c.IsDead(); }

    bool seen(const Character& c) const {
        if (c.isExposedAlien || (level && level->isActionLevel)) return true;
        auto it = seen_for.find(&c);
        return it != seen_for.end() && it->second >= kSeenAfter;
    }

    std::vector<Target> aliens() const {
        std::vector<Target> out;
        if (!level) return out;
        for (const CharacterEntry& e : level->characters())
            if (e.character && e.collider && e.collider->active_in_hierarchy() && is_alien(*e.character))
                out.push_back({e.character.get(), nullptr, e.collider.get()});
        return out;
    }
    std::vector<Target> jammers() const {
        std::vector<Target> out;
        if (!level) return out;
        for (const JammerEntry& e : level->jammers())
            if (e.jammer && e.collider && e.collider->active_in_hierarchy() && e.jammer->isJamming)
                out.push_back({nullptr, e.jammer.get(), e.collider.get()});
        return out;
    }

    // Counts scanner time on the aliens inside the frame shown last frame.
    void note_scanned() {
        if (!level || !scanner_on || level->ScannerJammed() || GameControl::currentMode() != GameMode::Scanning) return;
        const Vec4 b = scanner_bounds;  // left, bottom, right, top in viewport fractions
        const float dt = static_cast<float>(world.unscaled_delta_time());
        for (const Target& t : aliens()) {
            std::optional<Seen> s = project(*t.collider);
            if (!s || !s->in_front) continue;
            const float vx = s->center.x / width(), vy = s->center.y / height();
            if (vx >= b.x && vx <= b.z && vy >= b.y && vy <= b.w) seen_for[t.character] += dt;
        }
        if (down) {
            const Vec2 c{(b.x + b.z) / 2 * width(), (b.y + b.w) / 2 * height()};
            scanner_offset = scanner_offset * 0.8f + (c - finger) * 0.2f;
        }
    }

    // Moves the held finger toward p at a finger's pace (pressing first when it is up).
    void hold_toward(std::vector<InputEvent>& ev, Vec2 p, std::optional<Vec2> press_at = std::nullopt) {
        if (!down) {
            const Vec2 start = press_at ? *press_at : p;
            press(ev, start);
            return;
        }
        const Vec2 d = p - finger;
        const float step = kFingerSpeed * static_cast<float>(std::max(world.unscaled_delta_time(), 1.0f / 240));
        const float len = length(d);
        move(ev, len <= step ? p : finger + d * (step / len));
    }

    // A finger point the scanner may start at: on the play area, off every widget and the changer.
    std::optional<Vec2> press_point(Vec2 near) const {
        for (float dy : {0.0f, -120.0f, 120.0f, -260.0f, 260.0f}) {
            const Vec2 p{std::clamp(near.x, width() * kEdgeMargin, width() * (1 - kEdgeMargin)),
                         std::clamp(near.y + dy, height() * 0.12f, height() * 0.85f)};
            if (!Interface::of(world).target_at(p) && !hits_changer(p)) return p;
        }
        return std::nullopt;
    }

    void scan(std::vector<InputEvent>& ev) {
        // The jammers first: the scanner shows nothing while one jams.
        if (level->ScannerJammed() && !jammers().empty()) return swap(ev);
        const Target* best = nullptr;
        std::vector<Target> all = aliens();
        float best_d = 1e30f;
        bool any_unseen = false;
        for (const Target& t : all) {
            if (seen(*t.character)) continue;
            any_unseen = true;
            std::optional<Seen> s = project(*t.collider);
            if (!s) continue;
            const float d = s->in_front ? length(s->center - Vec2{width() / 2, height() / 2}) : 1e20f + std::abs(s->side);
            if (d < best_d) best_d = d, best = &t;
        }
        if (!any_unseen) {
            bool zappable = false;
            for (const Target& t : all) zappable |= t.character->IsZappable();
            if (zappable || !jammers().empty()) return swap(ev);
            lift(ev);  // nothing to do yet (a king getting up, say)
            return;
        }
        if (!best) return lift(ev);
        const Seen s = *project(*best->collider);
        Vec2 aim;
        if (!s.in_front || !on_screen(s.center, 0.0f)) {
            // Turn the view: a held finger near the side edge turns it that way.
            aim = {s.side < 0 ? width() * 0.04f : width() * 0.96f, height() * 0.5f};
        } else {
            aim = s.center - scanner_offset;
            // Inside the middle band the view stays; outside it turns toward the target, which
            // brings it in.
            aim.y = std::clamp(aim.y, height() * 0.08f, height() * 0.88f);
            aim.x = std::clamp(aim.x, width() * 0.02f, width() * 0.98f);
        }
        std::optional<Vec2> start;
        if (!down) {
            start = press_point(aim);
            if (!start) return;
        }
        hold_toward(ev, aim, start);
    }

    void swap(std::vector<InputEvent>& ev) {
        if (down) return lift(ev);
        if (now() < next_play_tap) return;
        if (std::optional<Vec2> p = changer_point()) {
            tap(ev, *p);
            next_play_tap = now() + 0.3;
        }
    }

    void shoot(std::vector<InputEvent>& ev) {
        if (down) {
            if (now() < pan_until) return hold_toward(ev, pan_to);
            return lift(ev);
        }
        if (now() < next_play_tap) return;
        std::vector<Target> targets = jammers();
        const bool jamming = !targets.empty();
        std::vector<Target> unseen;
        if (!jamming)
            for (const Target& t : aliens()) (seen(*t.character) ? targets : unseen).push_back(t);
        bool any_zappable = false;
        for (const Target& t : targets) {
            if (t.character && !t.character->IsZappable()) continue;
            any_zappable = true;
            if (std::optional<Vec2> p = tap_point(*t.collider)) {
                tap(ev, *p);
                next_play_tap = now() + 0.3;
                return;
            }
        }
        if (any_zappable) {
            // Behind someone or off screen: turn toward the first one by a drag.
            for (const Target& t : targets) {
                std::optional<Seen> s = project(*t.collider);
                if (!s || (s->in_front && on_screen(s->center, 0.1f))) continue;
                pan(ev, s->side);
                return;
            }
            return;  // hidden behind someone in view: wait for the crowd to move
        }
        if (!unseen.empty() && !level->isActionLevel && level->levelScanner) swap(ev);
    }

    // A drag that turns the view in Shooting mode: press, slide past the dead zone, hold a moment,
    // lift (a drag never fires).
    void pan(std::vector<InputEvent>& ev, float side) {
        const Vec2 from{width() / 2, height() * 0.45f};
        if (Interface::of(world).target_at(from) || hits_changer(from)) return;
        press(ev, from);
        pan_to = from + Vec2{side < 0 ? -300.0f : 300.0f, 0};
        pan_until = now() + 0.4;
    }

    void play(std::vector<InputEvent>& ev) {
        const GameMode mode = GameControl::currentMode();
        if (mode == GameMode::Scanning)
            scan(ev);
        else if (mode == GameMode::Shooting)
            shoot(ev);
        else
            lift(ev);
    }

    void poll(std::vector<InputEvent>& ev) {
        if (self.finished_) return lift(ev);
        track_level();
        if (self.finished_) return lift(ev);
        note_scanned();
        if (release_next) {
            lift(ev);
            release_next = false;
            return;
        }
        if (!down && press_interface(ev)) return;
        UIControl* ui = UIControl::inst.get();
        const GameMode mode = GameControl::currentMode();
        // The king's rant and the second rating panel wait for taps on the screen.
        if (ui && (showing(ui->AlienKingUI) || showing(ui->ratingUI_B)) && mode != GameMode::Scanning) {
            if (down) return lift(ev);
            if (now() >= next_ui_tap)
                if (std::optional<Vec2> p = empty_point()) {
                    tap(ev, *p);
                    next_ui_tap = now() + 0.6;
                }
            return;
        }
        if (level && !decided && (mode == GameMode::Scanning || mode == GameMode::Shooting)) return play(ev);
        lift(ev);
    }
};

Autoplayer::Autoplayer(World& world, AutoplaySettings settings)
    : impl_(std::make_unique<Impl>(world, std::move(settings), *this)) {}

Autoplayer::~Autoplayer() = default;

Autoplayer& Autoplayer::install(World& world, AutoplaySettings settings) {
    auto owned = std::make_unique<Autoplayer>(world, std::move(settings));
    Autoplayer& player = *owned;
    Input::set_source(world, std::move(owned));
    return player;
}

void Autoplayer::poll(std::vector<InputEvent>& events) { impl_->poll(events); }

bool Autoplayer::all_won() const {
    if (results_.empty()) return false;
    for (const AutoplayLevel& l : results_)
        if (l.result != AutoplayLevel::Result::Won) return false;
    return true;
}

}  // namespace zelk
