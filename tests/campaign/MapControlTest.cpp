// The campaign map: earlier districts show liberated at once, the current one fills over its reveal
// while its UFOs are shot down one by one, the king figure walks the path and rants or falls; the
// road scrolls. Authored zeros and unset list entries hold still instead of hanging or crashing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "campaign/KingCounter.h"
#include "campaign/MapControl.h"
#include "campaign/MapTileControl.h"
#include "campaign/MapUFO.h"
#include "campaign/Road.h"
#include "engine/assets/Assets.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Curve.h"
#include "engine/render/FillMaterial.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "tests/game/GameFixture.h"

namespace zelk::test {
namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;

// Ids of the fill properties, looked up once by name. Progress is 0 while pending, runs up during
// the reveal and is 2 once a district is complete.
const int kProgress = engine::Material::property_id(engine::fill_material::kFillProgress);
const int kBottom = engine::Material::property_id(engine::fill_material::kFillBottom);
const int kTop = engine::Material::property_id(engine::fill_material::kFillTop);

// A map of four districts built in code, inactive until a test shows it, as the victory flow does.
class Map : public GameFixture {
protected:
    // Order matters: the files have to be written before the asset root points at them, and the
    // root has to be set before the king template and the district material are loaded.
    Map() {
        const std::filesystem::path content = dir.path() / "content";
        std::filesystem::create_directories(content / "templates");
        std::filesystem::create_directories(content / "materials");
        std::ofstream(content / "materials/district.json") << R"({"properties": {"_Color": "#3A8F4A"}})";
        // The # references name children by id, so the king's body and its particle system are
        // found inside the template itself.
        std::ofstream(content / "templates/king.json") << R"({"name": "King",
            "components": [{"type": "KingCounter", "kingBody": "#body", "startPosSpeed": 1,
              "bounceCurve": "linear", "killParticles": "#puff:ParticleSystem"}],
            "children": [{"name": "Body", "id": "body"},
                         {"name": "Puff", "id": "puff", "active": false, "components": [{"type": "ParticleSystem", "loop": false}]}]})";
        engine::Assets::set_root(content);

