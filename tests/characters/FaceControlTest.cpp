// Faces: the expression table, blinking, the talking mouth, mouth-only faces and material swaps
// that keep the scanner's values.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "characters/FaceControl.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ScannerMaterial.h"
#include "tests/game/GameFixture.h"

namespace zelk::test {
namespace {

using namespace engine;
using Expr = FaceControl::FacialExpressions;

// The name is set while the material is still mutable, because the returned reference is const.
// Tests tell materials apart by this name alone.
AssetRef<Material> material(const std::string& name) {
    auto m = std::make_shared<Material>();
    m->set_name(name);
    return AssetRef<Material>(std::shared_ptr<const Material>(m));
}

// Holds one face at a time: renderer points at the head made last, and slot() reads from it. A
// full face has eyes in slot 0, the mouth in slot 1 and the nose in slot 2, while a mouth-only
// face has a single slot.
class Faces : public GameFixture {
protected:
    // The materials are assigned before the one frame runs, so the component already has them when
    // that frame updates it. Anything a test changes on the returned face therefore comes after
    // its first frame.
    FaceControl& make_face(bool mouthOnly) {
        SceneObject& head = world().create(mouthOnly ? "Jaw" : "Head");
        renderer = &head.add_component<MeshRenderer>();
        renderer->sharedMaterials = mouthOnly ? std::vector<AssetRef<Material>>{material("jaw")}
                                              : std::vector{material("eyes"), material("mouth"), material("nose")};
        FaceControl& f = head.add_component<FaceControl>();
        f.mouthOnly = mouthOnly;
        f.MatEyeClosed = material("EyeClosed");
        f.MatEyeOpen = material("EyeOpen");
        f.MatEyeShocked = material("EyeShocked");
        f.MatEyeSmugCat = material("EyeSmugCat");
        f.MatEyeWorried = material("EyeWorried");
        f.MatEyeZapped = material("EyeZapped");
        f.MatMouthFrown = material("MouthFrown");
        f.MatMouthGrin = material("MouthGrin");
        f.MatMouthOpenHappy = material("MouthOpenHappy");
        f.MatMouthOpenSad = material("MouthOpenSad");
        f.MatMouthSmile = material("MouthSmile");
        f.MatMouthSmugCat = material("MouthSmugCat");
        frames(1);
        return f;
    }
    // Reads the shared materials, whose names match the assets; the ones returned by material()
    // have " (instance)" added to theirs.
    std::string slot(size_t i) const { return renderer->sharedMaterials[i].name(); }

