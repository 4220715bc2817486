// The shipped crowds as a player meets them: what people wear gives no alien away, the wardrobe's
// seed dresses a level the same way every time, and turning the view while scanning the people at
// the edges of the view keeps the crowd on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "characters/Character.h"
#include "characters/PlayerCharacter.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/BodyRenderer.h"
#include "engine/render/Renderer.h"
#include "game/LevelControl.h"
#include "tests/app/ShippedLevel.h"

namespace zelk {
namespace {

using test::kShippedLevels;
using test::ShippedLevel;

// What the player sees of a character's outside: every shown surface below its outside body as
// "object:slot=material", and each item its body model is made of. The face's eyes and mouth
// follow expressions and blinks, alike for everyone, so only its skin counts; a body slot counts
// when some part of the model draws with it.
std::set<std::string> looks_of(const Character& c) {
    // A character without an outside body gives an empty set, which callers treat as "shows
    // itself" and not as an outfit.
    std::set<std::string> out;
    if (!c.myOutside) return out;
    for (engine::Renderer* r : c.myOutside->object().get_components_in_children<engine::Renderer>()) {
        const std::string& name = r->object().name();
        // Slots that the model's parts draw with. It stays empty for a renderer that is not a body
        // with a mesh, and then the filter below lets every slot through.
        std::set<size_t> used;
        if (auto* body = dynamic_cast<engine::BodyRenderer*>(r); body && body->mesh) {
            for (const engine::MeshPart& part : body->mesh->parts) used.insert(static_cast<size_t>(part.material));
            // Items are the pieces of the mesh name after each plus sign. "body+hat+bag" gives
            // "hat" (3 characters from position 5) and "bag". For the last piece the search
            // returns npos, and the resulting huge length makes substr stop at the end of the
            // name.
            const std::string model = body->mesh.name();
            for (size_t at = model.find('+'); at != std::string::npos; at = model.find('+', at + 1))
                out.insert(name + " wears " + model.substr(at + 1, model.find('+', at + 1) - at - 1));
        }
        for (size_t i = 0; i < r->sharedMaterials.size(); ++i) {
            // Slots 0 and 1 of the face are the eyes and mouth, which change with expression; slot
            // 2 and up are kept.
            if (name == "Face" && i < 2) continue;
            if (!used.empty() && !used.count(i)) continue;
            // The slot number is part of the entry, so the same material on a different slot
            // counts as a different look.
            out.insert(name + ":" + std::to_string(i) + "=" + r->sharedMaterials[i].name());
        }
    }
    return out;
}

// Infected people count as aliens here, so their looks are never added to the citizens' pool.
bool is_alien(const Character& c) { return c.isEnemy || c.isInfected; }

class ShippedCrowds : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedCrowds, AliensWearNothingThatNoCitizenWears) {
    ShippedLevel level(GetParam());
    // One pool for all citizens of the level. An alien's items may come from different citizens;
    // what matters is that each single item is worn by at least one of them.
    std::set<std::string> citizens;
    std::vector<std::pair<std::string, std::set<std::string>>> aliens;
    for (Character* c : level.world().find_all<Character>()) {
        if (!c->myOutside) continue;  // an exposed alien shows itself
        if (is_alien(*c))
            aliens.emplace_back(c->object().name(), looks_of(*c));
        else
            citizens.merge(looks_of(*c));
    }
    // Without these two checks a level with no disguised aliens would pass without comparing
    // anything, and one with no citizens would report every item as a giveaway.
    ASSERT_FALSE(aliens.empty());
    ASSERT_FALSE(citizens.empty());
    for (const auto& [name, looks] : aliens) {
        ASSERT_FALSE(looks.empty()) << name;
        for (const std::string& item : looks) EXPECT_TRUE(citizens.count(item)) << name << " alone wears " << item;
    }
}

TEST_P(ShippedCrowds, TheWardrobeDressesTheCrowdTheSameWayEveryTime) {
    // Each call loads the level afresh and drops it on return. The map holds only strings, so
    // nothing in it refers to the destroyed world. Entries are keyed by object name, so characters
    // sharing a name would share one entry, the last one found.
    auto dress = [&] {
        ShippedLevel level(GetParam());
        std::map<std::string, std::set<std::string>> out;
        for (Character* c : level.world().find_all<Character>()) out[c->object().name()] = looks_of(*c);
        return out;
    };
    const auto first = dress();
    EXPECT_EQ(first, dress());
    // Drawn looks differ from person to person.
    std::set<std::set<std::string>> distinct;
    // Characters with no outside body have empty looks and are left out, so they cannot count as
    // an outfit. At least four different outfits must remain.
    for (const auto& [name, looks] : first)
        if (!looks.empty()) distinct.insert(looks);
    EXPECT_GT(distinct.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedCrowds, ::testing::ValuesIn(kShippedLevels));

// An action level has no scanner, so an alien there must show itself or it could only be guessed.
class ShippedActionLevels : public ::testing::TestWithParam<const char*> {};

// Only isEnemy is looked at, so an infected person may still have an outside body here. The count
// makes a level without any enemy fail instead of passing unchecked.
TEST_P(ShippedActionLevels, EveryAlienShowsItself) {
    ShippedLevel level(GetParam());
    int aliens = 0;
    for (Character* c : level.world().find_all<Character>()) {
        if (!c->isEnemy) continue;
        ++aliens;
        EXPECT_EQ(c->myOutside, nullptr) << c->object().name() << " is disguised";
    }
    EXPECT_GT(aliens, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedActionLevels,
                         ::testing::Values("scenes/level-action-01.json", "scenes/plaza-action.json",
                                           "scenes/market-action.json", "scenes/harbour-action.json"));

// Holding the scanner on the leftmost, then the rightmost person on screen turns the view to its
// limit; people stay on screen all along, the held one included, and the turn shows people that
// were out of view before.
struct HoldCase {
    const char* scene;
    int width, height;
};
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.scene << " at " << c.width << "x" << c.height; }

class EdgeHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(EdgeHold, ScanningThePersonAtEachEdgeKeepsTheCrowdOnScreen) {
    const HoldCase& p = GetParam();
    ShippedLevel level(p.scene, p.width, p.height);
    ASSERT_TRUE(level.play());
    ASSERT_EQ(GameControl::currentMode(), GameMode::Scanning);
    // Valid only once the level is playing, so it is fetched after the mode check. Its rotation is
    // what the test measures as the turn of the view.
    PlayerCharacter* player = GameControl::CurrentLevel()->levelPlayer.get();
    ASSERT_NE(player, nullptr);

    // A point 1.2 above the character's origin stands for the whole person, both for visibility
    // and for where the finger goes down.
    auto chest = [](const Character& c) { return c.transform().position() + engine::Vec3{0, 1.2f, 0}; };
    auto on_screen = [&](const Character& c) {
        // Viewport coordinates run from 0 to 1 across the screen. The depth test is needed because
        // a point behind the camera can still project into that range.
        const engine::Vec3 v = level.camera()->world_to_viewport_point(chest(c));
        return v.z > 0 && v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1;
    };
    // People are collected by object name, so two with the same name would count as one.
    auto seen_now = [&] {
        std::set<std::string> out;
        for (Character* c : level.world().find_all<Character>())
            if (on_screen(*c)) out.insert(c->object().name());
        return out;
    };

    // Both edges are tried in the same level, left first. The second round starts from wherever
    // the first left the view, so the visible crowd, the edge person and the starting yaw are all
    // taken again.
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right edge" : "left edge");
        const std::set<std::string> before = seen_now();
        ASSERT_GE(before.size(), 2u);
        Character* edge = nullptr;
        float edge_x = 0;
        for (Character* c : level.world().find_all<Character>()) {
            if (!on_screen(*c)) continue;
            const float x = level.camera()->world_to_viewport_point(chest(*c)).x;
            // Keeps the largest x for the right edge and the smallest for the left; the null check
            // makes the first visible person the starting candidate.
            if (!edge || (right ? x > edge_x : x < edge_x)) edge = c, edge_x = x;
        }
        ASSERT_NE(edge, nullptr);
        // Computed once: the finger stays at this screen point while the view turns, and does not
        // follow the person.
        const engine::Vec3 finger = level.camera()->world_to_screen_point(chest(*edge));
        const float yaw_before = player->transform().rotation().to_euler().y;

        level.input->press(finger.x, finger.y);
        std::set<std::string> seen;
        // A starting value above any crowd size here, so the first frame's count replaces it.
        size_t fewest = 1000;
        int lost_at = -1;  // the frame the held person left the screen
        // Visibility is checked after every single frame, so someone who leaves the screen and
        // comes back within the 150 frames is still noticed.
        for (int frame = 0; frame < 150; ++frame) {
            level.frames(1);
            const std::set<std::string> now = seen_now();
            fewest = std::min(fewest, now.size());
            // Only the first loss is recorded; later frames do not overwrite it.
            if (lost_at < 0 && !now.count(edge->object().name())) lost_at = frame;
            seen.insert(now.begin(), now.end());
        }
        EXPECT_EQ(lost_at, -1) << edge->object().name() << " left the screen";
        // The finger must be up before the other edge is pressed, and two frames run so the
        // release is processed before the turn is measured.
        level.input->release();
        level.frames(2);

        EXPECT_GE(fewest, 3u);
        // Yaw wraps at a full circle, so the difference is brought back to between -180 and 180.
        // Turning from 355 to 5 gives -350, which becomes 10.
        float turned = player->transform().rotation().to_euler().y - yaw_before;
        if (turned > 180) turned -= 360;
        if (turned < -180) turned += 360;
        // A turn to the right is positive and one to the left negative, so the sign is flipped for
        // the left edge. More than 5 degrees in the right direction is required.
        EXPECT_GT(right ? turned : -turned, 5.0f) << "the view did not turn towards the edge";
        bool revealed = false;
        // Compares everyone seen during the hold with those visible before it; one new name is
        // enough.
        for (const std::string& name : seen) revealed = revealed || !before.count(name);
        EXPECT_TRUE(revealed) << "turning showed nobody new";
    }
}

// Every scene runs at both screen shapes. At 1080 wide, the 2400 screen has a width-to-height
// ratio of 0.45 and the 1920 one 0.5625, so the share of the crowd in view and the person at the
// edge can differ. A new scene needs a line for each.
INSTANTIATE_TEST_SUITE_P(Levels, EdgeHold,
                         ::testing::Values(HoldCase{"scenes/level-01.json", 1080, 2400},
                                           HoldCase{"scenes/level-02.json", 1080, 2400},
                                           HoldCase{"scenes/level-03.json", 1080, 2400},
                                           HoldCase{"scenes/level-01.json", 1080, 1920},
                                           HoldCase{"scenes/level-02.json", 1080, 1920},
                                           HoldCase{"scenes/level-03.json", 1080, 1920},
                                           HoldCase{"scenes/street-04.json", 1080, 2400},
                                           HoldCase{"scenes/street-05.json", 1080, 2400},
                                           HoldCase{"scenes/street-04.json", 1080, 1920},
                                           HoldCase{"scenes/street-05.json", 1080, 1920},
                                           HoldCase{"scenes/plaza-01.json", 1080, 2400},
                                           HoldCase{"scenes/plaza-01.json", 1080, 1920},
                                           HoldCase{"scenes/plaza-02.json", 1080, 2400},
                                           HoldCase{"scenes/plaza-02.json", 1080, 1920},
                                           HoldCase{"scenes/plaza-03.json", 1080, 2400},
                                           HoldCase{"scenes/plaza-03.json", 1080, 1920},
                                           HoldCase{"scenes/market-01.json", 1080, 2400},
                                           HoldCase{"scenes/market-02.json", 1080, 2400},
                                           HoldCase{"scenes/market-03.json", 1080, 2400},
                                           HoldCase{"scenes/market-04.json", 1080, 2400},
                                           HoldCase{"scenes/market-01.json", 1080, 1920},
                                           HoldCase{"scenes/market-02.json", 1080, 1920},
                                           HoldCase{"scenes/market-03.json", 1080, 1920},
                                           HoldCase{"scenes/market-04.json", 1080, 1920},
                                           HoldCase{"scenes/harbour-01.json", 1080, 2400},
                                           HoldCase{"scenes/harbour-02.json", 1080, 2400},
                                           HoldCase{"scenes/harbour-03.json", 1080, 2400},
                                           HoldCase{"scenes/harbour-04.json", 1080, 2400},
                                           HoldCase{"scenes/harbour-01.json", 1080, 1920},
                                           HoldCase{"scenes/harbour-02.json", 1080, 1920},
                                           HoldCase{"scenes/harbour-03.json", 1080, 1920},
                                           HoldCase{"scenes/harbour-04.json", 1080, 1920}));

}  // namespace
}  // namespace zelk