        root = &world().create("Map");
        root->set_active(false);
        map = &root->add_component<MapControl>();
        map->kingCounterTemplate = engine::Assets::load<engine::Template>("king");
        // Distinct counts, so that each sum over earlier districts tells which ones were added: 3,
        // 8, 15 and 24.
        const int rescued[] = {3, 5, 7, 9};
        for (int i = 0; i < 4; ++i) map->mapTiles.push_back(&district(i, rescued[i], 2));
    }
    // The asset root is shared by the whole process. Without this, later tests would look for
    // their content in this fixture's temporary folder.
    ~Map() override { engine::Assets::set_root("content"); }

    // Builds one district, 2 units from its neighbour. The house has scale 2, not 1, so a test can
    // tell a return to the authored size from a reset to 1. The bottom and top markers at -0.5 and
    // 1.5 give the band that the fill climbs through.
    MapTileControl& district(int i, int rescued, int ufos) {
        SceneObject& o = world().create("District " + std::to_string(i), root);
        o.transform().set_position({2.0f * static_cast<float>(i), 0, 0});
        MapTileControl& tile = o.add_component<MapTileControl>();
        tile.tileName = "区" + std::to_string(i);
        tile.rescuedThisLevel = rescued;
        engine::MeshRenderer& r = world().create("Ground", &o).add_component<engine::MeshRenderer>();
        r.sharedMaterials.push_back(engine::Assets::load<engine::Material>("district"));
        SceneObject& house = world().create("House", &o);
        house.transform().set_local_scale({2, 2, 2});
        tile.tileDecorations.push_back(&house);
        SceneObject& bot = world().create("Bot", &o);
        bot.transform().set_local_position({0, -0.5f, 0});
        SceneObject& top = world().create("Top", &o);
        top.transform().set_local_position({0, 1.5f, 0});
        tile.tileBot = &bot;
        tile.tileTop = &top;
        for (int u = 0; u < ufos; ++u) add_ufo(tile);
        return tile;
    }
    // Hovering runs from the authored height 2 up to 2 + 0.2. The explosion starts as an inactive
    // child of the UFO, so it has to be moved out before the UFO is destroyed.
    MapUFO& add_ufo(MapTileControl& tile) {
        SceneObject& o = world().create("UFO", &tile.object());
        o.transform().set_local_position({0, 2, 0});
        MapUFO& ufo = o.add_component<MapUFO>();
        ufo.wobbleHeight = 0.2f;
        ufo.wobbleTime = 0.5f;
        ufo.wobbleCurve = engine::Curve::linear(0, 0, 1, 1);
        SceneObject& boom = world().create("Boom", &o);
        boom.set_active(false);
        ufo.deathParticles = &boom;
        tile.mapUFOs.push_back(&ufo);
        return ufo;
    }
    void path(MapTileControl& tile, const std::vector<Vec3>& points) {
        for (const Vec3& p : points) {
            // Not under the district, which starts at zero size while it scales in.
            SceneObject& o = world().create("Point", root);
            o.transform().set_position(p);
            tile.counterWaypoints.push_back(&o);
        }
    }
    // The highlighted district is set first, because activating the root is what starts the show.
    // The time noted here is the zero point of until(), so successive calls name moments on one
    // timeline and their rounding does not add up.
    void show(int zone) {
        map->highlightNo = zone;
        root->set_active(true);
        shownAt = engine::Time::time();
    }
    // Runs frames until t seconds have passed since the map was shown.
    void until(float t) {
        while (engine::Time::time() - shownAt < t - 1e-4f) frames(1);
    }
    // Reads the material actually drawn, not the shared one. The answer -99 stands for no material
    // or a property that was not set, and cannot be mistaken for a fill value.
    static float fill(const MapTileControl& tile, int id = kProgress) {
        const engine::Material* m = tile.object().find_child("Ground")->get_component<engine::MeshRenderer>()->drawn_material(0);
        return m && m->has_property(id) ? m->get_float(id) : -99;
    }
    MapTileControl& tile(int i) { return *map->mapTiles[static_cast<size_t>(i)]; }
    // Plain pointers, one per slot and null for an unset one. They do not notice a destroyed UFO,
    // so a test that waits for that has to ask the Ref in mapUFOs instead.
    static std::vector<MapUFO*> ufos(const MapTileControl& t) {
        std::vector<MapUFO*> out;
        for (const Ref<MapUFO>& u : t.mapUFOs) out.push_back(u.get());
        return out;
    }

    SceneObject* root = nullptr;
    MapControl* map = nullptr;
    float shownAt = 0;
};

