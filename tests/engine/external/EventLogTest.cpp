/*
 * Drives an EventLog through record() and compares its two outputs, the JSON lines on disk and the
 * events held in memory. The fixture's frames() advances the frame number stored with an event,
 * and file_lines() reads the file back while the log is still in use. Later tests put obstacles in
 * the way: a cut-off last line, a path that cannot be opened, malformed arguments, a size limit
 * and a pipe. With an unopenable path or an unread pipe, the events must still be kept in memory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/external/EventLog.h"
#include "tests/engine/external/ServicesFixture.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using nlohmann::json;

class EventLogTest : public ServicesTest {
protected:
    // The object under test. The fixture's similarly named log holds the messages that were
    // logged, which is where warnings are counted.
    EventLog log_;
};

TEST_F(EventLogTest, EachEventIsALineWrittenAsItHappensWithItsFrame) {
    log_.record("haptics", "light");
    frames(2);
    log_.record("analytics", "design_event", R"({"id": "Game Completed"})");
    std::vector<std::string> lines = file_lines();
    ASSERT_EQ(lines.size(), 2u);  // on disk before anything closes the file
    frames();
    log_.record("bridge", "openAd", R"({"arguments": ["reward"], "answer": null})");

    lines = file_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"frame":0,"service":"haptics","call":"light","args":{}})");
    // Compared as raw text, so key order and spacing count: the space after the colon in the
    // arguments passed is gone from the written line.
    EXPECT_EQ(lines[1], R"({"frame":2,"service":"analytics","call":"design_event","args":{"id":"Game Completed"}})");
    EXPECT_EQ(json::parse(lines[2])["frame"], 3);
    ASSERT_EQ(log_.events().size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(log_.events()[i].line, lines[i]);
    EXPECT_EQ(log_.events()[2].frame, 3u);
    EXPECT_EQ(log_.events()[2].service, "bridge");
    EXPECT_EQ(log_.events()[2].call, "openAd");
    EXPECT_EQ(json::parse(log_.events()[2].args), json::parse(R"({"arguments": ["reward"], "answer": null})"));
}

TEST_F(EventLogTest, TheMemoryCopyKeepsTheNewestWithinItsLimitAndTheFileEverything) {
    log_.set_memory_limit(10);
    for (int i = 0; i < 25; ++i) log_.record("haptics", "light", "{\"n\": " + std::to_string(i) + "}");
    // An upper bound, so old events may be dropped in blocks; what is left must end with 24 and
    // rise by one without gaps.
    ASSERT_LE(log_.events().size(), 10u);
    ASSERT_FALSE(log_.events().empty());
    EXPECT_EQ(json::parse(log_.events().back().args)["n"], 24);
    for (size_t i = 1; i < log_.events().size(); ++i)
        EXPECT_EQ(json::parse(log_.events()[i].args)["n"], json::parse(log_.events()[i - 1].args)["n"].get<int>() + 1);
    EXPECT_EQ(file_lines().size(), 25u);
}

TEST_F(EventLogTest, AppendsToEarlierRunsAndEndsALineACrashCutShort) {
    // The second line has no newline. The log must end it before writing, or the new event would
    // be glued to the fragment and lost to a JSON reader.
    std::ofstream(dir / "events.jsonl") << "{\"frame\":7,\"service\":\"haptics\",\"call\":\"light\",\"args\":{}}\n{\"frame\":8,\"serv";
    log_.record("haptics", "heavy");
    EXPECT_THAT(file_lines(), ElementsAre(R"({"frame":7,"service":"haptics","call":"light","args":{}})",
                                          R"({"frame":8,"serv)",
                                          R"({"frame":0,"service":"haptics","call":"heavy","args":{}})"));
}

TEST_F(EventLogTest, FollowsTheDataDirectoryUnlessGivenAFile) {
    log_.record("haptics", "light");
    TempDir other;
    App::set_data_directory(other.path());
    log_.record("haptics", "medium");
    // The test does not create the directory "chosen", so the log has to do so before it can open
    // the file.
    log_.set_file(dir / "chosen" / "log.jsonl");
    log_.record("haptics", "heavy");
    EXPECT_EQ(file_lines().size(), 1u);
    std::ifstream moved(other / "events.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(moved, line));
    EXPECT_EQ(json::parse(line)["call"], "medium");
    std::ifstream chosen(dir / "chosen" / "log.jsonl");
    ASSERT_TRUE(std::getline(chosen, line));
    EXPECT_EQ(json::parse(line)["call"], "heavy");
}

TEST_F(EventLogTest, AnUnwritableFileIsOneWarningAndTheMemoryCopyGoesOn) {
    std::ofstream(dir / "plain-file") << "x";
    // A regular file stands where a directory is needed, so opening fails. Both records meet that
    // failure, yet one warning is logged.
    log_.set_file(dir / "plain-file" / "events.jsonl");
    log_.record("haptics", "light");
    log_.record("haptics", "medium");
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "plain-file/events.jsonl: cannot be opened"));
    EXPECT_TRUE(log.contains("events are kept in memory only"));
    EXPECT_EQ(log_.events().size(), 2u);
}

TEST_F(EventLogTest, ArgumentsThatAreNoJsonObjectAreKeptAsText) {
    // Well-formed but nested 100,000 levels deep, which could exhaust the stack of a recursive
    // parser; it is expected back as text.
    const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    struct Case {
        const char* args;
        json expected;
    };
    // 1e309 is beyond the range of a double, so that object falls back to text although its syntax
    // is fine. Empty arguments also become a text, not {}.
    for (const Case& c : {Case{"not json", {{"text", "not json"}}}, Case{"[1, 2]", {{"text", "[1, 2]"}}},
                          Case{"", {{"text", ""}}}, Case{R"({"ok": true})", {{"ok", true}}},
                          Case{R"({"n": 1e309})", {{"text", R"({"n": 1e309})"}}},
                          Case{deep.c_str(), {{"text", deep}}}}) {
        log_.record("test", "call", c.args);
        EXPECT_EQ(json::parse(log_.events().back().line)["args"], c.expected) << c.args;
    }
}

TEST_F(EventLogTest, BrokenTextIsReplacedNotRefused) {
    // 0xC3 opens a two-byte UTF-8 sequence, but a quote follows. By default nlohmann::json throws
    // on such bytes when dumping as well as when parsing, so keeping the text also means replacing
    // the byte.
    log_.record("test", "call", "{\"text\": \"caf\xc3\"}");  // invalid in the JSON itself: kept as text
    const std::string line = log_.events().back().line;
    EXPECT_NO_THROW(json::parse(line));
    EXPECT_EQ(file_lines().back(), line);
}

TEST_F(EventLogTest, AFullFileIsEndedKeptAsideAndStartedAgain) {
    constexpr size_t limit = 1000;
    log_.set_file_limit(limit);
    // A line takes about 80 bytes, so 40 events come to about 3,200 and the 1,000-byte file fills
    // several times. The file kept aside therefore cannot simply collect all earlier events.
    for (int i = 0; i < 40; ++i) log_.record("analytics", "design_event", R"({"id": "step )" + std::to_string(i) + "\"}");
    const std::vector<std::string> current = file_lines();
    std::vector<std::string> previous;
    {
        std::ifstream in(dir / "events.jsonl.1");
        for (std::string line; std::getline(in, line);) previous.push_back(line);
    }
    ASSERT_FALSE(previous.empty());
    ASSERT_FALSE(current.empty());
    // The limit covers the closing file_full line too, so room for it has to be held back.
    EXPECT_LE(std::filesystem::file_size(dir / "events.jsonl"), limit);
    EXPECT_LE(std::filesystem::file_size(dir / "events.jsonl.1"), limit);
    const json end = json::parse(previous.back());
    EXPECT_EQ(end["service"], "events");
    EXPECT_EQ(end["call"], "file_full");
    EXPECT_EQ(end["args"]["kept_as"], "events.jsonl.1");
    EXPECT_EQ(json::parse(current.back())["args"]["id"], "step 39") << "the newest events are on disk";
    EXPECT_EQ(json::parse(current.front())["service"], "analytics") << "the new file starts with an event";
    EXPECT_EQ(log.count(LogLevel::Warning), 0u);
}

TEST_F(EventLogTest, APipeNobodyReadsInTheFilesPlaceNeverHoldsUpTheGame) {
    // Opening a pipe for writing normally waits for a reader, and writing to a full one waits for
    // space; either would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "events.jsonl").c_str(), 0600), 0);
    const std::string args = R"({"text": ")" + std::string(10000, 'x') + "\"}";
    for (int i = 0; i < 20; ++i) log_.record("test", "call", args);  // more than a pipe holds
    EXPECT_EQ(log_.events().size(), 20u);
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace engine::test
