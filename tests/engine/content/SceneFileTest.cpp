/*
 * Writes scene and template files, loads them and compares the outcome with the state dump, the
 * live objects or the reported problems. The first test follows one scene from file to dump; the
 * Templates tests cover copies, their overrides and where their references point. The BrokenScenes
 * suite gives the loader one fault at a time and expects one message that names file, object and
 * field. Tests that expect a clean load check the problem list first, so a failure shows the
 * loader's own words.
 */
#include <gmock/gmock.h>

#include "engine/content/Template.h"
#include "tests/engine/content/ContentFixture.h"
#include "tests/engine/content/Probes.h"

namespace engine::test {
namespace {

using ::testing::HasSubstr;

TEST_F(ContentTest, WrittenValuesAndDefaultsComeBackInTheDump) {
    // Root refers to "#kid" before Kid has been described, so references can only be settled once
    // the objects of the file exist.
    write("scenes/a.json", R"({"objects": [
      {"name": "Root", "id": "root", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
       "components": [{"type": "Probe", "count": 5, "speed": 0.25, "label": "你好", "flag": true, "mood": "Angry",
                       "size": [3, 4], "tint": "#FF000080", "turn": [0, 45, 0], "ease": "linear",
                       "other": "#kid", "peer": "#kid:Probe", "numbers": [1, 2, 3],
                       "route": [{"at": [1, 0, 0], "wait": 2, "target": "#root"}]}],
       "children": [{"name": "Kid", "id": "kid", "active": false,
                     "components": [{"type": "Probe", "enabled": false}]}]}
    ]})");
    ContentProblems problems;
    Scene s = manager().load_file(dir / "scenes/a.json", LoadMode::Single, &problems);
    ASSERT_TRUE(problems.empty()) << problems.all().front().text();
    // The file has no name for the scene, so it takes the file's own, without folder and
    // extension.
    EXPECT_EQ(s.name(), "a");

    auto d = dump();
    const auto* root = find(d, "Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ((*root)["layer"], 3);
    EXPECT_EQ((*root)["position"], nlohmann::json::parse("[1, 2, 3]"));
    EXPECT_EQ((*root)["scale"], nlohmann::json::parse("[2, 2, 2]"));
    // Compared with a tolerance, since an angle turned into a rotation and back need not return as
    // exactly 90.
    EXPECT_NEAR((*root)["rotation"][1].get<double>(), 90, 1e-3);
    auto p = fields(*root, "Probe");
    EXPECT_EQ(p["count"], 5);
    // 0.25 has an exact float form, so plain equality holds.
    EXPECT_EQ(p["speed"], 0.25);
    EXPECT_EQ(p["label"], "你好");
    EXPECT_EQ(p["mood"], "Angry");
    EXPECT_EQ(p["size"], nlohmann::json::parse("[3, 4]"));
    // The last two hex digits of "#FF000080" are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(p["tint"][3].get<double>(), 128.0 / 255, 1e-6);
    EXPECT_NEAR(p["turn"][1].get<double>(), 45, 1e-3);
    // The word "linear" is expanded on loading into a curve with two keys.
    EXPECT_EQ(p["ease"]["keys"].size(), 2u);
    // Files refer by id, but the dump writes the target's path, followed by the type for a
    // component.
    EXPECT_EQ(p["other"], "Root/Kid");
    EXPECT_EQ(p["peer"], "Root/Kid:Probe");
    EXPECT_EQ(p["route"][0]["target"], "Root");
    EXPECT_EQ(p["route"][0]["wait"], 2);
    EXPECT_EQ(p["numbers"], nlohmann::json::parse("[1, 2, 3]"));
    EXPECT_EQ(p["ticks"], 0) << "private state is dumped too";

    const auto* kid = find(d, "Root/Kid");
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ((*kid)["active"], false);
    EXPECT_EQ((*kid)["activeInHierarchy"], false);
    // Kid states no position, so it sits at its parent's origin. The dump gives [1, 2, 3] and not
    // zeros, so positions in it are world positions.
    EXPECT_EQ((*kid)["position"], nlohmann::json::parse("[1, 2, 3]"));
    EXPECT_EQ((*kid)["components"][0]["enabled"], false);
    // Kid's Probe states only "enabled", so its fields keep the initialisers of the class, such as
    // count 2.
    auto defaults = fields(*kid, "Probe");
    EXPECT_EQ(defaults["count"], 2);
    EXPECT_EQ(defaults["label"], "probe");
    EXPECT_EQ(defaults["mood"], "Calm");
    EXPECT_EQ(defaults["other"], nullptr);
    EXPECT_EQ(defaults["spawn"], nullptr);
    EXPECT_EQ(d["scenes"][0]["name"], "a");
}

class Templates : public ContentTest {
protected:
    // Writes the shared template before each test body. Its references use the id "head", which
    // has to lead to the Head of whichever copy holds the reference.
    Templates() {
        write("templates/citizen.json", R"({"name": "Citizen", "components": [{"type": "Probe", "label": "citizen",
            "count": 1, "other": "#head", "peer": "#head:Probe"}],
          "children": [{"name": "Body", "children": [{"name": "Head", "id": "head",
                        "components": [{"type": "Lamp"}, {"type": "Probe"}]}]}]})");
    }
};