TEST_F(Map, ZoneTwoLiberatesEarlierDistrictsAtOnceAndFillsTheCurrentOneOverThreeSeconds) {
    show(2);
    frames(2);
    for (int i : {0, 1}) {
        EXPECT_FLOAT_EQ(fill(tile(i)), 2) << "district " << i << " liberated without animation";
        for (MapUFO* u : ufos(tile(i))) EXPECT_FALSE(u->object().active_self());
        EXPECT_FALSE(tile(i).liberating());
    }
    EXPECT_FLOAT_EQ(fill(tile(3)), 0) << "pending";
    for (MapUFO* u : ufos(tile(3))) EXPECT_TRUE(u->object().active_in_hierarchy()) << "hovering";
    EXPECT_FLOAT_EQ(fill(tile(2), kBottom), -0.5f) << "world heights of the band";
    EXPECT_FLOAT_EQ(fill(tile(2), kTop), 1.5f);
    EXPECT_TRUE(tile(2).liberating());

    // The district first takes 0.5 seconds to scale in, then 3 seconds to fill, so 2 seconds in is
    // the middle of the reveal and the fill is near 0.5.
    seconds(0.5f + 1.5f);  // the scale-in, then half the reveal
    EXPECT_NEAR(fill(tile(2)), 0.5f, 0.03f);
    // Halfway through, the house stands at 0.875 of its authored 2, about 1.75. That is 1 - 0.5
    // cubed, well ahead of the straight-line half.
    EXPECT_NEAR(tile(2).tileDecorations[0]->transform().local_scale().x, 2 * 0.875f, 0.05f) << "swelling";
    seconds(1.6f);
    EXPECT_FLOAT_EQ(fill(tile(2)), 2);
    EXPECT_FLOAT_EQ(tile(2).tileDecorations[0]->transform().local_scale().x, 2);
    EXPECT_FLOAT_EQ(tile(3).tileDecorations[0]->transform().local_scale().x, 2) << "pending districts at full size";
    EXPECT_TRUE(tile(2).mapUFOs.empty() || !tile(2).mapUFOs[0]) << "its UFOs are gone";
    EXPECT_FLOAT_EQ(tile(2).object().transform().local_scale().x, 1) << "scaled in";
}

TEST_F(Map, LastDistrictAndRescuedCountsBeforeIt) {
    struct Case {
        int highlight;
        bool last;
        int rescuedAtStart;
    };
    // Only districts before the highlighted one count: highlight 2 gives 3 + 5 = 8 and highlight 3
    // gives 3 + 5 + 7 = 15. A highlight past the end adds up all four to 24 and still counts as
    // the last level, though it has no tile.
    for (const Case c : {Case{-1, false, 0}, Case{0, false, 0}, Case{2, false, 8}, Case{3, true, 15}, Case{7, true, 24}}) {
        map->highlightNo = c.highlight;
        EXPECT_EQ(map->isLastLevel(), c.last) << c.highlight;
        EXPECT_EQ(map->RescuedAtStart(), c.rescuedAtStart) << c.highlight;
        EXPECT_EQ(map->HighlightedMapTile() != nullptr, c.highlight >= 0 && c.highlight < 4) << c.highlight;
    }
    map->mapTiles[1].reset();
    map->highlightNo = 3;
    // The sum ends at the hole instead of skipping it, which would give 3 + 7 = 10.
    EXPECT_EQ(map->RescuedAtStart(), 3) << "stops at a missing district";
    map->highlightNo = 1;
    EXPECT_EQ(map->HighlightedMapTile(), nullptr);
}

TEST_F(Map, UfosAreShotOneByOneAndDestroyedSoonAfterTheirExplosion) {
    // The third UFO makes this district differ from the others, which have two, so the spacing is
    // seen over more than one interval.
    add_ufo(tile(1));
    show(1);
    const std::vector<MapUFO*> u = ufos(tile(1));
    ASSERT_EQ(u.size(), 3u);
    std::vector<SceneObject*> booms;
    // The explosions are collected while the UFOs still exist. They move to the district and
    // outlive their UFO, whose pointer must not be followed after its destruction.
    for (MapUFO* x : u) booms.push_back(x->deathParticles.get());
    // The liberation starts when the 0.5 s scale-in ends; shots 0.6, 1.2 and 1.8 s after that.
    until(0.55f);
    for (MapUFO* x : u) EXPECT_TRUE(x->is_dead()) << "ordered at once, hovering stops";
    // Being ordered shot already stops the hovering, although the last explosion comes 1.8 seconds
    // later. The position held here must therefore stay exactly the same.
    const Vec3 held = u[2]->transform().local_position();
    until(1.05f);
    EXPECT_FALSE(booms[0]->active_self());
    until(1.15f);
    EXPECT_TRUE(booms[0]->active_self()) << "0.6 s";
    EXPECT_EQ(booms[0]->parent(), &tile(1).object()) << "left behind as the UFO goes";
    EXPECT_FALSE(booms[1]->active_self());
    EXPECT_EQ(u[2]->transform().local_position(), held) << "no hovering once shot";
    until(1.5f);
    // The first explosion comes at 0.5 + 0.6 = 1.1 seconds and the UFO goes 0.48 later, at 1.58.
    // The checks at 1.5 and 1.65 stand on either side of that.
    EXPECT_TRUE(tile(1).mapUFOs[0]) << "still there 0.4 s after its explosion";
    until(1.65f);
    EXPECT_FALSE(tile(1).mapUFOs[0]) << "destroyed 0.48 s after";
    EXPECT_FALSE(booms[1]->active_self());
    until(1.75f);
    EXPECT_TRUE(booms[1]->active_self()) << "1.2 s";
    EXPECT_FALSE(booms[2]->active_self());
    until(2.35f);
    EXPECT_TRUE(booms[2]->active_self()) << "1.8 s";
}

