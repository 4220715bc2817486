/*
 * Checks the process-wide state that App keeps: the data directory, the opened addresses and the
 * quit and development host flags. That state outlives a single test, so the fixture resets it
 * before and after each one. A data directory set by code wins over the environment, and tests
 * that change variables call reset_for_tests() before reading it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/SafeFile.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    ~ScopedEnv() {
        // Goes backwards so that the oldest value is written last. A variable changed from 1 to 2
        // to 3 has saved 1 and 2: restoring 2, then 1, ends where it began.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }
    // A null value removes the variable, while an empty string leaves it set but empty.
    void set(const std::string& name, const char* value) {
        const char* old = std::getenv(name.c_str());
        // Copied before the change, because the pointer from getenv may not survive setenv.
        // nullopt records that the variable was not set at all.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            ::setenv(name.c_str(), value, 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class AppTest : public ::testing::Test {
protected:
    AppTest() { App::reset_for_tests(); }
    ~AppTest() override { App::reset_for_tests(); }
    LogCapture log;
};

// A null pointer means the variable is unset for that case.
struct EnvCase {
    const char* zelk;
    const char* xdg;
    const char* home;
    const char* expected;
};

TEST_F(AppTest, DataDirectoryDefaultFollowsTheEnvironment) {
    // ZELK_DATA_DIR is taken as it stands, then XDG_DATA_HOME with zelk added, then
    // .local/share/zelk under HOME. An empty value counts as unset, and a relative XDG_DATA_HOME
    // is passed over.
    const std::vector<EnvCase> cases = {
        {"/games/zelk", "/xdg", "/home/p", "/games/zelk"},
        {nullptr, "/xdg", "/home/p", "/xdg/zelk"},
        {"", "/xdg", "/home/p", "/xdg/zelk"},
        {nullptr, nullptr, "/home/p", "/home/p/.local/share/zelk"},
        {nullptr, "relative/xdg", "/home/p", "/home/p/.local/share/zelk"},
        {nullptr, "", "/home/p", "/home/p/.local/share/zelk"},
    };
    for (const EnvCase& c : cases) {
        // Made anew for each case, so its variables are restored before the next case saves them.
        ScopedEnv env;
        env.set("ZELK_DATA_DIR", c.zelk);
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        // Keeps a directory settled under an earlier case from answering for this one.
        App::reset_for_tests();
        EXPECT_EQ(App::data_directory(), fs::path(c.expected))
            << (c.zelk ? c.zelk : "-") << " " << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
    }
}

TEST_F(AppTest, DataDirectorySettingWinsUntilReset) {
    ScopedEnv env;
    env.set("ZELK_DATA_DIR", "/from/env");
    App::reset_for_tests();
    TempDir dir;
    // Neither level exists yet, so ensure_data_directory() has to create both.
    App::set_data_directory(dir / "made" / "here");
    EXPECT_EQ(App::data_directory(), dir / "made" / "here");
    EXPECT_TRUE(App::ensure_data_directory());
    EXPECT_TRUE(fs::is_directory(dir / "made" / "here"));
    // env is still in scope, so the variable's directory comes back once the setting is gone.
    App::reset_for_tests();
    EXPECT_EQ(App::data_directory(), fs::path("/from/env"));
}

TEST_F(AppTest, EnsureDataDirectoryReportsAFileInTheWay) {
    TempDir dir;
    // A plain file holds the path, so no directory can be made there. The failure has to reach
    // both the caller's string and the log.
    ASSERT_TRUE(write_file_atomically(dir / "taken", "a file"));
    App::set_data_directory(dir / "taken");
    std::string error;
    EXPECT_FALSE(App::ensure_data_directory(&error));
    EXPECT_THAT(error, ::testing::HasSubstr((dir / "taken").string()));
    EXPECT_TRUE(log.contains(LogLevel::Error, (dir / "taken").string()));
}

TEST_F(AppTest, AFolderThatTakesNoFilesIsNotWritableWhateverItsOwner) {
    TempDir dir;
    App::set_data_directory(dir.path());
    EXPECT_TRUE(App::data_directory_writable());
    EXPECT_TRUE(fs::is_empty(dir.path())) << "the probe was left behind";
    // In process 42 these are .zelk-write-test-42-0 to .zelk-write-test-42-2. The probe has to
    // cope with names that are already taken.
    for (int n = 0; n < 3; ++n)  // what a crashed run of the same process id may have left
        ASSERT_TRUE(write_file_atomically(dir / (".zelk-write-test-" + std::to_string(::getpid()) + "-" + std::to_string(n)), ""));
    EXPECT_TRUE(App::data_directory_writable());

    // /proc takes no new files, even for root (who ignores permission bits).
    App::set_data_directory("/proc");
    std::string error;
    EXPECT_FALSE(App::data_directory_writable(&error));
    EXPECT_THAT(error, ::testing::HasSubstr("'/proc'"));
}

TEST_F(AppTest, OpenUrlIsRecordedAndHandedToTheHandler) {
    App::open_url("https://example.org/a");
    EXPECT_TRUE(log.contains(LogLevel::Info, "https://example.org/a")) << "the default handler logs";

    std::vector<std::string> handled;
    // The view is copied into a string, as it need not outlive the call. handled is captured by
    // reference and has to live until the handler is replaced.
    App::set_open_url_handler([&](std::string_view url) { handled.emplace_back(url); });
    App::open_url("mailto:team@example.org");
    EXPECT_THAT(handled, ElementsAre("mailto:team@example.org"));
    // Addresses are recorded in order whichever handler is installed, so the one opened under the
    // default handler is listed too.
    EXPECT_THAT(App::opened_urls(), ElementsAre("https://example.org/a", "mailto:team@example.org"));

    App::clear_opened_urls();
    EXPECT_TRUE(App::opened_urls().empty());
    App::reset_for_tests();
    // Leaves only what follows in the log, so the last check cannot match an earlier entry.
    log.clear();
    App::open_url("https://example.org/b");
    EXPECT_THAT(handled, ElementsAre("mailto:team@example.org")) << "reset restores the default handler";
    EXPECT_TRUE(log.contains("https://example.org/b"));
}

TEST_F(AppTest, QuitAndDevelopmentHostFlags) {
    EXPECT_FALSE(App::quit_requested());
    App::quit();
    EXPECT_TRUE(App::quit_requested());
    App::reset_quit();
    EXPECT_FALSE(App::quit_requested());

    EXPECT_FALSE(App::is_development_host());
    App::set_development_host(true);
    // Both flags are set before the reset, so a reset that cleared only one of them would fail.
    App::quit();
    EXPECT_TRUE(App::is_development_host());
    App::reset_for_tests();
    EXPECT_FALSE(App::is_development_host());
    EXPECT_FALSE(App::quit_requested());
}

}  // namespace
}  // namespace engine::test