    MeshRenderer* renderer = nullptr;
};

// One row of expectations: what a face shows at rest and the two mouths it alternates between
// while talking.
struct Look {
    Expr expression;
    const char* eyes;
    const char* mouth;        // at rest and after talking
    const char* talkClosed;   // the mouth's first change when talking starts
    const char* talkOpen;     // its second change
};
// Shocked is the one row whose first talking mouth differs from its resting one, so it shows that
// talking does not simply begin from the mouth at rest. Zapped names the same mouth three times,
// so no change is visible there.
const Look kLooks[] = {
    {Expr::Frowning, "EyeOpen", "MouthFrown", "MouthFrown", "MouthOpenSad"},
    {Expr::Grinning, "EyeOpen", "MouthGrin", "MouthGrin", "MouthOpenHappy"},
    {Expr::Shocked, "EyeShocked", "MouthOpenSad", "MouthFrown", "MouthOpenSad"},
    {Expr::Smiling, "EyeOpen", "MouthSmile", "MouthSmile", "MouthOpenHappy"},
    {Expr::Smug, "EyeSmugCat", "MouthSmugCat", "MouthSmugCat", "MouthOpenHappy"},
    {Expr::Worried, "EyeWorried", "MouthFrown", "MouthFrown", "MouthOpenSad"},
    {Expr::Zapped, "EyeZapped", "MouthOpenSad", "MouthOpenSad", "MouthOpenSad"},
};

TEST_F(Faces, EachExpressionShowsItsEyesAndMouthAndTalksWithItsOwnMouths) {
    FaceControl& face = make_face(false);
    face.blinkRange = {100, 100};  // no blink in the way
    // With both ends equal the interval is exactly half a second. The check 0.6 s after the first
    // change then falls between the second change at 0.5 s and the third at 1.0 s.
    face.talkingRange = {0.5f, 0.5f};
    // A face starts out smiling before any expression is asked for.
    EXPECT_EQ(face.current_expression(), Expr::Smiling);
    for (const Look& l : kLooks) {
        // The null pointer only carries the enum type to the lookup; the name is used to label
        // failures.
        const std::string name = *zelk_enum_info(static_cast<Expr*>(nullptr)).name_of(static_cast<int>(l.expression));
        face.ChangeExpression(l.expression);
        EXPECT_EQ(slot(0), l.eyes) << name;
        EXPECT_EQ(slot(1), l.mouth) << name;
        EXPECT_EQ(slot(2), "nose") << name;

        face.StartStopTalking(true);
        frames(1);
        EXPECT_EQ(slot(1), l.talkClosed) << name;
        seconds(0.6f);
        EXPECT_EQ(slot(1), l.talkOpen) << name;
        // Stopping must put the resting mouth back at once, as no frame passes before the next
        // check. The full second after it spans two talking intervals, so a routine still running
        // would show.
        face.StartStopTalking(false);
        EXPECT_EQ(slot(1), l.mouth) << name;
        seconds(1);
        EXPECT_EQ(slot(1), l.mouth) << name << ": the mouth stays still once stopped";
    }
}

TEST_F(Faces, TalkingAlternatesTheMouthAtRandomIntervals) {
    FaceControl& face = make_face(false);
    face.ChangeExpression(Expr::Smug);
    face.StartStopTalking(true);
    std::string last;
    int changes = 0;
    // Five seconds at 60 frames a second, sampled after each frame so that no change is missed.
    for (int i = 0; i < 5 * 60; ++i) {
        frames(1);
        // last starts empty, so the mouth seen after the first frame counts as change 0. Even
        // changes are then the closed mouth and odd ones the open mouth.
        if (slot(1) == last) continue;
        EXPECT_EQ(slot(1), changes % 2 == 0 ? "MouthSmugCat" : "MouthOpenHappy") << "change " << changes;
        last = slot(1);
        ++changes;
    }
    // With the longest gap, 5 / 0.9 gives five further changes after the first; with the shortest,
    // 5 / 0.3 gives sixteen, so 17 in all is the most. The lower bound leaves one change to spare.
    EXPECT_GE(changes, 5) << "every 0.3 to 0.9 s over 5 s";
    EXPECT_LE(changes, 17);
}

TEST_F(Faces, BlinksWithinTheRangeAndReopensToTheExpressionsEyes) {
    FaceControl& face = make_face(false);
    face.ChangeExpression(Expr::Worried);
    const float due = face.next_blink();
    // The 0.02 s of slack covers the frame that make_face has already run, which lasts about 0.017
    // s.
    EXPECT_GE(due, Time::time() + 3 - 0.02f);
    EXPECT_LE(due, Time::time() + 4);
    // The eyes are checked before each step, so the loop ends right after the frame in which time
    // reaches the due moment. The closed eyes must show in that very frame.
    while (Time::time() < due) {
        EXPECT_EQ(slot(0), "EyeWorried");
        frames(1);
    }
    EXPECT_EQ(slot(0), "EyeClosed");
    EXPECT_TRUE(face.is_blinking());
    seconds(0.1f);
    EXPECT_EQ(slot(0), "EyeWorried");
    EXPECT_FALSE(face.is_blinking());
}

TEST_F(Faces, ZappedEyesNeverBlink) {
    FaceControl& face = make_face(false);
    face.ChangeExpression(Expr::Zapped);
    // Ten seconds is more than twice the longest wait of 4 s between blinks, so a blink would have
    // to fall inside the run. ASSERT stops at the first wrong frame instead of reporting hundreds.
    for (int i = 0; i < 10 * 60; ++i) {
        frames(1);
        ASSERT_EQ(slot(0), "EyeZapped") << "frame " << i;
    }
}

TEST_F(Faces, AMouthOnlyFaceUsesItsOneSlotForTheMouthAndNeverBlinks) {
    FaceControl& face = make_face(true);
    face.ChangeExpression(Expr::Grinning);
    EXPECT_EQ(slot(0), "MouthGrin");
    // The single slot belongs to the mouth, so requests for eyes or nose have to be dropped rather
    // than land in slot 0. The ten seconds that follow do the same for blinking.
    face.ChangeMaterial(FaceControl::FaceMaterial::Eyes, face.MatEyeClosed);
    face.ChangeMaterial(FaceControl::FaceMaterial::Nose, face.MatEyeClosed);
    seconds(10);
    EXPECT_EQ(slot(0), "MouthGrin");
    EXPECT_EQ(renderer->material_count(), 1u);
    face.StartStopTalking(true);
    frames(1);
    seconds(0.9f);
    EXPECT_EQ(slot(0), "MouthOpenHappy");
}

TEST_F(Faces, ASwappedMaterialKeepsTheScannerValuesOfTheOneItReplaced) {
    FaceControl& face = make_face(false);
    face.blinkRange = {100, 100};
    // This is the renderer's own instance, not the shared asset, so the values set here belong to
    // this face alone. The reference must not be used after the swap below, which replaces the
    // instance.
    Material& before = *renderer->material(1);
    before.set_float(engine::scanner_material::kShowInSquare, 1);
    before.set_float(engine::scanner_material::kScannerOn, 1);
    // Four different numbers, so a component that is lost or out of place shows up.
    before.set_vector(engine::scanner_material::kScannerRect, {0.2f, 0.3f, 0.6f, 0.7f});

    face.ChangeExpression(Expr::Shocked);
    ASSERT_EQ(slot(1), "MouthOpenSad");
    const Material& after = *renderer->material(1);  // may be made in the old one's place
    EXPECT_EQ(after.name(), face.MatMouthOpenSad->name() + " (instance)");
    EXPECT_EQ(after.get_float(engine::scanner_material::kShowInSquare), 1);
    EXPECT_EQ(after.get_float(engine::scanner_material::kScannerOn), 1);
    EXPECT_EQ(after.get_vector(engine::scanner_material::kScannerRect), (Vec4{0.2f, 0.3f, 0.6f, 0.7f}));
    EXPECT_FALSE(face.MatMouthOpenSad->has_property(engine::scanner_material::kScannerOn)) << "the shared asset stays as authored";
    EXPECT_FALSE(renderer->material(0)->has_property(engine::scanner_material::kScannerOn)) << "other slots keep their own values";
}

TEST_F(Faces, AFaceFollowsTheScannerOnEverySlotAlsoAfterASwap) {
    // The scanner is driven through GameControl, so this test needs a game, which the other face
    // tests do without.
    make_game();
    FaceControl& face = make_face(false);
    // Swaps slots 0 and 1 before the scanner comes on, while slot 2 keeps its first material. The
    // loop thus covers both swapped and untouched slots.
    face.ChangeExpression(Expr::Worried);
    GameControl::SetScannerBounds({0.1f, 0.2f, 0.5f, 0.6f});
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(renderer->material(i)->get_int(ScanMaterial::kScannerOn), 1) << i;
        EXPECT_EQ(renderer->material(i)->get_int(ScanMaterial::kShowInSquare), 0) << "an outside face, slot " << i;
        EXPECT_EQ(renderer->material(i)->get_vector(ScanMaterial::kScannerBounds), (Vec4{0.1f, 0.2f, 0.5f, 0.6f})) << i;
    }
    GameControl::DeactivateScanner();
    EXPECT_EQ(renderer->material(1)->get_int(ScanMaterial::kScannerOn), 0);
}

TEST_F(Faces, AnUnauthoredMaterialLeavesTheSlotAsItIs) {
    FaceControl& face = make_face(false);
    // Only the eyes are left unset, so the mouth must still change. Slot 0 reading "eyes" also
    // shows that the first frame did not replace the material the head was made with.
    face.MatEyeWorried = {};
    face.ChangeExpression(Expr::Worried);
    EXPECT_EQ(slot(0), "eyes");
    EXPECT_EQ(slot(1), "MouthFrown");
}

}  // namespace
}  // namespace zelk::test
