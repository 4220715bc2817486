/*
 * Loads pictures and fonts through Assets and checks the decoded pixels, the row order and how a
 * font's description names its source. Names passed to load are relative to the pictures or fonts
 * folder and carry no extension. Tests that need special files write them into a TempDir and point
 * a ContentRoot there before loading.
 */
#include "engine/render/Picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/render/Font.h"
#include "tests/engine/math/MathTestPrint.h"
#include "tests/engine/render/RenderContent.h"
#include "tests/support/TempDir.h"
#include "tests/support/TinyFont.h"

namespace engine::test {
namespace {

class Pictures : public ::testing::Test {
protected:
    ContentRoot root;
};

TEST_F(Pictures, HoldRgbaRowsBottomFirst) {
    // The file's top row is red, green; its bottom row blue, half-transparent white.
    auto p = Assets::load<Picture>("checker");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->width, 2);
    ASSERT_EQ(p->height, 2);
    ASSERT_EQ(p->rgba.size(), 16u);
    EXPECT_EQ(p->pixel(0, 0), Color::blue());
    EXPECT_EQ(p->pixel(1, 0), Color::from_rgba8(255, 255, 255, 128));
    EXPECT_EQ(p->pixel(0, 1), Color::red());
    EXPECT_EQ(p->pixel(1, 1), Color::green());
    // x = 2 lies past the row's end. Indexed without a range check, it would read the next row's
    // first pixel, red.
    EXPECT_EQ(p->pixel(2, 0), Color::clear());
}

TEST_F(Pictures, WithoutAlphaBecomeOpaque) {
    auto p = Assets::load<Picture>("rgb");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixel(0, 0), Color::from_rgba8(10, 20, 30, 255));
    EXPECT_EQ(p->pixel(0, 1), Color::black());
}

TEST_F(Pictures, SkipEmptyImageDataChunks) {
    std::ifstream in(render_data() / "pictures" / "checker.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A PNG chunk starts with a 4-byte length, so it begins 4 bytes before its type.
    const size_t data = bytes.find("IDAT") - 4;
    // Length 0, the type, no data, then four bytes in the checksum's place. The explicit 12 is
    // needed because a plain literal would end at its first zero byte.
    bytes.insert(data, std::string("\0\0\0\0IDAT\0\0\0\0", 12));
    TempDir dir;
    ContentRoot other(dir.path());
    std::filesystem::create_directories(dir / "pictures");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // load.
    std::ofstream(dir / "pictures" / "split.png", std::ios::binary) << bytes;
    auto p = Assets::load<Picture>("split");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixel(0, 1), Color::red());
}

TEST(Fonts, NameAFileBesideThemOrAFamily) {
    TempDir dir;
    ContentRoot root(dir.path());
    std::filesystem::create_directories(dir / "fonts" / "ui");
    {
        const TinyFont font;
        std::ofstream(dir / "fonts" / "ui" / "Round.ttf", std::ios::binary)
            .write(reinterpret_cast<const char*>(font.bytes.data()), static_cast<std::streamsize>(font.bytes.size()));
    }
    std::ofstream(dir / "fonts" / "ui" / "title.json") << R"({"file": "Round.ttf", "family": "Sans"})";
    std::ofstream(dir / "fonts" / "label.json") << R"({"family": "DejaVu Sans"})";

    auto title = Assets::load<Font>("ui/title");
    ASSERT_TRUE(title);
    // The file name is resolved against the folder of the description, ui, not against fonts.
    EXPECT_EQ(title->file, dir / "fonts" / "ui" / "Round.ttf");
    EXPECT_EQ(title->family, "Sans");
    auto label = Assets::load<Font>("label");
    ASSERT_TRUE(label);
    // Without a file entry the path stays empty instead of naming the folder.
    EXPECT_TRUE(label->file.empty());
    EXPECT_EQ(label->family, "DejaVu Sans");
}

}  // namespace
}  // namespace engine::test
