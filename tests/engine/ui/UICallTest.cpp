// Buttons calling components by name, as content binds them: the call reaches the action with its
// argument, and every way a binding can be wrong is reported with file, object and field.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "tests/engine/content/ContentFixture.h"

namespace engine::test {
namespace {

// Has one action for each kind of argument: none, int, float, bool and text. Each leaves a trace
// in a field, so a test can tell which were called and with what.
class Panel : public Behaviour {
public:
    ZELK_COMPONENT(Panel)
    void Open() { ++opened; }
    void Rate(int stars) { rating = stars; }
    void Scale(float s) { scale = s; }
    void Mute(bool m) { muted = m; }
    void Title(const std::string& t) { title = t; }
    int opened = 0, rating = 0;
    float scale = 0;
    bool muted = false;
    std::string title;
};
// These strings are what a binding gives as "method". Renaming one breaks the content that uses
// it, while the C++ method can be renamed freely.
void Panel::reflect(Fields<Panel>& f) {
    f.action("Open", &Panel::Open)
        .action("Rate", &Panel::Rate)
        .action("Scale", &Panel::Scale)
        .action("Mute", &Panel::Mute)
        .action("Title", &Panel::Title);
}
ZELK_REGISTER(Panel)

// A derived type answers its base's actions.
class BigPanel : public Panel {
public:
    ZELK_COMPONENT(BigPanel)
};
// Takes over the actions of Panel and adds none. The first test below calls them all on a
// BigPanel.
void BigPanel::reflect(Fields<BigPanel>& f) { f.base<Panel>(); }
ZELK_REGISTER(BigPanel)

class ButtonCall : public ContentTest {
protected:
    // Both types are registered here, before a test loads a file, so the loader knows the names
    // "Panel" and "BigPanel" when it meets them.
    ButtonCall() {
        zelk_register_Panel();
        zelk_register_BigPanel();
    }
};

TEST_F(ButtonCall, AButtonCallsEachBoundActionWithItsArgumentInOrder) {
    // The target names an object by id and a component by type. Menu carries a BigPanel, yet
    // "#menu:Panel" finds it through its base. Arguments are written as strings and converted to
    // the action's type. Open stands first and last, so a list that dropped repeats would show as
    // opened == 1.
    write("scenes/s.json", R"({"objects": [
      {"name": "Menu", "id": "menu", "components": [{"type": "BigPanel"}], "children": [
        {"name": "Go", "components": [{"type": "Button", "onClick": [
          {"target": "#menu:Panel", "method": "Open"},
          {"target": "#menu:Panel", "method": "Rate", "argument": "4"},
          {"target": "#menu:Panel", "method": "Scale", "argument": "0.5"},
          {"target": "#menu:Panel", "method": "Mute", "argument": "true"},
          {"target": "#menu:Panel", "method": "Title", "argument": "未击中"},
          {"target": "#menu:Panel", "method": "Open"}]}]}]}]})");
    ContentProblems problems;
    manager().load_file(dir / "scenes/s.json", LoadMode::Single, &problems);
    ASSERT_TRUE(problems.empty()) << problems.all().front().text();
    world.find("Menu/Go")->get_component<Button>()->click();
    const Panel& p = *world.find("Menu")->get_component<Panel>();
    EXPECT_EQ(p.opened, 2);
    EXPECT_EQ(p.rating, 4);
    EXPECT_FLOAT_EQ(p.scale, 0.5f);
    EXPECT_TRUE(p.muted);
    // Text outside ASCII must come through the file and the call unchanged.
    EXPECT_EQ(p.title, "未击中");
}

TEST_F(ButtonCall, BrokenButtonBindingsAreReportedWithTheirFieldAndTheRestStillWork) {
    // Four broken bindings come before a good one: no target, an unknown method, an argument that
    // is no int, and an argument for an action that takes none. A loader or a click that stopped
    // at the first mistake would never reach the last.
    write("scenes/s.json", R"({"objects": [
      {"name": "Menu", "id": "menu", "components": [{"type": "Panel"}], "children": [
        {"name": "Go", "components": [{"type": "Button", "onClick": [
          {"method": "Open"},
          {"target": "#menu:Panel", "method": "Close"},
          {"target": "#menu:Panel", "method": "Rate", "argument": "four"},
          {"target": "#menu:Panel", "method": "Open", "argument": "x"},
          {"target": "#menu:Panel", "method": "Rate", "argument": "2"}]}]}]}]})");
    ContentProblems problems;
    manager().load_file(dir / "scenes/s.json", LoadMode::Single, &problems);
    // One problem for each broken binding, in list order. The loop below reads exactly four
    // entries, so the size has to be asserted first.
    ASSERT_EQ(problems.size(), 4u);
    const char* expected[] = {
        "Menu/Go: Button.onClick[0].target: no target",
        "Menu/Go: Button.onClick[1].method: Panel has no action \"Close\"",
        "Menu/Go: Button.onClick[2].argument: \"Rate\" takes int, not \"four\"",
        "Menu/Go: Button.onClick[3].argument: \"Open\" takes no argument, not \"x\"",
    };
    for (size_t i = 0; i < 4; ++i) EXPECT_NE(problems.all()[i].text().find(expected[i]), std::string::npos) << problems.all()[i].text();

    // Drops what loading logged, so the four errors counted below come from the click alone, one
    // for each broken binding.
    log.clear();
    world.find("Menu/Go")->get_component<Button>()->click();
    EXPECT_EQ(world.find("Menu")->get_component<Panel>()->rating, 2);
    EXPECT_EQ(log.count(LogLevel::Error), 4u);
    EXPECT_TRUE(log.contains("Go (Button): cannot call Close: Panel has no action \"Close\""));
}

TEST(ActionArgument, ParsesOnlyWhatFitsTheKind) {
    struct Case {
        ActionArg kind;
        const char* text;
        bool ok;
    } cases[] = {
        {ActionArg::None, "", true},   {ActionArg::None, "1", false},  {ActionArg::Int, "-12", true},
        {ActionArg::Int, "", false},   {ActionArg::Int, "1.5", false}, {ActionArg::Int, "99999999999", false},
        {ActionArg::Float, "1e3", true}, {ActionArg::Float, "nan", false}, {ActionArg::Float, "2x", false},
        {ActionArg::Bool, "false", true}, {ActionArg::Bool, "1", false}, {ActionArg::Text, "", true},
    };
    for (const Case& c : cases) {
        // Left unset on purpose: only the returned verdict is checked, and a refused text need not
        // write anything.
        int i;
        float f;
        bool b;
        // The whole text has to fit the kind. "2x" leaves a rest, "99999999999" is too large for a
        // 32-bit int, "nan" is refused although it names a float value, and a bool is a word, not
        // 1. Empty text suits None and Text but not Int.
        EXPECT_EQ(parse_action_argument(c.kind, c.text, &i, &f, &b), c.ok) << to_string(c.kind) << " \"" << c.text << "\"";
    }
}

}  // namespace
}  // namespace engine::test
