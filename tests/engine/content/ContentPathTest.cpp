/*
 * Builds a small content folder on disk, with one link that stays within it and one that leaves
 * it, then checks which written paths resolve and which are refused with a reason. SetUp makes the
 * tree before each test, so the tests share nothing on disk. A path is read either from the folder
 * itself or beside a file in it, and both ways in have to keep to the same limits.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "engine/content/ContentPath.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class ContentPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "fonts" / "sub");
        fs::create_directories(dir_ / "outside");
        std::ofstream(root_ / "fonts" / "a.ttf") << "font";
        std::ofstream(dir_ / "outside" / "secret.txt") << "secret";
        // The two links have opposite outcomes: "away" points at a sibling of the content folder
        // and must be refused, "alias" points back into it and must be accepted.
        fs::create_symlink(dir_ / "outside", root_ / "fonts" / "away");
        fs::create_symlink(root_ / "fonts", root_ / "alias");
    }
    TempDir dir_;
    // Initialised from dir_, so it has to be declared after it. It lies one level down, which
    // makes "../outside" a real place.
    fs::path root_ = dir_ / "content";
};

TEST_F(ContentPathTest, ResolvesPathsThatStayInside) {
    EXPECT_EQ(resolve_content_path(root_, "fonts/a.ttf"), root_ / "fonts" / "a.ttf");
    EXPECT_EQ(resolve_content_path(root_, "fonts/sub/../a.ttf"), root_ / "fonts" / "a.ttf");
    EXPECT_EQ(resolve_content_path(root_, "scenes/missing.json"), root_ / "scenes" / "missing.json")
        << "missing files are the caller's to report";
    // The result keeps the link's own spelling rather than the fonts folder it points to.
    EXPECT_EQ(resolve_content_path(root_, "alias/a.ttf"), root_ / "alias" / "a.ttf") << "a link within the folder";
    EXPECT_EQ(resolve_content_path_beside(root_, root_ / "fonts" / "ui.json", "a.ttf"), root_ / "fonts" / "a.ttf");
    EXPECT_EQ(resolve_content_path_beside(root_, root_ / "fonts" / "sub" / "ui.json", "../a.ttf"),
              root_ / "fonts" / "a.ttf");
}

struct Escape {
    const char* name;
    const char* from;  // empty: from the content folder, otherwise a file below it
    // A std::string because the NulByte case carries a zero byte, where a plain C string would
    // end.
    std::string path;
    const char* what;
};
std::ostream& operator<<(std::ostream& os, const Escape& e) { return os << e.name; }

class ContentPathEscapes : public ContentPathTest, public ::testing::WithParamInterface<Escape> {};

TEST_P(ContentPathEscapes, AreRefusedWithAReason) {
    const Escape& e = GetParam();
    std::string error;
    // An empty `from` starts with its terminator, so the test is false and the path is read from
    // the root.
    const auto got = *e.from ? resolve_content_path_beside(root_, root_ / e.from, e.path, &error)
                             : resolve_content_path(root_, e.path, &error);
    // The message is built only when the check fails, which is just when `got` holds a path to
    // print.
    EXPECT_EQ(got, std::nullopt) << got->string();
    EXPECT_THAT(error, HasSubstr(e.what));
}

// NulByte passes its length, 13: 11 characters of "fonts/a.ttf", the zero byte and the "x". In
// ClimbsBackOut the first ".." returns to the root and the second leaves it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentPathEscapes,
    ::testing::Values(Escape{"ParentOfRoot", "", "../outside/secret.txt", "leads outside the content folder"},
                      Escape{"ClimbsBackOut", "", "fonts/../../outside/secret.txt", "leads outside"},
                      Escape{"Absolute", "", "/etc/passwd", "absolute path"},
                      Escape{"Empty", "", "", "empty path"},
                      Escape{"TheFolderItself", "", "fonts/..", "names a folder"},
                      Escape{"Backslash", "", "..\\outside\\secret.txt", "backslash"},
                      Escape{"NulByte", "", std::string("fonts/a.ttf\0x", 13), "NUL"},
                      Escape{"LinkLeadingOut", "", "fonts/away/secret.txt", "through a link"},
                      Escape{"BesideParent", "fonts/ui.json", "../../outside/secret.txt", "leads outside"},
                      Escape{"BesideAbsolute", "fonts/ui.json", "/usr/share/fonts/x.ttf", "absolute path"},
                      Escape{"BesideLink", "fonts/ui.json", "away/secret.txt", "through a link"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(ContentPathTest, AFileOutsideTheFolderResolvesNothingBesideIt) {
    std::string error;
    EXPECT_EQ(resolve_content_path_beside(root_, dir_ / "outside" / "x.json", "secret.txt", &error), std::nullopt);
    EXPECT_THAT(error, HasSubstr("is not inside the content folder"));
}

TEST_F(ContentPathTest, RootSpelledAnotherWayStillWorks) {
    // The file is spelled from the working directory, yet the answer must come back under root_ as
    // given.
    const fs::path relative_file = fs::relative(root_ / "fonts" / "ui.json", fs::current_path());
    EXPECT_EQ(resolve_content_path_beside(root_, relative_file, "a.ttf"), root_ / "fonts" / "a.ttf");
}

}  // namespace
}  // namespace engine::test