TEST_F(Map, PendingUfosHoverBetweenTheirLowAndHighPoints) {
    show(0);
    frames(1);
    MapUFO* u = ufos(tile(2))[0];
    // Starting values outside the range of the hover, so the first sample replaces both.
    float low = 10, high = -10;
    for (int f = 0; f < 90; ++f) {
        frames(1);
        const float y = u->transform().local_position().y;
        low = std::min(low, y);
        high = std::max(high, y);
    }
    EXPECT_NEAR(low, 2, 0.02f);
    EXPECT_NEAR(high, 2.2f, 0.02f);
}

TEST_F(Map, TheKingWalksThePathAtItsLengthOverMoveTimeThenRants) {
    // The path runs straight ahead of the king, so no turning time is added: a second of pause,
    // then 4 units in one second of walking, arriving at 2 seconds.
    path(tile(1), {{2, 0, 0}, {2, 0, 2}, {2, 0, 4}});
    show(1);
    frames(1);
    KingCounter* king = map->king();
    ASSERT_NE(king, nullptr);
    EXPECT_EQ(king->transform().position(), Vec3(2, 0, 0));
    EXPECT_FLOAT_EQ(map->path_length(), 4);
    until(0.9f);
    EXPECT_FALSE(king->is_moving()) << "a second's pause first";
    until(1.1f);
    EXPECT_TRUE(king->is_moving());
    until(1.5f);
    EXPECT_NEAR(king->transform().position().z, 2, 0.1f) << "4 units per second";
    until(2.1f);
    EXPECT_EQ(king->transform().position(), Vec3(2, 0, 4));
    EXPECT_TRUE(king->is_ranting());
    EXPECT_FALSE(king->is_dead());
}

TEST_F(Map, OnAKillDistrictTheKingTurnsBackTipsOverAndIsGone) {
    tile(1).killKing = true;
    path(tile(1), {{2, 0, 0}, {3, 0, 0}});  // to the right: a quarter turn there and back
    show(1);
    frames(1);
    // Held as a Ref because the king is destroyed during the test; the Ref then turns empty, where
    // a plain pointer would be left dangling.
    Ref<KingCounter> king = map->king();
    ASSERT_TRUE(king);
    until(1.2f);
    EXPECT_NEAR(king->transform().position().x, 2, 1e-3f) << "turning on the spot first";
    until(1.0f + 0.25f + 1 + 0.25f + 0.1f);  // pause, turn, walk at 1 unit per second, turn back
    ASSERT_TRUE(king);
    EXPECT_TRUE(king->is_dead());
    EXPECT_NEAR(king->transform().position().x, 3, 1e-3f);
    // The king arrives and has turned back by 2.5 seconds, then falls. By 3.15 he lies flat but
    // still exists, and the 0.48 seconds after the fall are over before the last check at 3.7.
    until(3.15f);
    ASSERT_TRUE(king);
    EXPECT_TRUE(king->death_finished());
    EXPECT_NEAR(king->transform().up().y, 0, 1e-3f) << "lying on its side, 90 degrees";
    until(3.7f);
    EXPECT_FALSE(king) << "destroyed 0.48 s after falling";
}

