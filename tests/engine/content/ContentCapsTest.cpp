// Small files that would nest objects past the stack or make millions of them: each is cut at its
// cap, reported with file, object path and field, and the rest still loads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/content/Builder.h"
#include "engine/content/Template.h"
#include "tests/engine/content/ContentFixture.h"

namespace engine::test {
namespace {

// {"name": "N", "children": [ ... depth levels ... ]}
std::string nested(int depth, const std::string& innermost = R"({"name": "N"})") {
    // The depth counts the wrappers around the innermost object, so the result is depth + 1 levels
    // deep: nested(2) gives N, N and then innermost.
    std::string out;
    for (int i = 0; i < depth; ++i) out += R"({"name": "N", "children": [)";
    out += innermost;
    for (int i = 0; i < depth; ++i) out += "]}";
    return out;
}

std::string path_of(int depth) {
    std::string out = "N";
    for (int i = 1; i < depth; ++i) out += "/N";
    return out;
}

using Put = std::function<void(const std::string& relative, const std::string& text)>;

struct Hostile {
    const char* name;
    // Takes the writing function as an argument because the table is built before there is a
    // fixture whose folder it could write to.
    std::function<void(const Put&)> write;  // writes scenes/s.json and what it needs
    const char* file;                       // the file at fault
    std::string says;                       // after the file name
};

// Google Test finds this overload by the argument's type and prints the row's name in place of the
// raw bytes of the struct.
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

class HostileScenes : public ContentTest, public ::testing::WithParamInterface<Hostile> {};

const Hostile kHostile[] = {
    {"TemplateTooDeepWhereItIsPlaced",
     [](const Put& put) {
         put("templates/inner.json", nested(100));
         put("templates/deep.json", nested(100, R"({"name": "N", "template": "inner"})"));
         // No single file is too deep; the sum is. inner has 101 levels, and placed under the 100
         // of deep it makes 201. T stands below 100 more objects in the scene, so the tree would
         // reach 100 + 201 = 301 levels, past 256.
         put("scenes/s.json",
                            "{\"objects\": [" + nested(100, R"({"name": "T", "template": "deep"})") + "]}");
     },
     "scenes/s.json", path_of(100) + "/T: template: \"deep\" nests 201 levels deep, past the cap of 256 levels here"},
    {"TemplatesNestingTenfold",
     [](const Put& put) {
         std::string ten;
         for (int i = 0; i < 10; ++i) ten += std::string(i ? ", " : "") + R"({"name": "C"})";
         put("templates/t0.json", R"({"name": "R", "children": [)" + ten + "]}");
         // Each file holds its root and ten copies of the one before: t0 has 11 objects, t1 111,
         // t2 1111 and t3 11111. In t4 one copy of t3 fits with 11112 objects, but a second would
         // make 22223, past 20000. Unchecked, t7 would come to 111111111.
         for (int k = 1; k < 8; ++k) {
             std::string kids;
             for (int i = 0; i < 10; ++i)
                 kids += std::string(i ? ", " : "") + R"({"template": "t)" + std::to_string(k - 1) + "\"}";
             put("templates/t" + std::to_string(k) + ".json",
                                R"({"name": "R", "children": [)" + kids + "]}");
         }
         put("scenes/s.json", R"({"objects": [{"template": "t7"}]})");
     },
     "templates/t4.json", "R/object: template: \"t3\" has 11111 objects: the file would make more than 20000"},
};

TEST_P(HostileScenes, AreCutAtTheirCapAndReported) {
    GetParam().write([this](const std::string& relative, const std::string& text) { write(relative, text); });
    ContentProblems problems;
    manager().load_file(dir / "scenes/s.json", LoadMode::Single, &problems);
    // A template's own problems are logged when it loads; the scene's are returned.
    std::string all;
    for (const ContentProblem& p : problems.all()) all += p.text() + "\n";
    for (const auto& e : log.entries()) all += e.text + "\n";
    EXPECT_THAT(all, ::testing::HasSubstr(file(GetParam().file) + ": " + GetParam().says)) << all;
    // Counts with a stack of its own instead of recursion, so a very deep tree could not overflow
    // the test's call stack.
    size_t objects = 0;
    for (const SceneObject* o : world.roots()) {
        std::vector<const SceneObject*> stack{o};
        while (!stack.empty()) {
            const SceneObject* at = stack.back();
            stack.pop_back();
            ++objects;
            for (const SceneObject* c : at->children()) stack.push_back(c);
        }
    }
    EXPECT_GT(objects, 0u) << "what fits under the caps still loads";
    EXPECT_LE(objects, content::Builder::kMaxObjects);
}

// Deeper than the JSON reader takes (children, or "set" inside "set"): the whole file is refused
// with its line and column, before anything recurses.
TEST_F(ContentTest, AFileNestedPastTheReadersDepthIsRefusedWhole) {
    // Each round wraps the text in two objects, so 30000 rounds nest 60000 deep. The other text
    // nests through arrays of children instead.
    std::string set = "{}";
    for (int i = 0; i < 30000; ++i) set = R"({"set": {"": )" + set + "}}";
    for (const std::string& object : {nested(30000), set}) {
        write("scenes/s.json", "{\"objects\": [" + object + "]}");
        ContentProblems problems;
        manager().load_file(dir / "scenes/s.json", LoadMode::Single, &problems);
        std::string all;
        for (const ContentProblem& p : problems.all()) all += p.text() + "\n";
        EXPECT_THAT(all, ::testing::HasSubstr(file("scenes/s.json") + ": line 1, column "));
        EXPECT_THAT(all, ::testing::HasSubstr("nesting deeper than 256 levels"));
        EXPECT_TRUE(world.roots().empty());
    }
}

// Google Test allows just letters, digits and underscores in these names and wants them unique, so
// the rows of kHostile are named without spaces.
INSTANTIATE_TEST_SUITE_P(Table, HostileScenes, ::testing::ValuesIn(kHostile),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(ContentTest, TemplatesChainedThroughManyFilesStopAtTheNestingCap) {
    // t39 places t38 and so on down to t0. The files t39 to t8 are the 32 that may nest, so t8 is
    // refused t7. Each of them adds one level, and the plain object left in t8 makes the depth 33.
    for (int k = 0; k < 40; ++k)
        write("templates/t" + std::to_string(k) + ".json",
              k ? R"({"name": "R", "children": [{"template": "t)" + std::to_string(k - 1) + R"("}]})" : R"({"name": "R"})");
    AssetRef<Template> top = Assets::load<Template>("t39");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->depth(), static_cast<int>(Template::kMaxNesting) + 1) << "and the plain object left in place of the last";
    std::string said;
    for (const auto& e : log.entries()) said += e.text + "\n";
    EXPECT_THAT(said, ::testing::HasSubstr(file("templates/t8.json") + ": R/object: template: " + file("templates/t7.json") +
                                           ": templates placed inside templates nest deeper than 32 files"));
}

TEST_F(ContentTest, TemplatesKnowTheirSizeAndDepth) {
    write("templates/kid.json", R"({"name": "K", "children": [{"name": "A"}, {"name": "B", "children": [{"name": "C"}]}]})");
    write("templates/two.json", R"({"name": "T", "children": [{"template": "kid"}, {"template": "kid"}]})");
    AssetRef<Template> two = Assets::load<Template>("two");
    ASSERT_TRUE(two);
    // kid has 4 objects on 3 levels (K, B, C). A placed template's root takes the place of the
    // object naming it, so two has 1 + 2 * 4 = 9 objects and 1 + 3 = 4 levels.
    EXPECT_EQ(two->object_count(), 9u);
    EXPECT_EQ(two->depth(), 4);
}

}  // namespace
}  // namespace engine::test
