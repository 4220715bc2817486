/*
 * Steps a World frame by frame and compares the exact sequence of hooks that Recorder components
 * write down. In the Lifecycle tests the fixture owns the journal and the world: a test builds
 * objects, steps the world, and calls take() so that the next expectation sees just what was added
 * since. ElementsAre fails on an extra or missing hook as well as on a swapped one, so the lists
 * also prove what did not run. The later groups build their own worlds to check lookup by path,
 * refused parenting, staged objects, dormant worlds and extensions.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "tests/engine/core/Recorder.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Lifecycle : public ::testing::Test {
protected:
    // A sixteenth is exact in binary, so frame times add up without rounding: four frames make
    // exactly 0.25, which the delayed destruction test counts on.
    Lifecycle() { world.set_fixed_frame_time(1.0 / 16); }
    // Hands over the entries and leaves an empty journal in the same object, so the pointers held
    // by the recorders stay valid.
    Journal take() { return std::exchange(journal, {}); }

    // Must be declared before the world. Members are destroyed in reverse order, and the world's
    // shutdown still runs disable and destroy hooks that write here.
    Journal journal;
    World world;
};

TEST_F(Lifecycle, LoadedTreeWakesInHierarchyOrderAndStartsNextFrame) {
    {
        // Holds back awake and enable until the closing brace, so the whole tree exists before the
        // first hook runs.
        auto batch = world.batch();
        SceneObject& root = world.create("root");
        root.add_component<Recorder>(journal, "r1");
        root.add_component<Recorder>(journal, "r2");
        SceneObject& child = world.create("child", &root);
        child.add_component<Recorder>(journal, "c");
        SceneObject& second = world.create("second");
        second.add_component<Recorder>(journal, "s");
        EXPECT_THAT(journal, IsEmpty()) << "nothing wakes while the batch is open";
    }
    // Awake and enable come as a pair for one component before the next component gets its turn;
    // it is not a pass of awakes followed by a pass of enables.
    EXPECT_THAT(take(), ElementsAre("r1:awake", "r1:enable", "r2:awake", "r2:enable", "c:awake", "c:enable",
                                    "s:awake", "s:enable"));
    world.step();
    // Within a frame the phases do run as passes: the starts, then the updates, then the late
    // updates, with the same component order in each.
    EXPECT_THAT(take(), ElementsAre("r1:start", "r2:start", "c:start", "s:start", "r1:update", "r2:update",
                                    "c:update", "s:update", "r1:late", "r2:late", "c:late", "s:late"));
}

TEST_F(Lifecycle, ObjectCreatedDuringAFrameWakesAtOnceAndStartsNextFrame) {
    SceneObject& spawner = world.create("spawner");
    // Passing false silences the update and late entries, but on_update still runs.
    auto& rec = spawner.add_component<Recorder>(journal, "spawner", false);
    rec.on_update = [&] {
        // The counter already reads 1 inside the first step, so the object is made once and not
        // again in the second frame.
        if (world.frame_count() != 1) return;
        SceneObject& made = world.create("made");
        made.add_component<Recorder>(journal, "made");
        journal.push_back("after-create");
    };
    take();
    world.step();
    // The awake and enable entries stand before "after-create" because they run inside
    // add_component. The new object gets no start or update in the frame that made it.
    EXPECT_THAT(take(), ElementsAre("spawner:start", "made:awake", "made:enable", "after-create"));
    world.step();
    EXPECT_THAT(take(), ElementsAre("made:start", "made:update", "made:late"));
}

// Behaviours without an update of their own drop out of the frame loop after their first frame;
// the ones that have one, before and after them in the order, keep theirs every frame.
class OnlyLate : public Behaviour {
public:
    explicit OnlyLate(Journal& j) : journal_(&j) {}

protected:
    void late_update() override { journal_->push_back("late-only"); }

private:
    Journal* journal_;
};
// Overrides no hook at all, and sits first on its object so that its removal could disturb the
// order of those behind it.
class Silent : public Behaviour {};

TEST_F(Lifecycle, BehavioursWithoutAnUpdateDropOutAndTheOthersKeepTheirOrder) {
    SceneObject& o = world.create("o");
    o.add_component<Silent>();
    o.add_component<Recorder>(journal, "a");
    o.add_component<OnlyLate>(journal);
    world.create("p").add_component<Recorder>(journal, "b");
    // The first frame still holds the start entries and is thrown away; the loop below looks at
    // the steady state.
    world.step();
    take();
    for (int frame = 0; frame < 3; ++frame) {
        world.step();
        EXPECT_THAT(take(), ElementsAre("a:update", "b:update", "a:late", "late-only", "b:late")) << frame;
    }
    world.create("q").add_component<Recorder>(journal, "c");  // a new one joins in its place
    // This frame logs "c:start" too, so it is dropped as well before the final comparison.
    world.step();
    take();
    world.step();
    EXPECT_THAT(take(), ElementsAre("a:update", "b:update", "c:update", "a:late", "late-only", "b:late", "c:late"));
}

// The component is added enabled, so its awake and enable have already run when take() drops them.
// Disabling it before the first frame holds back start, and the later off and on again shows that
// start does not run a second time.
TEST_F(Lifecycle, DisabledBehaviourAwakesButStartsOnlyOnceEnabled) {
    SceneObject& o = world.create("o");
    auto& rec = o.add_component<Recorder>(journal, "b", false);
    take();
    rec.set_enabled(false);
    world.step();
    EXPECT_THAT(take(), ElementsAre("b:disable"));
    rec.set_enabled(true);
    world.step();
    rec.set_enabled(false);
    rec.set_enabled(true);
    world.step();
    EXPECT_THAT(take(), ElementsAre("b:enable", "b:start", "b:disable", "b:enable"));
}

TEST_F(Lifecycle, ParentActivationReachesOnlyActiveChildren) {
    SceneObject& parent = world.create("parent");
    SceneObject& child = world.create("child", &parent);
    SceneObject& hidden = world.create("hidden", &parent);
    hidden.set_active(false);
    parent.set_active(false);
    // The parent is inactive by now, so adding a component wakes nothing, although the child's own
    // flag is still on.
    child.add_component<Recorder>(journal, "child", false);
    hidden.add_component<Recorder>(journal, "hidden", false);
    EXPECT_THAT(take(), IsEmpty()) << "awake waits for the first activation";

    parent.set_active(true);
    // The hidden object stays asleep because its own flag is off, whatever its parent does.
    EXPECT_THAT(take(), ElementsAre("child:awake", "child:enable"));
    EXPECT_FALSE(hidden.active_in_hierarchy());
    parent.set_active(false);
    EXPECT_THAT(take(), ElementsAre("child:disable"));
    EXPECT_TRUE(child.active_self());
    EXPECT_FALSE(child.active_in_hierarchy());

    // The second activation gives the child an enable without another awake, while the hidden
    // object wakes for the first time once its own flag goes on.
    parent.set_active(true);
    hidden.set_active(true);
    EXPECT_THAT(take(), ElementsAre("child:enable", "hidden:awake", "hidden:enable"));
}

TEST_F(Lifecycle, ReparentingUnderInactiveParentDisables) {
    SceneObject& off = world.create("off");
    off.set_active(false);
    SceneObject& o = world.create("o");
    o.add_component<Recorder>(journal, "o", false);
    take();
    o.set_parent(&off);
    EXPECT_THAT(take(), ElementsAre("o:disable"));
    // A null parent makes the object a root again, so the inactive parent no longer counts and the
    // component is enabled without a new awake.
    o.set_parent(nullptr);
    EXPECT_THAT(take(), ElementsAre("o:enable"));
}

TEST_F(Lifecycle, DestructionTakesEffectAtTheEndOfTheFrame) {
    SceneObject& doomed = world.create("doomed");
    doomed.add_component<Recorder>(journal, "doomed");
    SceneObject& child = world.create("child", &doomed);
    child.add_component<Recorder>(journal, "child", false);
    SceneObject& killer = world.create("killer");
    auto& k = killer.add_component<Recorder>(journal, "killer", false);
    // A Ref tests false once its target is destroyed, so it can be checked afterwards where a
    // plain reference would dangle.
    Ref<SceneObject> ref_doomed = doomed;
    Ref<Recorder> ref_child = child.get_component<Recorder>();
    world.step();
    take();

    k.on_update = [&] {
        // The guard also matters in frame 3: the killer still updates then, and ref_doomed is
        // empty and must not be dereferenced.
        if (world.frame_count() == 2) {
            destroy(*ref_doomed);
            journal.push_back(ref_doomed ? "still-there" : "gone");
        }
    };
    world.step();
    // The doomed object still gets its late update. Then the disable hooks run through the whole
    // subtree, parent first, before the first destroy hook.
    EXPECT_THAT(take(), ElementsAre("doomed:update", "still-there", "doomed:late", "doomed:disable",
                                    "child:disable", "doomed:destroy", "child:destroy"));
    EXPECT_FALSE(ref_doomed);
    EXPECT_FALSE(ref_child);
    EXPECT_EQ(world.object_count(), 1u);
    world.step();
    EXPECT_THAT(take(), IsEmpty());
}

// Freeing objects under the update loop would leave it holding freed behaviours (itself among them).
TEST_F(Lifecycle, ImmediateDestructionDuringAFrameIsDeferredToItsEndWithAnError) {
    SceneObject& self = world.create("self");
    auto& k = self.add_component<Recorder>(journal, "self", false);
    SceneObject& later = world.create("later");
    later.add_component<Recorder>(journal, "later");
    Ref<SceneObject> ref_self = self, ref_later = later;
    world.step();
    take();

    LogCapture log;
    k.on_update = [&] {
        // The object that has yet to update is destroyed first and the running one second. The
        // hooks below follow that order of requests, not the order of creation.
        world.destroy_immediately(*ref_later);
        world.destroy_immediately(*ref_self);
        journal.push_back(ref_self && ref_later ? "both-there" : "freed");
    };
    world.step();
    EXPECT_THAT(take(), ElementsAre("both-there", "later:update", "later:late", "later:disable", "later:destroy",
                                    "self:disable", "self:destroy"));
    EXPECT_FALSE(ref_self);
    EXPECT_FALSE(ref_later);
    // One error for each of the two calls made inside the frame; the call between frames further
    // down must leave this count unchanged.
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.contains(LogLevel::Error, "destroy_immediately(self) during a frame"));

    Ref<SceneObject> between = world.create("between");
    world.destroy_immediately(*between);
    EXPECT_FALSE(between) << "between frames it is at once";
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
}

TEST_F(Lifecycle, DelayedDestructionWaitsScaledTime) {
    Ref<SceneObject> o = world.create("o");
    // Four scaled frames of 1/16 are needed. Three give 0.1875, the frame at scale 0 adds nothing,
    // and the next reaches exactly 0.25, which is enough to destroy the object in that frame.
    destroy(*o, 0.25f);
    for (int frame = 1; frame <= 3; ++frame) {
        world.step();
        EXPECT_TRUE(o) << "frame " << frame;
    }
    world.set_time_scale(0);
    world.step();
    EXPECT_TRUE(o) << "time scale 0 holds a delayed destruction";
    world.set_time_scale(1);
    world.step();
    EXPECT_FALSE(o);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObject) {
    SceneObject& o = world.create("o");
    auto& a = o.add_component<Recorder>(journal, "a", false);
    o.add_component<Recorder>(journal, "b", false);
    Ref<Recorder> ra = a;
    take();
    destroy(a);
    world.step();
    EXPECT_THAT(take(), ElementsAre("a:start", "b:start", "a:disable", "a:destroy"))
        << "a component asked to go is still there, and starts, until the end of the frame";
    EXPECT_FALSE(ra);
    // Just "b" is left in the list, so the object's transform is not counted among its components.
    EXPECT_EQ(o.components().size(), 1u);
}

TEST_F(Lifecycle, WorldShutdownRunsDestroyHooks) {
    Journal j;
    {
        // The inner scope ends the world while the journal is still alive to be read. No frame was
        // stepped, so there is no start between enable and disable.
        World w;
        w.create("o").add_component<Recorder>(j, "o", false);
    }
    EXPECT_THAT(j, ElementsAre("o:awake", "o:enable", "o:disable", "o:destroy"));
}

TEST(Finding, ComponentsByTypeAndPath) {
    Journal j;
    World world;
    SceneObject& root = world.create("root");
    SceneObject& a = world.create("a", &root);
    SceneObject& b = world.create("b", &a);
    b.add_component<Recorder>(j, "b");
    SceneObject& off = world.create("off", &root);
    off.add_component<Recorder>(j, "off");
    off.set_active(false);

    EXPECT_EQ(world.find("root/a/b"), &b);
    EXPECT_EQ(world.find("root/missing"), nullptr);
    EXPECT_EQ(b.path(), "root/a/b");
    // Inactive objects are skipped unless true is passed, so "off" is counted in the second call
    // alone.
    EXPECT_EQ(root.get_components_in_children<Recorder>().size(), 1u);
    EXPECT_EQ(root.get_components_in_children<Recorder>(true).size(), 2u);
    EXPECT_EQ(world.find_first<Recorder>(), b.get_component<Recorder>());
    // The upward search begins at the object itself, not at its parent.
    EXPECT_EQ(b.get_component_in_parent<Recorder>(), b.get_component<Recorder>());
    EXPECT_EQ(b.get_component<Recorder>()->to_string(), "b (Recorder)");
}

TEST(Finding, RefusesCyclicParenting) {
    World world;
    LogCapture log;
    SceneObject& a = world.create("a");
    SceneObject& b = world.create("b", &a);
    // Both a parent under its own child and an object under itself are refused: the call returns
    // false, logs one warning and leaves the hierarchy as it was.
    EXPECT_FALSE(a.set_parent(&b));
    EXPECT_FALSE(a.set_parent(&a));
    EXPECT_EQ(b.parent(), &a);
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST(Paths, RepeatedNamesGetAnIndexThatFindUnderstands) {
    World world;
    SceneObject& root = world.create("root");
    world.create("a", &root);
    SceneObject& second = world.create("a", &root);
    SceneObject& leaf = world.create("leaf", &second);
    SceneObject& root2 = world.create("root");
    // The index counts siblings of the same name from 0, and the first one is written without it:
    // "a", then "a[1]". Roots are counted among themselves in the same way.
    EXPECT_EQ(second.path(), "root/a[1]");
    EXPECT_EQ(leaf.path(), "root/a[1]/leaf");
    EXPECT_EQ(root2.path(), "root[1]");
    EXPECT_EQ(world.find("root/a[1]/leaf"), &leaf);
    EXPECT_EQ(world.find("root[1]"), &root2);
    EXPECT_EQ(world.find("root/a[2]"), nullptr);
    EXPECT_EQ(detail::split_path_step("odd[x]").first, "odd[x]") << "not an index: a literal name";
}

TEST(Staging, StagedObjectsAreInvisibleUntilActivated) {
    Journal j;
    World world;
    // The last argument comes back from scene() after activation.
    SceneObject& staged = world.create_staged("staged", nullptr, 7);
    staged.add_component<Recorder>(j, "s", false);
    world.create_staged("child", &staged, 7).add_component<Recorder>(j, "c", false);
    EXPECT_EQ(world.find("staged"), nullptr);
    world.step(0.1);
    EXPECT_TRUE(j.empty());
    // Naming the staged root is enough; its child wakes with it, parent first.
    world.activate_staged({&staged});
    EXPECT_THAT(j, ElementsAre("s:awake", "s:enable", "c:awake", "c:enable"));
    EXPECT_EQ(world.find("staged/child")->scene(), 7);
}

TEST(Staging, DormantWorldNeverWakes) {
    Journal j;
    World prototypes(false);
    // Switching an object off and on would normally wake its components, and a dormant world holds
    // back even that.
    prototypes.set_dormant(true);
    SceneObject& o = prototypes.create("proto");
    o.add_component<Recorder>(j, "p", false);
    o.set_active(false);
    o.set_active(true);
    EXPECT_TRUE(j.empty());
    EXPECT_EQ(World::current(), nullptr) << "a store of prototypes does not become the current world";
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

struct Inner {
    explicit Inner(World&) {}
    int value = 7;
};
struct Outer {
    // Runs while the world is still in the middle of making Outer, so extension() has to cope with
    // being entered again for another type.
    explicit Outer(World& w) : inner(&w.extension<Inner>()) {}
    Inner* inner;
};

TEST(Extensions, AConstructorMayMakeAnotherExtension) {
    World world;
    Outer& outer = world.extension<Outer>();
    // Asking again returns the same object at the same address, so the pointer Outer took in its
    // constructor stays good.
    EXPECT_EQ(outer.inner, &world.extension<Inner>());
    EXPECT_EQ(world.find_extension<Outer>(), &outer);
    EXPECT_EQ(outer.inner->value, 7);
}

}  // namespace
}  // namespace engine::test