TEST_F(Map, WithOnePathPointTheKingRantsInPlace) {
    // A single point gives a path of length 0, with no direction to turn to and no distance to
    // walk. The king still has to appear there and go on to rant after the usual pause.
    path(tile(1), {{2, 0, 0.5f}});
    show(1);
    frames(1);
    ASSERT_NE(map->king(), nullptr);
    EXPECT_FLOAT_EQ(map->path_length(), 0);
    until(1.2f);
    EXPECT_TRUE(map->king()->is_ranting());
    EXPECT_EQ(map->king()->transform().position(), Vec3(2, 0, 0.5f));
}

TEST_F(Map, ADistrictWithoutPathPointsGetsNoKing) {
    show(1);
    frames(2);
    EXPECT_EQ(map->king(), nullptr);
    // The reveal does not depend on the king: without waypoints it runs all the same.
    EXPECT_TRUE(tile(1).liberating());
}

class OutsideZones : public Map, public ::testing::WithParamInterface<int> {};

TEST_P(OutsideZones, AHighlightOutsideTheDistrictsLeavesTheMapAlone) {
    // The path makes a king possible in the first district, so one would turn up if the highlight
    // were clamped to 0 instead of being ignored.
    path(tile(0), {{0, 0, 0}, {0, 0, 1}});
    show(GetParam());
    frames(2);
    EXPECT_EQ(map->king(), nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(tile(i).liberating());
    EXPECT_FLOAT_EQ(fill(tile(0)), -99) << "fill left as authored";
}

// One below the first index, the first index past the four districts, and one far beyond.
INSTANTIATE_TEST_SUITE_P(Map, OutsideZones, ::testing::Values(-1, 4, 9));

// Authored zeros and unset entries: each run ends in a bounded number of frames, nothing is NaN.
TEST_F(Map, ZeroTimesAndUnsetEntriesHoldStillInsteadOfHanging) {
    map->moveTime = 0;
    map->turnSpeed = 0;
    // The hole shifts the districts behind it, so the one built second, at x = 2, now sits in slot
    // 2. That is why slot 2 is shown and why its path starts at x = 2.
    map->mapTiles.insert(map->mapTiles.begin() + 1, Ref<MapTileControl>());  // a hole: now five slots
    MapTileControl& current = tile(2);
    current.tileDecorations.push_back(Ref<SceneObject>());
    current.mapUFOs.push_back(Ref<MapUFO>());
    path(current, {{2, 0, 0}, {2, 0, 1}});
    // The hole lies between the two real points, so both the length and the walk have to join its
    // neighbours.
    current.counterWaypoints.insert(current.counterWaypoints.begin() + 1, Ref<SceneObject>());
    for (MapUFO* u : ufos(tile(3))) u->wobbleTime = 0;
    show(2);
    frames(1);
    ASSERT_NE(map->king(), nullptr);
    EXPECT_FLOAT_EQ(map->path_length(), 1) << "the unset point is stepped over";
    // A second of pause, then 1 unit at speed 2 takes half a second, so the king arrives at about
    // 1.5 seconds and 1.6 leaves a margin. With no turn speed he must not wait for a turn either.
    seconds(1.0f + 0.6f);  // speed 2 without a move time
    EXPECT_EQ(map->king()->transform().position(), Vec3(2, 0, 1));
    EXPECT_FALSE(map->walking());
    EXPECT_TRUE(map->king()->is_ranting());
    // Brings the run to about 4.1 seconds, past the 3.5 that scale-in and reveal need together.
    seconds(2.5f);
    EXPECT_FLOAT_EQ(fill(current), 2);
    EXPECT_FLOAT_EQ(fill(tile(0)), 2);
    // A wobble time of 0 has no cycle to divide by, so the UFO rests at its authored height 2.
    for (MapUFO* u : ufos(tile(3))) EXPECT_FLOAT_EQ(u->transform().local_position().y, 2) << "held at its low point";
}

TEST_F(Map, DistrictShownBeforeItWasCreatedSaysSoAndGoesOn) {
    MapTileControl& t = tile(0);
    // Switched off before the root wakes, so the district has not noted its renderers and
    // decoration sizes when it is told to show itself liberated.
    t.object().set_active(false);
    root->set_active(true);
    t.SetTileAlreadyLiberated(true);
    EXPECT_TRUE(log.contains("mesh rends null"));
    EXPECT_TRUE(log.contains("tile decoration scale is null"));
    // The district is inactive, so each UFO's own flag is what has to be read; the state in the
    // hierarchy would be false in either case.
    for (MapUFO* u : ufos(t)) EXPECT_FALSE(u->object().active_self()) << "the UFOs still go";
}

TEST_F(Map, AUfoOrDistrictHiddenMidScaleInComesBackAtFullSize) {
    show(3);
    frames(5);
    MapUFO* u = ufos(tile(3))[0];
    // Makes sure the interruption really falls in the middle of the scale-in; at full size the
    // rest would prove nothing.
    ASSERT_LT(u->transform().local_scale().x, 1);
    tile(3).object().set_active(false);
    tile(3).object().set_active(true);
    // Longer than the 0.5 seconds of scaling in, yet well before the first UFO is destroyed at
    // about 1.58 seconds, so the pointer u still holds.
    seconds(0.6f);
    EXPECT_FLOAT_EQ(u->transform().local_scale().x, 1);
    EXPECT_FLOAT_EQ(tile(3).object().transform().local_scale().x, 1);
}

// The expected height doubles as the fraction of the current advance: the first piece grows from 0
// to 1 while it slides by one length.
struct RoadCase {
    float lengthTime;
    float seconds;
    float firstZ;       // the first piece's position after that long
    float firstHeight;  // its height scale
};

class Roads : public GameFixture, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(Roads, PiecesSlideBackOneLengthPerAdvanceTime) {
    const RoadCase c = GetParam();
    SceneObject& o = world().create("Road");
    Road& road = o.add_component<Road>();
    road.roadLength = 2;
    road.lengthTime = c.lengthTime;
    for (int i = 0; i < 3; ++i) {
        SceneObject& p = world().create("Piece", &o);
        // The three pieces are noted at z = 2, 0 and -2, one road length apart.
        p.transform().set_position({0, 0, 2.0f * static_cast<float>(1 - i)});
        road.roadPieces.push_back(&p);
    }
    // The unset entry goes into the second slot, so the front and back of the list that are read
    // below remain real pieces.
    road.roadPieces.insert(road.roadPieces.begin() + 1, Ref<SceneObject>());
    seconds(c.seconds);
    const engine::Transform& first = road.roadPieces[0]->transform();
    EXPECT_NEAR(first.position().z, c.firstZ, 0.05f);
    EXPECT_NEAR(first.local_scale().y, c.firstHeight, 0.05f);
    // The last piece shrinks as the first grows: 0.25 at the front goes with 0.75 at the back.
    // Without an advance time nothing moves and both keep height 1.
    EXPECT_NEAR(road.roadPieces.back()->transform().local_scale().y, c.lengthTime > 0 ? 1 - c.firstHeight : 1, 0.05f);
    EXPECT_FALSE(std::isnan(first.position().z));
}

// Four slots (one unset): the first piece starts one length ahead of where it was noted.
INSTANTIATE_TEST_SUITE_P(Map, Roads,
                         ::testing::Values(RoadCase{1, 0.5f, 3, 0.5f}, RoadCase{1, 1.25f, 3.5f, 0.25f},
                                           RoadCase{0, 1, 2, 1}));

}  // namespace
}  // namespace zelk::test
