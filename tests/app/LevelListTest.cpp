/*
 * Builds small campaigns as maps from file name to JSON text and hands list_levels a reader over
 * them, so the level files need not exist on disk. The base campaign has a build list, a main
 * template with one funnel and two templates for people; a test puts in the level text or the
 * files it needs. The rows that come back are checked for counts, kind, timer, order and error
 * text. A bad level must leave its neighbour readable, while a broken build list or main scene is
 * reported for the list as a whole.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/LevelList.h"

namespace zelk {
namespace {

using Files = std::map<std::string, std::string>;

// The map is captured by value, so the reader stays valid when it was made from a temporary, as
// most tests do. A name that is not in the map gives nullopt, which stands for a missing file.
ReadContentFile from(const Files& files) {
    return [files](const std::string& name) -> std::optional<std::string> {
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
}

// A main scene whose one funnel plays scene numbers 0..n-1 (build indices 1..n).
Files campaign(int levels, const std::string& level_text) {
    // For two levels the scene list becomes splash, main, l0, l1 and the numbers become "1, 2".
    // Number 1 thus means l0, which stands at index 2 of the list.
    std::string scenes = "\"scenes/splash.json\", \"scenes/main.json\"", numbers;
    for (int i = 0; i < levels; ++i) {
        scenes += ", \"scenes/l" + std::to_string(i) + ".json\"";
        // The comma goes before each number but the first, so no trailing comma spoils the JSON.
        numbers += (i ? ", " : "") + std::to_string(i + 1);
    }
    Files f{{"build.json", "{\"scenes\": [" + scenes + "]}"},
            {"scenes/main.json", R"({"objects": [{"template": "main"}]})"},
            {"templates/main.json",
             R"({"name": "Main", "components": [{"type": "LevelManager", "levelFunnels": [{"configValue": "0", "sceneNumbers": [)" +
                 numbers + "]}]}]}"},
            {"templates/person.json",
             R"({"name": "Person", "components": [{"type": "Character"}], "children": [{"name": "Inside", "components": [{"type": "Outline"}]}]})"},
            {"templates/crowd.json",
             R"({"name": "Crowd", "children": [{"template": "person", "name": "A"}, {"template": "person", "name": "B"}]})"}};
    // The levels share one text and differ only in file name; a test that needs a different one
    // overwrites its entry afterwards.
    for (int i = 0; i < levels; ++i) f["scenes/l" + std::to_string(i) + ".json"] = level_text;
    return f;
}

// Each case is the object list of the single level in a campaign. The expected counts follow from
// merging: a crowd places two people, and setting isEnemy on its child B alone gives 2 people and
// 1 alien.
TEST(LevelList, CountsWhatTheLoaderWouldMake) {
    struct Case {
        const char* what;
        std::string objects;
        int people, aliens, infected, jammers, scripted;
        std::string kind;
    };
    // The numbers stand in the order of the struct: people, aliens, infected, jammers, scripted.
    // An infected citizen thus reads 1, 1, 1, 0, 0, as it counts in the first three. Of the
    // components SAWait, SAMoveTo and Sound, the first two count as scripted.
    const Case cases[] = {
        {"plain people", R"({"template": "person"}, {"template": "person"})", 2, 0, 0, 0, 0, "ordinary"},
        {"the copy's own component changes the template's",
         R"({"template": "person", "components": [{"type": "Character", "isEnemy": true}]})", 1, 1, 0, 0, 0, "ordinary"},
        {"an infected citizen is an alien too",
         R"({"template": "person", "components": [{"type": "Character", "isInfected": true}]})", 1, 1, 1, 0, 0, "ordinary"},
        {"templates inside templates", R"({"template": "crowd"})", 2, 0, 0, 0, 0, "ordinary"},
        {"set reaches into a copy",
         R"({"template": "crowd", "set": {"B": {"components": [{"type": "Character", "isEnemy": true}]}}})", 2, 1, 0, 0, 0,
         "ordinary"},
        {"false flags count nothing",
         R"({"template": "person", "components": [{"type": "Character", "isEnemy": false, "isInfected": false}]})", 1, 0,
         0, 0, 0, "ordinary"},
        {"jammers and scripted actions in children",
         R"({"name": "J", "components": [{"type": "Jammer"}], "children": [{"name": "S", "components": [{"type": "SAWait"}, {"type": "SAMoveTo"}, {"type": "Sound"}]}]})",
         0, 0, 0, 1, 2, "ordinary"},
        {"a king makes a boss level", R"({"name": "K", "components": [{"type": "AlienKing"}]})", 0, 0, 0, 0, 0, "boss"},
        {"an action level", R"({"name": "L", "components": [{"type": "LevelControl", "isActionLevel": true}]})", 0, 0, 0, 0,
         0, "action"},
    };
    for (const Case& c : cases) {
        LevelList list = list_levels(from(campaign(1, "{\"objects\": [" + c.objects + "]}")));
        // A failure may lie in the whole list or in the row. The message shows the list's first
        // error if there is one, and otherwise the row's own.
        ASSERT_TRUE(list.ok()) << c.what << ": " << (list.errors.empty() ? list.rows.at(0).error : list.errors[0]);
        ASSERT_EQ(list.rows.size(), 1u) << c.what;
        const LevelRow& r = list.rows[0];
        EXPECT_EQ(r.people, c.people) << c.what;
        EXPECT_EQ(r.aliens, c.aliens) << c.what;
        EXPECT_EQ(r.infected, c.infected) << c.what;
        EXPECT_EQ(r.jammers, c.jammers) << c.what;
        EXPECT_EQ(r.scripted, c.scripted) << c.what;
        EXPECT_EQ(r.kind, c.kind) << c.what;
    }
}

// All 24 levels have the same content, so the differences in kind and timer can only come from
// position. The last special position is 23, which is why 24 levels are needed.
TEST(LevelList, PositionGivesSpecialAndTimer) {
    LevelList list = list_levels(from(campaign(24, R"({"objects": [{"template": "person"}]})")));
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list.rows.size(), 24u);
    for (const LevelRow& r : list.rows) {
        EXPECT_EQ(r.scene, "scenes/l" + std::to_string(r.position) + ".json");
        // Positions count from 0 and the special ones lie six apart.
        bool special = r.position == 5 || r.position == 11 || r.position == 17 || r.position == 23;  // after 4, 10, 16, 22
        EXPECT_EQ(r.kind, special ? "special" : "ordinary") << r.position;
        // The timer starts at position 18 and stays on from there, whether or not the level is
        // special.
        EXPECT_EQ(r.timer, r.position >= 18) << r.position;
    }
}

// The first level of two is broken in a different way in each case, and the second is left good to
// show that reading goes on after an error.
TEST(LevelList, BadFilesGiveOneLineNamingTheFile) {
    struct Case {
        const char* what;
        std::string level;
        std::string file;  // the extra file, if any
        std::string file_text;
        // A part of the message is enough: the name of the file at fault, or for a template that
        // places itself the words on depth, since that nesting would otherwise never end.
        std::string names;  // what the error must contain
    };
    const Case cases[] = {
        {"broken JSON", "{\"objects\": [", "", "", "scenes/l0.json: line 1"},
        {"no objects", "{}", "", "", "scenes/l0.json"},
        {"missing template", R"({"objects": [{"template": "nowhere"}]})", "", "", "templates/nowhere.json"},
        {"broken template", R"({"objects": [{"template": "bad"}]})", "templates/bad.json", "{\"name\": ", "templates/bad.json"},
        {"a template placing itself", R"({"objects": [{"template": "loop"}]})", "templates/loop.json",
         R"({"name": "Loop", "children": [{"template": "loop"}]})", "too deep"},
        {"a field of the wrong type", R"({"objects": [{"name": "X", "components": [{"type": 3}]}]})", "", "",
         "scenes/l0.json"},
    };
    for (const Case& c : cases) {
        Files files = campaign(2, R"({"objects": [{"template": "person"}]})");
        files["scenes/l0.json"] = c.level;
        // Most cases break the level itself and name no extra file; adding an entry for them would
        // put an empty name into the map.
        if (!c.file.empty()) files[c.file] = c.file_text;
        LevelList list = list_levels(from(files));
        EXPECT_FALSE(list.ok()) << c.what;
        // A level that cannot be read still keeps its row, so the positions of the levels after it
        // do not shift.
        ASSERT_EQ(list.rows.size(), 2u) << c.what;
        EXPECT_NE(list.rows[0].error.find(c.names), std::string::npos) << c.what << ": " << list.rows[0].error;
        // The error has to be in the printed line of the row as well as in its field.
        EXPECT_NE(list.rows[0].text().find(c.names), std::string::npos) << c.what;
        EXPECT_TRUE(list.rows[1].error.empty()) << c.what << ": the next level still reads";
        EXPECT_EQ(list.rows[1].people, 1) << c.what;
    }
}

// Without a list of levels there are no rows to hold an error, so it goes to the list. First the
// main template loses its LevelManager, then the build file goes too.
TEST(LevelList, NoMainSceneOrFunnelsIsReported) {
    Files files = campaign(1, R"({"objects": []})");
    files["templates/main.json"] = R"({"name": "Main"})";
    LevelList list = list_levels(from(files));
    EXPECT_FALSE(list.ok());
    ASSERT_EQ(list.errors.size(), 1u);
    EXPECT_NE(list.errors[0].find("LevelManager"), std::string::npos);
    files.erase("build.json");
    list = list_levels(from(files));
    // The main template is still without its LevelManager here, yet there is one error and it
    // names the build file: the missing build list is reported alone.
    ASSERT_EQ(list.errors.size(), 1u);
    EXPECT_NE(list.errors[0].find("build.json"), std::string::npos);
}

}  // namespace
}  // namespace zelk
