/*
 * Exercises atomic file writes, reads, stale-temporary cleanup and the keep-aside rename on a real
 * folder with real processes. The crash tests fork a child that saves and dies by SIGKILL, and the
 * parent then reads what is left on disk. The failure tests run in-process and compare the folder
 * listing before and after a refused write. Two process-wide hooks are shared state: one runs on
 * the open temporary just before the rename, the other reports files put in place. A test that
 * sets a hook in its own process needs a guard object alive first, so that the hook is gone before
 * the next test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/services/SafeFile.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Optional;

// The lengths matter: this is 13 bytes and kNew is 39, so writing this one over kNew would show a
// leftover tail, and half of kNew is visibly neither text.
const std::string kOld = "old contents\n";
const std::string kNew = "new contents, longer than the old ones\n";

// Directory iteration has no defined order, so the names are sorted to let tests compare lists and
// pick entries by index. It looks one level deep and gives bare names, not paths.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ASSERT_TRUE needs a void function and returns from this helper alone: after a failed write the
// calling test is marked as failed but carries on.
void put(const fs::path& p, const std::string& bytes) { ASSERT_TRUE(write_file_atomically(p, bytes)); }

// Clearing the hook in a destructor covers the early return of a failed ASSERT as well; a hook
// left set would break the writes of later tests.
struct FaultHookReset {
    ~FaultHookReset() { detail::set_write_fault_hook(nullptr); }
};

TEST(SafeWrite, CreatesTheFileAndItsFoldersWithExactBytes) {
    TempDir dir;
    const fs::path target = dir / "a" / "b" / "save.bin";
    // The explicit length of 11 counts both zero bytes; without it the string would end at the
    // leading zero and be empty. The bare carriage return and newline would show a text-mode
    // translation.
    const std::string bytes("\0\xff\r\n\"text\"\0", 11);
    std::string error;
    ASSERT_TRUE(write_file_atomically(target, bytes, &error)) << error;
    EXPECT_THAT(read_file(target), Optional(bytes));
    EXPECT_THAT(names_in(target.parent_path()), ElementsAre("save.bin")) << "no temporary left behind";
}

TEST(SafeWrite, ReplacesOldContentKeepingItsPermissions) {
    TempDir dir;
    const fs::path target = dir / "prefs.json";
    // Longest content first, so the shorter write that follows can expose a tail. The mode must be
    // carried over because the rename puts a different file in the target's place.
    put(target, kNew);
    ::chmod(target.c_str(), 0640);
    put(target, kOld);
    EXPECT_THAT(read_file(target), Optional(kOld)) << "a shorter write must not leave a tail";
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits that stat keeps in the same field.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // An empty write must leave an existing file of zero bytes: read_file gives an empty string
    // for it, not nullopt.
    put(target, "");
    EXPECT_THAT(read_file(target), Optional(std::string()));
    EXPECT_THAT(names_in(dir.path()), ElementsAre("prefs.json"));
}

// A hook returns true to let the write go on and false to make it fail. SIGKILL can't be caught,
// so the return is there just to satisfy the signature.
bool kill_now(int) {
    std::raise(SIGKILL);
    return true;
}

// Cuts the 39 bytes of kNew to 19. If the cut fails, exit code 3 reaches the parent as a normal
// exit instead of a kill, so the test fails rather than passing on a full temporary.
bool kill_after_half(int fd) {
    // The temporary holds only part of the new bytes when the process dies.
    if (::ftruncate(fd, static_cast<off_t>(kNew.size() / 2)) != 0) std::_Exit(3);
    std::raise(SIGKILL);
    return true;
}

class KilledBeforeRename : public ::testing::TestWithParam<detail::WriteFaultHook> {};

TEST_P(KilledBeforeRename, LeavesThePreviousFileAndOnlyAStaleTemporary) {
    TempDir dir;
    const fs::path target = dir / "prefs.json";
    put(target, kOld);
    put(dir / "other.json.tmp-abc123", "x");  // another file's temporary
    put(dir / "prefs.json.tmp", "x");         // not one of ours: no dash

    // The hook is set after the fork, in the child's copy of memory, so the parent's stays unset
    // and needs no guard.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        detail::set_write_fault_hook(GetParam());
        write_file_atomically(target, kNew);
        // _Exit runs no destructors, so the child's copy of dir can't touch the folder that the
        // parent is about to inspect.
        std::_Exit(2);  // the hook did not kill us
    }
    int status = 0;
    // Blocks until the child is gone; the folder can't change under the checks below after that.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    EXPECT_THAT(read_file(target), Optional(kOld));
    std::vector<std::string> names = names_in(dir.path());
    ASSERT_EQ(names.size(), 4u);
    // A name sorts before longer names that begin with it, so the order is other.json.tmp-abc123,
    // prefs.json, prefs.json.tmp and then the temporary with its suffix, at index 3.
    EXPECT_THAT(names[3], ::testing::StartsWith("prefs.json.tmp-"));

    // The cleanup must match the target's own name plus ".tmp-", which spares both decoys and the
    // target itself.
    remove_stale_temporaries(target);
    EXPECT_THAT(names_in(dir.path()), ElementsAre("other.json.tmp-abc123", "prefs.json", "prefs.json.tmp"));
    EXPECT_THAT(read_file(target), Optional(kOld));
}

INSTANTIATE_TEST_SUITE_P(SafeWrite, KilledBeforeRename, ::testing::Values(&kill_now, &kill_after_half),
                         [](const auto& c) { return c.param == &kill_now ? "AtOnce" : "AfterHalfTheBytes"; });

// Save number n: a header, bytes that depend on n, a footer. Any mix of two saves or a cut-short
// one fails to match save(n) for the number its header claims.
std::string numbered_save(uint64_t n) {
    std::string out = "save " + std::to_string(n) + "\n";
    // Lengths run from 1000 to 60999 and jump about: save 0 has 1000 letters, save 1 has 8919,
    // save 7 has 56433 and save 8 has 4352. Successive saves therefore both grow and shrink.
    const size_t length = 1000 + (n * 7919) % 60000;
    // Going from n to n + 1 moves the letter at each position on by one, so bytes of neighbouring
    // saves can't pass for each other.
    for (size_t i = 0; i < length; ++i) out += static_cast<char>('a' + (n + i * 31) % 26);
    return out + "\nend " + std::to_string(n) + "\n";
}

std::optional<uint64_t> save_number(const std::string& bytes) {
    uint64_t n = 0;
    if (std::sscanf(bytes.c_str(), "save %" SCNu64, &n) != 1) return std::nullopt;
    // The header alone proves little, so the entire save is rebuilt from its number and compared.
    // A file that starts with "save 5" but lacks its footer gives nullopt.
    if (bytes != numbered_save(n)) return std::nullopt;
    return n;
}

// A child process saves again and again and is killed at a random moment, over a hundred times:
// wherever the kill lands (creating the temporary, writing, syncing, renaming), the file is a
// whole save and never an older one than before the round.
TEST(SafeWrite, KilledAtRandomMomentsTheFileIsAlwaysAWholeSave) {
    TempDir dir;
    const fs::path target = dir / "prefs.json";
    // The first child needs a whole save to continue from, or it exits with 3.
    put(target, numbered_save(0));
    // The fixed seed repeats the same delays from run to run, though scheduling still moves the
    // actual kill points.
    std::mt19937 random(20261224);
    uint64_t last = 0;
    for (int round = 0; round < 120; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            remove_stale_temporaries(target);  // as every start does
            const std::optional<std::string> text = read_file(target);
            // The count resumes from what is on disk, so numbers keep rising from round to round
            // and the parent can compare them with last.
            std::optional<uint64_t> n = text ? save_number(*text) : std::nullopt;
            if (!n) std::_Exit(3);
            // Far more saves than the parent waits for. Leaving the loop by itself, or through a
            // failed write, ends in a normal exit that the parent's SIGKILL check rejects.
            for (int i = 0; i < 100000; ++i)
                if (!write_file_atomically(target, numbered_save(++*n))) std::_Exit(4);
            std::_Exit(0);
        }
        // Spin, not sleep: a kill point anywhere within the first few saves.
        const auto delay = std::chrono::microseconds(random() % 3000);
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        // Stays 0 while the child runs, since waitpid with WNOHANG returns 0 then, and becomes its
        // pid once it is reaped. The kill below depends on this: a reaped pid may already belong
        // to another process.
        pid_t done = 0;
        while (done == 0 && std::chrono::steady_clock::now() - start < delay) done = ::waitpid(child, &status, WNOHANG);
        // Every tenth round lets at least one save land first, however slow the machine (a
        // sanitizer build under load may not finish one within the random delays at all).
        if (round % 10 == 9)
            while (done == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
                // Reads while the child is still saving. The loop ends once a newer whole save is
                // seen, or 10 seconds after the start of the round.
                const std::optional<std::string> now = read_file(target);
                const std::optional<uint64_t> at = now ? save_number(*now) : std::nullopt;
                if (at && *at > last) break;
                done = ::waitpid(child, &status, WNOHANG);
            }
        if (done == 0) {
            ::kill(child, SIGKILL);
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round << ": status " << status;

        const std::optional<std::string> text = read_file(target);
        ASSERT_TRUE(text) << "round " << round;
        const std::optional<uint64_t> n = save_number(*text);
        ASSERT_TRUE(n) << "round " << round << ": not a whole save (" << text->size() << " bytes)";
        // Equal is allowed, as the kill may land before the child has finished a single save.
        ASSERT_GE(*n, last) << "round " << round << ": an older save came back";
        last = *n;
    }
    // Rounds 9, 19 and so on up to 119 wait for progress, so this doesn't hang on lucky delays.
    EXPECT_GT(last, 0u) << "some saves completed between the kills";
    // No later child will clear what the last killed one left.
    remove_stale_temporaries(target);
    EXPECT_THAT(names_in(dir.path()), ElementsAre("prefs.json"));
}

// One refused write: setup builds the folder and names the target, reason is text that the error
// must contain, and kept is a file holding kOld that must read the same afterwards.
struct FailureCase {
    const char* name;
    std::function<fs::path(const TempDir&)> setup;  // returns the target to write
    const char* reason;
    const char* kept;  // an existing file that must survive, relative to the folder
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SafeWriteFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SafeWriteFailure, ReturnsFalseWithAMessageAndTouchesNothing) {
    TempDir dir;
    FaultHookReset reset;
    const fs::path target = GetParam().setup(dir);
    // Taken after setup, which creates files of its own, and with the reset guard already alive,
    // because setup may install a hook.
    const std::vector<std::string> before = names_in(dir.path());

    std::string error;
    EXPECT_FALSE(write_file_atomically(target, kNew, &error));
    EXPECT_THAT(error, HasSubstr(dir.path().string()));
    EXPECT_THAT(error, HasSubstr(GetParam().reason));
    EXPECT_EQ(names_in(dir.path()), before) << "the temporary must be removed";
    EXPECT_THAT(read_file(dir / GetParam().kept), Optional(kOld));
}

INSTANTIATE_TEST_SUITE_P(
    SafeWrite, SafeWriteFailure,
    ::testing::Values(
        FailureCase{"ParentIsAFile",
                    [](const TempDir& d) {
                        put(d / "keep", kOld);
                        return d / "keep" / "prefs.json";
                    },
                    "Not a directory", "keep"},
        FailureCase{"TargetIsAFolder",
                    [](const TempDir& d) {
                        // Writing a file below prefs.json creates prefs.json as a folder, and a
                        // file can't be renamed over a folder.
                        put(d / "prefs.json" / "keep", kOld);
                        return d / "prefs.json";
                    },
                    "Is a directory", "prefs.json/keep"},
        FailureCase{"FailsJustBeforeRename",
                    [](const TempDir& d) {
                        put(d / "keep", kOld);
                        // Must come after put, which goes through the same write and would be
                        // refused too.
                        detail::set_write_fault_hook([](int) { return false; });
                        return d / "keep";
                    },
                    "fault hook", "keep"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ReadFile, TellsMissingFromUnreadable) {
    TempDir dir;
    std::string error;
    // Shared by both calls on purpose: the first sets it to true, so the second has to write false
    // rather than leave it alone.
    bool missing = false;
    EXPECT_EQ(read_file(dir / "absent", &error, &missing), std::nullopt);
    EXPECT_TRUE(missing);
    EXPECT_THAT(error, HasSubstr("absent"));

    EXPECT_EQ(read_file(dir.path(), &error, &missing), std::nullopt);
    EXPECT_FALSE(missing);
    EXPECT_THAT(error, HasSubstr("not a regular file"));
}

// Local time far from UTC, so a stamp in local time would show.
struct FarTimeZone {
    // POSIX counts TZ offsets westward, so XYZ-9 is nine hours ahead of UTC. The old value is
    // copied into a string because setenv may invalidate the pointer that getenv returned.
    FarTimeZone() {
        if (const char* tz = std::getenv("TZ")) saved = tz;
        ::setenv("TZ", "XYZ-9", 1);
        ::tzset();
    }
    ~FarTimeZone() {
        if (saved) {
            ::setenv("TZ", saved->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    // Empty means TZ was not set at all, which the destructor restores by unsetting it; an empty
    // value would not be the same state.
    std::optional<std::string> saved;
};

// Same layout as the stamps under test. The fields have fixed width and run from year to second,
// so comparing the text compares the times.
std::string utc_stamp_now() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// all_of is true for an empty range, hence the separate test for emptiness.
bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool is_stamp(const std::string& s) {
    // The length is tested first, which keeps index 8 and both substr calls in range.
    return s.size() == 15 && s[8] == '-' && all_digits(s.substr(0, 8)) && all_digits(s.substr(9));
}

TEST(KeepAside, NeverReplacesAnEarlierKeptAsideFile) {
    TempDir dir;
    FarTimeZone tz;
    const fs::path target = dir / "prefs.json";
    // With this and the later upper bound, a stamp in local time would be nine hours ahead and
    // fail the check against utc_stamp_now.
    const std::string earliest = utc_stamp_now();
    std::set<fs::path> kept;
    // The three rounds usually fall within one second, so the stamp alone would give the same name
    // again; the optional "-N" keeps the names apart. Each round writes the target anew because
    // the last one moved it away.
    for (const std::string content : {"one", "two", "three"}) {
        put(target, content);
        std::string error;
        const fs::path aside = keep_aside(target, &error);
        ASSERT_FALSE(aside.empty()) << error;
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(aside.parent_path(), dir.path());
        const std::string name = aside.filename().string();
        const std::string prefix = "prefs.json.damaged-";
        ASSERT_TRUE(name.starts_with(prefix)) << name;
        const std::string stamp = name.substr(prefix.size(), 15);  // YYYYMMDD-HHMMSS, then maybe -N
        ASSERT_TRUE(is_stamp(stamp)) << name;
        const std::string rest = name.substr(prefix.size() + stamp.size());
        EXPECT_TRUE(rest.empty() || (rest.size() > 1 && rest[0] == '-' && all_digits(rest.substr(1)))) << name;
        EXPECT_GE(stamp, earliest) << "stamp is UTC";
        EXPECT_LE(stamp, utc_stamp_now()) << "stamp is UTC";
        kept.insert(aside);
    }
    // The set drops equal paths, so three entries prove three different names, and the contents
    // below prove that none was overwritten.
    ASSERT_EQ(kept.size(), 3u);
    std::multiset<std::string> contents;
    for (const fs::path& p : kept) contents.insert(read_file(p).value_or("?"));
    EXPECT_EQ(contents, (std::multiset<std::string>{"one", "three", "two"}));
}

TEST(KeepAside, MissingFileGivesEmptyPathAndAMessage) {
    TempDir dir;
    std::string error;
    EXPECT_EQ(keep_aside(dir / "absent", &error), fs::path());
    EXPECT_THAT(error, HasSubstr("absent"));
}

// The browser build copies its stored folder out when this hook fires: exactly once for each file
// put in place, with its path, and never for a write that failed.
std::vector<fs::path> g_written;
// The list is global and outlives a test, so it is emptied before the hook starts to fill it.
struct WrittenHookReset {
    WrittenHookReset() {
        g_written.clear();
        set_written_hook([](const fs::path& p) { g_written.push_back(p); });
    }
    ~WrittenHookReset() { set_written_hook(nullptr); }
};

TEST(WrittenHook, FiresOncePerFilePutInPlaceAndNotForAFailedWrite) {
    TempDir dir;
    WrittenHookReset hook;
    put(dir / "prefs.json", kOld);
    put(dir / "prefs.json", kNew);
    const fs::path aside = keep_aside(dir / "prefs.json");
    ASSERT_FALSE(aside.empty());
    put(dir / "blocker", kOld);
    EXPECT_FALSE(write_file_atomically(dir / "blocker" / "save.bin", kNew)) << "a file stands where a folder must";
    EXPECT_EQ(keep_aside(dir / "absent"), fs::path());
    // Four successes in order: two writes to one path count twice, and keep_aside reports the new
    // name, not the old one. The write below blocker and the absent file add nothing.
    EXPECT_THAT(g_written, ElementsAre(dir / "prefs.json", dir / "prefs.json", aside, dir / "blocker"));
}

}  // namespace
}  // namespace engine::test
