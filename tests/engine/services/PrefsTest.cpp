/*
 * Checks that preferences survive a restart and that no failure destroys what is on disk. A test
 * usually fills one Prefs, saves or flushes it, then builds a second on the same path, which
 * stands for the next launch. Loading happens in the constructor, so a file must be put in place
 * before the object is made. Damaged content is moved aside with a warning and the defaults apply;
 * a file that cannot be read or moved is left as it is, and later writes are refused. The captured
 * log shows which of these paths was taken.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/services/Log.h"
#include "engine/services/Prefs.h"
#include "engine/services/SafeFile.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Optional;

class PrefsTest : public ::testing::Test {
protected:
    // Finds kept-aside copies by prefix, "prefs.json.damaged-", because the rest of the name is
    // not fixed. Directory order is unspecified, so callers check that there is exactly one before
    // using the first.
    std::vector<fs::path> kept_aside() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            if (e.path().filename().string().starts_with(file.filename().string() + ".damaged-")) found.push_back(e.path());
        }
        return found;
    }

    // Must stay ahead of file, whose initializer uses it; members are initialized in the order of
    // declaration.
    TempDir dir;
    fs::path file = dir / "prefs.json";
    LogCapture log;
};

TEST_F(PrefsTest, EveryKindOfValueSurvivesARestartExactly) {
    using Lim = std::numeric_limits<float>;
    // The limits catch a value that passes through a narrower or unsigned type. None of these
    // equals 7, the default used when reading back, so a lost key cannot pass for a stored one.
    const std::vector<int> ints = {0, -1, 20, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    const std::vector<float> floats = {0.1f,        1e-30f,           -0.0f,      1.0f / 3.0f,   Lim::max(),
                                       -Lim::min(), Lim::denorm_min(), 16777216.f, Lim::infinity(), -Lim::infinity()};
    // Covers what JSON must escape and what it cannot hold as text. The string with a NUL gives
    // its length, 12, because construction from a plain literal would stop after "nul ".
    const std::vector<std::string> texts = {
        "",
        "line one\nline two\r\n",
        "quotes \" and \\ backslash and \t tab",
        std::string("nul \0 inside", 12),
        "h\xc3\xa9llo \xe4\xb8\x96\xe7\x95\x8c \xf0\x9f\x8e\xae",
        "\xff\xfe not UTF-8",
        "\xed\xa0\x80 encoded surrogate",
        "{\"record\": [1, 2, {\"nested\": \"yes\"}]}",
        std::string(100000, 'x'),
    };
    {
        Prefs prefs(file);
        for (std::size_t i = 0; i < ints.size(); ++i) prefs.set_int("int" + std::to_string(i), ints[i]);
        for (std::size_t i = 0; i < floats.size(); ++i) prefs.set_float("float" + std::to_string(i), floats[i]);
        for (std::size_t i = 0; i < texts.size(); ++i) prefs.set_string("text" + std::to_string(i), texts[i]);
        prefs.set_float("nan", Lim::quiet_NaN());
        prefs.set_string("clé \xe2\x9c\x93", "unicode key");
        ASSERT_TRUE(prefs.save());
    }
    const Prefs prefs(file);
    for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(prefs.get_int("int" + std::to_string(i), 7), ints[i]);
    for (std::size_t i = 0; i < floats.size(); ++i) {
        const float got = prefs.get_float("float" + std::to_string(i), 7);
        // Compares bits because -0.0f == 0.0f is true, so a lost sign would pass an ordinary
        // comparison. NaN is checked apart, by kind and not by bits.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(floats[i]))
            << floats[i] << " read back as " << got;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(prefs.get_string("text" + std::to_string(i)), texts[i]) << i;
    EXPECT_TRUE(std::isnan(prefs.get_float("nan")));
    EXPECT_EQ(prefs.get_string("clé \xe2\x9c\x93"), "unicode key");
    EXPECT_TRUE(log.entries().empty()) << (log.entries().empty() ? "" : log.entries()[0].text);

    const std::string on_disk = read_file(file).value_or("");
    EXPECT_THAT(on_disk, HasSubstr("\"format\": 1")) << "readable JSON with a format number";
    // The newline matters: 0.1f widened to double would print as 0.10000000149011612, which
    // contains "0.1" but not "0.1" at the end of a line.
    EXPECT_THAT(on_disk, HasSubstr("0.1\n")) << "floats are written in their short form";
}

TEST_F(PrefsTest, HandWrittenFileLoads) {
    ASSERT_TRUE(write_file_atomically(file, R"({"format": 1, "values": {
        "Money": {"int": 20}, "Volume": {"float": 0.5}, "Whole": {"float": 2}, "Far": {"float": "-inf"},
        "Name": {"text": "caf\u00e9\n"}, "Raw": {"bytes": "00fF41"}}})"));
    const Prefs prefs(file);
    EXPECT_EQ(prefs.get_int("Money"), 20);
    EXPECT_EQ(prefs.get_float("Volume"), 0.5f);
    EXPECT_EQ(prefs.get_float("Whole"), 2.0f);
    EXPECT_EQ(prefs.get_float("Far"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(prefs.get_string("Name"), "caf\xc3\xa9\n");
    // The literal is split because "\xffA" would be read as one hex escape. The explicit length
    // keeps the leading NUL: 00, ff, 41 make three bytes.
    EXPECT_EQ(prefs.get_string("Raw"), std::string("\0\xff" "A", 3));
    EXPECT_TRUE(log.entries().empty());
}

// Setting a key replaces its value together with its type. After 5 is overwritten by "x", get_int
// returns the caller's 3, neither the old 5 nor a conversion, and only the last type set reaches
// the disk.
TEST_F(PrefsTest, AKeyHoldsOneTypeAndOtherTypesReadAsTheDefault) {
    Prefs prefs(file);
    EXPECT_FALSE(prefs.has_key("k"));
    EXPECT_EQ(prefs.get_int("k", 3), 3);
    prefs.set_int("k", 5);
    EXPECT_EQ(prefs.get_int("k", 3), 5);
    EXPECT_EQ(prefs.get_float("k", 2.5f), 2.5f);
    EXPECT_EQ(prefs.get_string("k", "def"), "def");
    prefs.set_string("k", "x");
    EXPECT_EQ(prefs.get_int("k", 3), 3);
    EXPECT_EQ(prefs.get_string("k"), "x");
    prefs.set_float("k", 1.5f);
    ASSERT_TRUE(prefs.save());

    const Prefs reread(file);
    EXPECT_EQ(reread.get_float("k"), 1.5f);
    EXPECT_EQ(reread.get_string("k", "def"), "def");
    EXPECT_EQ(reread.get_int("k", 3), 3);
}

TEST_F(PrefsTest, DeletionsAreSaved) {
    {
        Prefs prefs(file);
        prefs.set_int("a", 1);
        prefs.set_int("b", 2);
        prefs.set_string("c", "3");
        prefs.delete_key("b");
        EXPECT_FALSE(prefs.has_key("b"));
        ASSERT_TRUE(prefs.save());
    }
    {
        Prefs prefs(file);
        EXPECT_TRUE(prefs.has_key("a"));
        EXPECT_FALSE(prefs.has_key("b"));
        EXPECT_EQ(prefs.get_string("c"), "3");
        prefs.delete_all();
        EXPECT_FALSE(prefs.has_key("a"));
        // flush writes only when there are changes, so this also shows that delete_all counts as
        // one; otherwise "a" and "c" would be back in the next object.
        ASSERT_TRUE(prefs.flush());
    }
    const Prefs prefs(file);
    EXPECT_FALSE(prefs.has_key("a"));
    EXPECT_FALSE(prefs.has_key("c"));
}

// Removing the file between steps makes writes visible: if it exists again after a flush, that
// flush wrote it.
TEST_F(PrefsTest, FlushWritesOnlyWhenSomethingChanged) {
    Prefs prefs(file);
    EXPECT_FALSE(prefs.dirty());
    EXPECT_TRUE(prefs.flush());
    EXPECT_FALSE(fs::exists(file)) << "a missing file stays missing until there is something to write";

    prefs.set_float("v", 0.0f);
    EXPECT_TRUE(prefs.dirty());
    EXPECT_TRUE(prefs.flush());
    EXPECT_FALSE(prefs.dirty());
    EXPECT_TRUE(fs::exists(file));

    fs::remove(file);
    prefs.set_float("v", 0.0f);  // same value
    prefs.delete_key("absent");
    EXPECT_FALSE(prefs.dirty());
    EXPECT_TRUE(prefs.flush());
    EXPECT_FALSE(fs::exists(file)) << "a clean flush must not write";

    // An ordinary == would call this the stored 0.0f and skip the write, so the change test must
    // tell the signs apart. The default of 1 below is positive, so a missing key fails the signbit
    // check.
    prefs.set_float("v", -0.0f);
    EXPECT_TRUE(prefs.dirty()) << "-0 is a different float";
    ASSERT_TRUE(prefs.flush());
    EXPECT_TRUE(std::signbit(Prefs(file).get_float("v", 1)));

    fs::remove(file);
    EXPECT_TRUE(prefs.save());
    EXPECT_TRUE(fs::exists(file)) << "save writes even when clean";
    EXPECT_TRUE(log.entries().empty());
}

// A regular file named "blocker" stands where the parent folder is needed, so the write fails
// whatever rights the user has. Two failed flushes log one error; a successful one ends the
// streak, and the next failure brings the count to 2.
TEST_F(PrefsTest, FailedWritesKeepValuesAndReportOncePerStreak) {
    const fs::path blocker = dir / "blocker";
    ASSERT_TRUE(write_file_atomically(blocker, "a file where the folder should be"));
    Prefs prefs(blocker / "prefs.json");
    prefs.set_int("a", 1);
    EXPECT_FALSE(prefs.flush());
    EXPECT_FALSE(prefs.flush());
    EXPECT_TRUE(prefs.dirty());
    EXPECT_EQ(prefs.get_int("a"), 1);
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains(LogLevel::Error, (blocker / "prefs.json").string()));

    fs::remove(blocker);
    // The change is still pending after the failures, so flush writes it now, creating the folder
    // as well.
    EXPECT_TRUE(prefs.flush());
    EXPECT_FALSE(prefs.dirty());
    EXPECT_EQ(Prefs(blocker / "prefs.json").get_int("a"), 1);

    fs::remove_all(blocker);
    ASSERT_TRUE(write_file_atomically(blocker, "blocked again"));
    prefs.set_int("a", 2);
    EXPECT_FALSE(prefs.flush());
    EXPECT_EQ(log.count(LogLevel::Error), 2u) << "a new streak is reported again";
}

// The preferences file itself does not exist here, so the cleanup must not depend on finding one
// to load.
TEST_F(PrefsTest, StaleTemporariesAreRemovedAtLoad) {
    ASSERT_TRUE(write_file_atomically(dir / "prefs.json.tmp-Ab12Cd", "left by a crash"));
    const Prefs prefs(file);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp-Ab12Cd"));
}

// The byte ff never occurs in UTF-8. String values have the "bytes" form for such data, but a key
// is a JSON member name and has none, so the set is refused with an error and leaves nothing to
// write.
TEST_F(PrefsTest, KeysMustBeValidUtf8) {
    Prefs prefs(file);
    prefs.set_int("bad \xff key", 1);
    EXPECT_FALSE(prefs.has_key("bad \xff key"));
    EXPECT_FALSE(prefs.dirty());
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

// One kind of unusable file: name becomes part of the test's name, bytes is the whole content.
struct Damage {
    const char* name;
    std::string bytes;
    const char* says = "";  // in the warning, when given
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
// Without it a failure would dump the struct's raw bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Takes WithParamInterface rather than TestWithParam, which would bring in a second
// ::testing::Test base beside the one from PrefsTest.
class DamagedPrefs : public PrefsTest, public ::testing::WithParamInterface<Damage> {};

// Follows a damaged file through two launches. The first moves it aside, warns with both paths and
// can save normally, as the original is preserved; the second reads the new file and must not add
// another kept-aside copy.
TEST_P(DamagedPrefs, IsKeptAsideWithAWarningAndDefaultsAreUsed) {
    const std::string& bytes = GetParam().bytes;
    ASSERT_TRUE(write_file_atomically(file, bytes));
    {
        Prefs prefs(file);
        EXPECT_FALSE(prefs.has_key("a"));
        EXPECT_EQ(prefs.get_int("a", 9), 9);

        const std::vector<fs::path> aside = kept_aside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_THAT(read_file(aside[0]), Optional(bytes)) << "the original bytes are kept";
        ASSERT_EQ(log.count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.contains(LogLevel::Warning, file.string()));
        EXPECT_TRUE(log.contains(LogLevel::Warning, aside[0].string()));
        EXPECT_TRUE(log.contains(LogLevel::Warning, GetParam().says)) << log.entries()[0].text;

        prefs.set_int("a", 1);
        ASSERT_TRUE(prefs.save());
    }
    EXPECT_EQ(Prefs(file).get_int("a"), 1);
    ASSERT_EQ(kept_aside().size(), 1u);
    EXPECT_THAT(read_file(kept_aside()[0]), Optional(bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, DamagedPrefs,
    ::testing::Values(Damage{"Truncated", R"({"format": 1, "values": {"a": {"int": 2)", "line 1, column 40"},
                      Damage{"NumberTooLargeForADouble", "{\"format\": 1,\n \"values\": {\"a\": {\"float\": 1e309}}}",
                             "line 2, column 28: number overflow"},
                      Damage{"FormatTooLarge", R"({"format": -1e309, "values": {}})", "number overflow"},
                      Damage{"DeepNesting", R"({"format": 1, "values": {"a": {"text": )" + std::string(100000, '['),
                             "nesting deeper"},
                      Damage{"Empty", ""},
                      Damage{"BinaryJunk", std::string("\x00\xff\x13\x37junk\x80", 9)},
                      Damage{"NotAnObject", "[1, 2]"},
                      Damage{"UnknownFormat", R"({"format": 2, "values": {}})"},
                      Damage{"NoFormat", R"({"values": {}})"},
                      Damage{"NoValues", R"({"format": 1})"},
                      Damage{"ExtraMember", R"({"format": 1, "values": {}, "more": 0})"},
                      Damage{"TextAsInt", R"({"format": 1, "values": {"a": {"int": "5"}}})"},
                      Damage{"FractionAsInt", R"({"format": 1, "values": {"a": {"int": 1.5}}})"},
                      Damage{"IntTooLarge", R"({"format": 1, "values": {"a": {"int": 2147483648}}})"},
                      Damage{"IntTooSmall", R"({"format": 1, "values": {"a": {"int": -2147483649}}})"},
                      Damage{"FloatTooLarge", R"({"format": 1, "values": {"a": {"float": 3.4028236e38}}})"},
                      Damage{"FloatWord", R"({"format": 1, "values": {"a": {"float": "lots"}}})"},
                      Damage{"NumberAsText", R"({"format": 1, "values": {"a": {"text": 5}}})"},
                      Damage{"BadHex", R"({"format": 1, "values": {"a": {"bytes": "abc"}}})"},
                      Damage{"UnknownType", R"({"format": 1, "values": {"a": {"bool": true}}})"},
                      Damage{"TwoTypes", R"({"format": 1, "values": {"a": {"int": 1, "text": "1"}}})"},
                      Damage{"BareValue", R"({"format": 1, "values": {"a": 1}})"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(PrefsTest, AHugeFileIsKeptAsideUnread) {
    ASSERT_TRUE(write_file_atomically(file, "{}"));
    // 65 MiB is 68157440 bytes, just over the limit of 67108864. Resizing needs an existing file,
    // hence the small write first.
    std::filesystem::resize_file(file, 65u << 20);  // sparse: costs no disk and no time
    Prefs prefs(file);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "larger than 64 MiB"));
    ASSERT_EQ(kept_aside().size(), 1u);
    EXPECT_EQ(fs::file_size(kept_aside()[0]), 65u << 20);
}

// A read that fails for another reason than the content says nothing about the file: it may be
// whole. Nothing is kept aside and nothing is written over it; the next launch reads it again.
int fail_with_eio(const fs::path&) { return EIO; }

// Clears the hook even when an ASSERT leaves the test early; otherwise the fault would carry over
// into later tests.
struct ReadFaultReset {
    ~ReadFaultReset() { detail::set_read_fault_hook(nullptr); }
};

TEST_F(PrefsTest, AReadErrorKeepsTheFileAndWritesNothingOverIt) {
    const std::string coins = R"({"format": 1, "values": {"Money": {"int": 5000}}})";
    ASSERT_TRUE(write_file_atomically(file, coins));
    {
        ReadFaultReset reset;
        detail::set_read_fault_hook(&fail_with_eio);
        Prefs prefs(file);
        // Cleared right after the load, so the refused save and flush below follow from the failed
        // load and not from a fault still in force.
        detail::set_read_fault_hook(nullptr);
        EXPECT_EQ(prefs.get_int("Money", 0), 0) << "defaults for this run";
        EXPECT_TRUE(log.contains(LogLevel::Error, "cannot read preferences file"));
        EXPECT_TRUE(log.contains(LogLevel::Error, "Input/output error"));
        prefs.set_int("Money", 20);
        EXPECT_FALSE(prefs.save());
        EXPECT_FALSE(prefs.flush());
        EXPECT_EQ(prefs.get_int("Money"), 20) << "play goes on in memory";
    }
    EXPECT_TRUE(kept_aside().empty());
    EXPECT_THAT(read_file(file), Optional(coins));
    EXPECT_EQ(Prefs(file).get_int("Money"), 5000) << "the next launch has the coins back";
}

// Neither is damage to keep aside; a pipe once made the game wait at launch for a writer.
TEST_F(PrefsTest, AFolderOrPipeWhereTheFileShouldBeIsLeftAlone) {
    // Each round starts by removing what the last one made and clearing the log, so an earlier
    // error cannot satisfy the check. The second round uses a pipe, where a plain open for reading
    // would block until a writer came.
    for (const bool pipe : {false, true}) {
        fs::remove_all(file);
        log.clear();
        if (pipe)
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        else
            fs::create_directories(file / "inside");
        Prefs prefs(file);
        EXPECT_TRUE(log.contains(LogLevel::Error, "not a regular file")) << pipe;
        prefs.set_int("a", 1);
        EXPECT_FALSE(prefs.save());
        EXPECT_TRUE(kept_aside().empty());
        // Saving by renaming a new file over the path would replace the pipe, so the type is
        // checked after the refused save.
        EXPECT_EQ(fs::status(file).type(), pipe ? fs::file_type::fifo : fs::file_type::directory);
    }
}

// File names are commonly limited to 255 bytes. This one has 235 + 5 = 240; a temporary suffix
// like ".tmp-Ab12Cd" makes 251 and fits, while ".damaged-" makes 249 and leaves only 6 for the
// rest.
TEST_F(PrefsTest, DamagedFileThatCannotBeKeptAsideIsNeverOverwritten) {
    // Long enough that the kept-aside name exceeds the file system's limit, short enough to write.
    const fs::path long_name = dir / (std::string(235, 'p') + ".json");
    const std::string junk = "not json";
    ASSERT_TRUE(write_file_atomically(long_name, junk));
    // A control of the same length: if this write works, the failure below comes from the longer
    // kept-aside name.
    ASSERT_TRUE(write_file_atomically(dir / (std::string(235, 'q') + ".json"), "{}")) << "the name itself is fine";

    Prefs prefs(long_name);
    EXPECT_TRUE(log.contains(LogLevel::Error, "could not be kept aside"));
    prefs.set_int("a", 1);
    EXPECT_FALSE(prefs.save());
    EXPECT_FALSE(prefs.flush());
    // Refused writes leave the change pending, and the junk stays in place byte for byte.
    EXPECT_TRUE(prefs.dirty());
    EXPECT_EQ(prefs.get_int("a"), 1) << "the game keeps working in memory";
    EXPECT_THAT(read_file(long_name), Optional(junk));
    EXPECT_TRUE(log.contains(LogLevel::Error, "not overwritten"));
}

}  // namespace
}  // namespace engine::test
