/*
 * Checks the log file as a listener of the shared log: messages go through Log, and the tests read
 * the files back from a temporary folder. They cover keeping the previous run, the size limit, and
 * a file that cannot be opened or written.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine/services/LogFile.h"
#include "engine/services/SafeFile.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Optional;

class LogFileTest : public ::testing::Test {
protected:
    LogCapture quiet;  // keeps the console clean; the file listener still gets every message
    TempDir dir;
    // Built from dir, so it must stay declared after it.
    fs::path file = dir / "zelk.log";
};

TEST_F(LogFileTest, ThePreviousRunsLogIsKeptBesideTheNewOne) {
    ASSERT_TRUE(write_file_atomically(file, "[info] run one\n"));
    {
        // Opening moves the existing file to zelk.log.1; the block ends the log before the files
        // are read.
        LogFile log(file);
        Log::info("run two");
    }
    EXPECT_THAT(read_file(file), Optional(std::string("[info] run two\n")));
    EXPECT_THAT(read_file(dir / "zelk.log.1"), Optional(std::string("[info] run one\n")));
    {
        LogFile log(file);
        Log::warning("run three");
    }
    EXPECT_THAT(read_file(dir / "zelk.log.1"), Optional(std::string("[info] run two\n"))) << "one previous run is kept";
    EXPECT_THAT(read_file(file), Optional(std::string("[warning] run three\n")));
}

TEST_F(LogFileTest, StopsAtItsLimitWithALastLineSayingSo) {
    constexpr std::size_t limit = 400;
    {
        LogFile log(file, limit);
        // All 100 lines would take 2490 bytes (10 of 24 and 90 of 25), and the closing notice has
        // to fit within the 400 as well.
        for (int i = 0; i < 100; ++i) Log::info("message number ", i);
    }
    const std::string text = read_file(file).value_or("");
    EXPECT_LE(text.size(), limit);
    EXPECT_THAT(text, HasSubstr("[info] message number 0\n"));
    EXPECT_THAT(text, EndsWith("reached its limit of 400 bytes; later messages go to the console only\n"));
    EXPECT_THAT(text, Not(HasSubstr("message number 99")));
}

TEST_F(LogFileTest, APipeWithoutAReaderInItsPlaceDoesNotHoldUpTheStart) {
    // A blocking open of a pipe for writing waits for a reader, so it would hang here rather than
    // fail.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    LogFile log(file);
    EXPECT_FALSE(log.open());
    Log::info("goes on");
}

TEST_F(LogFileTest, AFullDiskStopsTheFileButNotTheGame) {
    // Linux opens /dev/full normally and fails the writes with no space left, so the error comes
    // only after opening.
    LogFile log("/dev/full");
    ASSERT_TRUE(log.open());
    Log::error("nowhere to go");
    Log::error("still running");
    EXPECT_TRUE(quiet.contains("still running")) << "other listeners still get every message";
}

}  // namespace
}  // namespace engine::test