TEST_F(Templates, InstancesChangeOnlyWhatTheyState) {
    // Bob states count 9 over the template's 1 and leaves the label alone. The key in "set" is a
    // path below the instance's root, and "children" adds to the template's children. The second
    // instance states nothing, to show that Bob's changes stay with Bob.
    write("scenes/street.json", R"({"objects": [
      {"template": "citizen", "name": "Bob", "position": [5, 0, 0],
       "components": [{"type": "Probe", "count": 9}],
       "set": {"Body/Head": {"active": false, "components": [{"type": "Lamp", "delay": 2}]}},
       "children": [{"name": "Hat"}]},
      {"template": "citizen"}
    ]})");
    ContentProblems problems;
    manager().load_file(dir / "scenes/street.json", LoadMode::Single, &problems);
    ASSERT_TRUE(problems.empty()) << problems.all().front().text();
    auto d = dump();
    const auto* bob = find(d, "Bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(fields(*bob, "Probe")["count"], 9);
    EXPECT_EQ(fields(*bob, "Probe")["label"], "citizen");
    EXPECT_EQ(fields(*bob, "Probe")["other"], "Bob/Body/Head") << "the template's own reference follows the copy";
    const auto* head = find(d, "Bob/Body/Head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ((*head)["active"], false);
    EXPECT_EQ((*head)["components"].size(), 2u) << "a stated component changes the one there, it adds none";
    EXPECT_EQ(fields(*head, "Lamp")["delay"], 2);
    EXPECT_NE(find(d, "Bob/Hat"), nullptr);
    // An instance without a name of its own takes the template's.
    const auto* plain = find(d, "Citizen");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(fields(*plain, "Probe")["count"], 1);
    EXPECT_EQ(fields(*find(d, "Citizen/Body/Head"), "Lamp")["delay"], 0);
}

TEST_F(Templates, SpawnedCopiesPointIntoThemselvesAndKeepOutsideReferences) {
    // Made before the template is loaded, so "@Outside" names an object that is already in the
    // world.
    SceneObject& outside = world.create("Outside");
    write("templates/linked.json", R"({"name": "Linked", "components": [{"type": "Probe", "other": "@Outside",
        "peer": "#kid:Probe", "route": [{"target": "#kid"}]}], "children": [{"name": "Kid", "id": "kid",
        "components": [{"type": "Probe"}]}]})");
    AssetRef<Template> t = Assets::load<Template>("linked");
    ASSERT_TRUE(t);
    SceneObject* a = instantiate(*t);
    SceneObject* b = instantiate(*t);
    ASSERT_TRUE(a && b);
    auto* pa = a->get_component<Probe>();
    auto* pb = b->get_component<Probe>();
    EXPECT_TRUE(pa->is_awake()) << "a copy made between frames wakes at once";
    // Each copy's reference must reach its own Kid. Two copies are made because with one alone, a
    // reference shared between copies would go unnoticed.
    EXPECT_EQ(pa->peer.get(), a->find_child("Kid")->get_component<Probe>());
    EXPECT_EQ(pb->peer.get(), b->find_child("Kid")->get_component<Probe>());
    // A reference inside a list of records is redirected like one held directly by the component.
    EXPECT_EQ(pa->route[0].target.get(), a->find_child("Kid"));
    EXPECT_EQ(pa->other.get(), &outside);
    EXPECT_EQ(pb->other.get(), &outside);
    EXPECT_EQ(t->root()->get_component<Probe>()->peer.get(), t->root()->find_child("Kid")->get_component<Probe>())
        << "the template itself is untouched";
}

