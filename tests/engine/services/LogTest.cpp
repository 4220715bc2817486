/*
 * Checks how the shared log delivers messages, turns arguments into text, and treats captures and
 * the console. The dispatch tests register tagged listeners that write to one journal, then
 * compare its order after listeners were removed, were added, logged or threw during delivery. The
 * format tests read single messages back through a capture. The log and its console settings
 * outlive each test, so the fixture and helpers here undo what a test changed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/Log.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// Point is converted by a free to_string, which the log can find only through the argument's
// namespace; Named covers the member function form.
struct Point {
    int x;
};
std::string to_string(const Point& p) { return "P" + std::to_string(p.x); }

struct Named {
    std::string to_string() const { return "named"; }
};

// Has no to_string, so it is logged as its underlying number, 3.
enum class Colour { Red = 3 };

template <class... Args>
std::string text_of(const Args&... args) {
    // The capture lives for this one call, so entry 0 is the message just logged; at() throws if
    // nothing arrived.
    LogCapture capture;
    Log::info(args...);
    return capture.entries().at(0).text;
}

// Journals every call as "tag:text"; removes its listeners even when a test fails midway.
class LogDispatch : public ::testing::Test {
protected:
    // The listeners hold this fixture's address, so none may stay registered after it is gone. Ids
    // a test has removed itself are passed again here, so a second removal has to be harmless.
    ~LogDispatch() override {
        for (Log::ListenerId id : ids) Log::remove_listener(id);
    }
    Log::ListenerId add(std::string tag, std::function<void(std::string_view)> then = {}) {
        ids.push_back(Log::add_listener([this, tag, then](LogLevel, std::string_view text) {
            // Written before `then` runs, so anything logged from inside `then` appears after this
            // entry, and a listener that throws has still left its mark.
            seen.push_back(tag + ":" + std::string(text));
            if (then) then(text);
        }));
        return ids.back();
    }

    LogCapture quiet;
    std::vector<Log::ListenerId> ids;
    std::vector<std::string> seen;
};

TEST_F(LogDispatch, ListenersRunInTheOrderAddedUntilRemoved) {
    add("a");
    const Log::ListenerId b = add("b");
    add("c");
    Log::info("m");
    Log::remove_listener(b);
    Log::info("n");
    EXPECT_THAT(seen, ElementsAre("a:m", "b:m", "c:m", "a:n", "c:n"));
}

TEST_F(LogDispatch, ListenerRemovedDuringDispatchIsNotCalledAgain) {
    // Captured by reference, because the ids are known only after add returns; both are set before
    // the first message.
    Log::ListenerId self = 0;
    Log::ListenerId later = 0;
    self = add("a", [&](std::string_view) {
        Log::remove_listener(later);
        Log::remove_listener(self);
    });
    later = add("b");
    add("c");
    Log::info("m");
    Log::info("n");
    EXPECT_THAT(seen, ElementsAre("a:m", "c:m", "c:n"));
}

TEST_F(LogDispatch, ListenerAddedDuringDispatchStartsWithTheNextMessage) {
    bool added = false;
    add("a", [&](std::string_view) {
        // exchange returns the old value, so only the first message adds a listener; otherwise "n"
        // would add another.
        if (!std::exchange(added, true)) add("new");
    });
    Log::info("m");
    Log::info("n");
    EXPECT_THAT(seen, ElementsAre("a:m", "a:n", "new:n"));
}

TEST_F(LogDispatch, MessageLoggedInsideAListenerReachesOnlyTheOthers) {
    add("a", [](std::string_view text) {
        if (text == "outer") Log::warning("inner");
    });
    add("b");
    Log::info("outer");
    // "inner" is sent while "a" is still handling "outer", so "a" is skipped and "b" gets "inner"
    // at once, before its own turn for "outer".
    EXPECT_THAT(seen, ElementsAre("a:outer", "b:inner", "b:outer"));
    EXPECT_TRUE(quiet.contains(LogLevel::Warning, "inner"));
}

TEST_F(LogDispatch, ListenersThatAlwaysLogDoNotRecurse) {
    add("a", [](std::string_view) { Log::info("ea"); });
    add("b", [](std::string_view) { Log::info("eb"); });
    Log::info("x");
    // "x" reaches "a", whose "ea" goes to "b"; the "eb" sent from there finds both busy and is
    // journalled by neither. Then "x" reaches "b", whose "eb" goes to the now idle "a", and that
    // "ea" again finds both busy.
    EXPECT_THAT(seen, ElementsAre("a:x", "b:ea", "b:x", "a:eb"));
}

TEST_F(LogDispatch, ThrowingListenerDoesNotStopTheOthers) {
    add("a", [](std::string_view) { throw std::runtime_error("listener failed"); });
    add("b");
    Log::info("m");
    Log::info("n");
    // The exception ends inside the dispatch, and "a" stays registered: it receives "n" too.
    EXPECT_THAT(seen, ElementsAre("a:m", "b:m", "a:n", "b:n"));
}

TEST(LogFormat, ArgumentsAreConcatenated) {
    // A plain char is written as a character but an unsigned char as a number. 0.1f must stay
    // "0.1", not the longer digits it would show once widened to double. A null C string becomes
    // "(null)" instead of being read.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {text_of("a", std::string("b"), std::string_view("c"), 'd'), "abcd"},
        {text_of(-42, ' ', 7u, ' ', std::numeric_limits<std::uint64_t>::max()), "-42 7 18446744073709551615"},
        {text_of(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {text_of(static_cast<unsigned char>(65)), "65"},
        {text_of(0.1f), "0.1"},
        {text_of(1e-30f), "1e-30"},
        {text_of(0.1), "0.1"},
        {text_of(2.5, ' ', 1e21), "2.5 1e+21"},
        {text_of(true, ' ', false), "true false"},
        {text_of(static_cast<const char*>(nullptr)), "(null)"},
        {text_of(Point{4}, ' ', Named{}), "P4 named"},
        {text_of(LogLevel::Warning, ' ', Colour::Red), "warning 3"},
        {text_of(std::runtime_error("boom")), "boom"},
        {text_of(), ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
}

TEST(LogFormat, EachFunctionWritesItsLevel) {
    LogCapture capture;
    Log::info("i");
    Log::warning("w");
    Log::error("e");
    Log::exception(std::logic_error("what text"));
    Log::exception("while loading: ", std::runtime_error("bad"));
    Log::write(LogLevel::Error, "raw");
    // Stops the test on a wrong count, since the loop below indexes all six entries.
    ASSERT_EQ(capture.entries().size(), 6u);
    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::Info, "i"},      {LogLevel::Warning, "w"},
        {LogLevel::Error, "e"},     {LogLevel::Exception, "what text"},
        {LogLevel::Exception, "while loading: bad"}, {LogLevel::Error, "raw"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(capture.entries()[i].level, expected[i].first) << i;
        EXPECT_EQ(capture.entries()[i].text, expected[i].second) << i;
    }
}

TEST(LogCaptureTest, QueriesSeeWhatWasLoggedWhileAlive) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::warning("disk almost full");
        Log::warning("second");
        Log::error("gone");
        EXPECT_EQ(inner.count(LogLevel::Warning), 2u);
        EXPECT_EQ(inner.count(LogLevel::Info), 0u);
        EXPECT_TRUE(inner.contains("almost"));
        EXPECT_TRUE(inner.contains(LogLevel::Error, "gone"));
        EXPECT_FALSE(inner.contains(LogLevel::Warning, "gone"));
        inner.clear();
        EXPECT_TRUE(inner.entries().empty());
        EXPECT_FALSE(inner.contains("almost"));
    }
    Log::info("after");
    // Three messages from the inner block plus "after" make four; inner.clear() emptied only its
    // own list.
    EXPECT_EQ(outer.entries().size(), 4u) << "an ended capture must not affect the others";
    EXPECT_TRUE(outer.contains(LogLevel::Info, "after"));
}

// Restores the console settings a test changes.
struct ConsoleSettings {
    ConsoleSettings() : enabled(Log::console_enabled()), level(Log::console_level()) {}
    ~ConsoleSettings() {
        Log::set_console_enabled(enabled);
        Log::set_console_level(level);
    }
    bool enabled;
    LogLevel level;
};

TEST(LogConsole, WritesLevelTaggedLinesAtOrAboveTheChosenLevel) {
    // Declared ahead of the changes, so it reads the old settings and puts them back when the test
    // ends.
    ConsoleSettings restore;
    Log::set_console_enabled(true);
    Log::set_console_level(LogLevel::Warning);
    ::testing::internal::CaptureStderr();
    Log::info("hidden");
    Log::warning("shown");
    Log::exception("thrown");
    Log::set_console_enabled(false);
    Log::error("muted");
    // Back on before the captures, so the silence in the next block comes from the capture itself,
    // and the last check can tell restored from left off.
    Log::set_console_enabled(true);
    {
        LogCapture silent;
        Log::error("captured quietly");
    }
    {
        // With false the capture leaves the console alone, so this message is both captured and
        // printed.
        LogCapture loud(false);
        Log::error("captured loudly");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[warning] shown\n[exception] thrown\n[error] captured loudly\n");
    EXPECT_TRUE(Log::console_enabled()) << "a capture restores the console when it ends";
}

}  // namespace
}  // namespace engine::test