TEST_F(Templates, ATemplateThatContainsItselfIsReported) {
    write("templates/loop.json", R"({"name": "Loop", "children": [{"template": "loop"}]})");
    AssetRef<Template> t = Assets::load<Template>("loop");
    // The load still yields a template; the loop is recorded in its problems rather than failing
    // the asset.
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->problems().contains("contains itself"));
}

struct Broken {
    const char* name;
    const char* objects;  // the scene's object list, or a whole file when it starts with '!'
    const char* message;  // the whole problem text after the file name
};

class BrokenScenes : public ContentTest, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenScenes, ReportFileObjectFieldAndWhat) {
    const Broken& c = GetParam();
    // The marker '!' is skipped and the rest used as the whole file, which lets BadJson control
    // its line breaks. Other entries are wrapped in {"objects": [...]}.
    std::string text = c.objects[0] == '!' ? std::string(c.objects + 1) : "{\"objects\": [" + std::string(c.objects) + "]}";
    write("scenes/broken.json", text);
    ContentProblems problems;
    manager().load_file(dir / "scenes/broken.json", LoadMode::Single, &problems);
    // Exactly one problem: a single fault must not set off further messages.
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "none" : problems.all().back().text());
    std::string expected = file("scenes/broken.json") + ": " + c.message;
    std::string root = dir.path().string();
    std::string message = c.message;
    // The temporary folder is known only at run time, so "<root>", 6 characters long, stands for
    // it in the table and is replaced here.
    if (auto at = message.find("<root>"); at != std::string::npos) {
        message.replace(at, 6, root);
        expected = file("scenes/broken.json") + ": " + message;
    }
    // Only the start is compared, since BadJson gives just the beginning of its message.
    EXPECT_EQ(problems.all()[0].text().substr(0, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenScenes,
    ::testing::Values(
        Broken{"BadJson", "!{\"objects\": [\n  {\"name\": \"A\",, }\n]}", "line 2, column 16: syntax error"},
        Broken{"UnknownComponent", R"({"name": "A", "components": [{"type": "Nope"}]})", "A: Nope: unknown component type"},
        Broken{"UnknownField", R"({"name": "A", "components": [{"type": "Probe", "cuont": 1}]})",
               "A: Probe.cuont: unknown field of Probe"},
        Broken{"WrongKind", R"({"name": "A", "components": [{"type": "Probe", "count": "five"}]})",
               "A: Probe.count: expected a whole number, found a text"},
        Broken{"NestedWrongKind", R"({"name": "A", "components": [{"type": "Probe", "route": [{"wait": "x"}]}]})",
               "A: Probe.route[0].wait: expected a number, found a text"},
        Broken{"BadEnum", R"({"name": "A", "components": [{"type": "Probe", "mood": "Happy"}]})",
               "A: Probe.mood: \"Happy\" is not a Mood (Calm, Angry)"},
        Broken{"DanglingReference", R"({"name": "A", "components": [{"type": "Probe", "other": "#nobody"}]})",
               "A: Probe.other: no object with id \"nobody\" in this file"},
        Broken{"WrongComponentOnTarget",
               R"({"name": "A", "id": "a", "components": [{"type": "Lamp"}, {"type": "Probe", "peer": "#a:Lamp"}]})",
               "A: Probe.peer: Lamp is not a Probe"},
        Broken{"MissingAsset", R"({"name": "A", "components": [{"type": "Probe", "spawn": "ghost"}]})",
               "A: Probe.spawn: <root>/templates/ghost: no such Template"},
        Broken{"RuntimeState", R"({"name": "A", "components": [{"type": "Probe", "ticks": 1}]})",
               "A: Probe.ticks: is runtime state of Probe, not set in files"},
        Broken{"UnknownKey", R"({"name": "A", "colour": 1})", "A: colour: unknown key"},
        Broken{"LayerOutOfRange", R"({"name": "A", "layer": 40})", "A: layer: layer 40 is outside 0..31"},
        Broken{"DuplicateId", R"({"name": "A", "id": "x"}, {"name": "B", "id": "x"})",
               "B: id: id \"x\" is used twice in this file"}),
    [](const auto& c) { return c.param.name; });

}  // namespace
}  // namespace engine::test
