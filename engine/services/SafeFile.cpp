/*
 * Replaces, reads and sets aside whole files so that a failed write leaves the old content in
 * place. A write goes to a temporary beside the target, is synced, and only then renamed over it;
 * the folder is synced after that. remove_stale_temporaries later finds what an interrupted write
 * left behind by the same name prefix. Failures come back as return values with an optional
 * message, and hooks held in atomics report finished files or inject faults.
 */
#include "engine/services/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::atomic<detail::WriteFaultHook> g_fault_hook{nullptr};
std::atomic<detail::ReadFaultHook> g_read_fault_hook{nullptr};
std::atomic<WrittenHook> g_written_hook{nullptr};

// The hook is loaded once into a local, so a swap between test and call cannot leave a null to be
// called.
void written(const fs::path& path) {
    if (WrittenHook hook = g_written_hook.load()) hook(path);
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string reason(int err) { return std::generic_category().message(err); }

bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// write() may take only part: of 10 bytes it may accept 4, and the loop goes on with the other 6.
// On failure errno still tells the cause.
bool write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void sync_folder(const fs::path& folder) {
    // Best effort: the rename has already happened, and some file systems refuse to sync folders.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A bare file name has an empty parent, which stands for the working folder.
fs::path folder_of(const fs::path& path) {
    fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// Sorts by time as text, but two calls within a second can give the same stamp; keep_aside numbers
// such names.
std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// rename() that fails with EEXIST instead of replacing `to`.
int rename_no_replace(const fs::path& from, const fs::path& to) {
#ifndef __EMSCRIPTEN__
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only these two errors are taken as lack of support; EEXIST and the rest go to the caller in
    // errno.
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    // File system without RENAME_NOREPLACE (the browser's has no such call at all): check first
    // (racy, but only with another writer).
    std::error_code ec;
    if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

}  // namespace

bool write_file_atomically(const fs::path& path, std::string_view bytes, std::string* error) {
    if (path.filename().empty()) return fail(error, "cannot write " + quoted(path) + ": not a file name");
    const fs::path folder = folder_of(path);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(error, "cannot create folder " + quoted(folder) + ": " + ec.message());

    // In the target's own folder, because rename() cannot cross file systems. The ".tmp-" part
    // must match the prefix in remove_stale_temporaries.
    std::string temp = (folder / (path.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return fail(error, "cannot create a temporary file beside " + quoted(path) + ": " + reason(err));
    }
    temp = name.data();

    // err is taken by value before close() and unlink() can change errno. The target still has its
    // old content wherever this is called.
    auto abandon = [&](int err, std::string_view what, bool close_fd) {
        if (close_fd) ::close(fd);
        ::unlink(temp.c_str());
        return fail(error, "cannot write " + quoted(path) + ": " + std::string(what) + ": " + reason(err));
    };

    // Keep the permissions of the file being replaced; mkostemp's 0600 would otherwise stick.
    struct stat old{};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) return abandon(errno, "setting permissions", true);
    if (!write_all(fd, bytes)) return abandon(errno, "writing", true);
    // Before the rename: otherwise a power cut could leave the new name on data that never reached
    // the disk.
    if (::fsync(fd) != 0) return abandon(errno, "syncing", true);
    if (detail::WriteFaultHook hook = g_fault_hook.load(); hook && !hook(fd)) {
        return abandon(EIO, "interrupted by the fault hook", true);
    }
    // close() can still report a write error. The descriptor is gone either way, so abandon must
    // not close it again.
    if (::close(fd) != 0) return abandon(errno, "closing", false);
    if (::rename(temp.c_str(), path.c_str()) != 0) return abandon(errno, "replacing the old file", false);
    sync_folder(folder);
    written(path);
    return true;
}

// An empty file gives an empty string, not nullopt. missing separates a file that is not there
// from one that cannot be read, which Prefs::load treats quite differently.
std::optional<std::string> read_file(const fs::path& path, std::string* error, bool* missing) {
    if (missing) *missing = false;
    // Non-blocking, so a pipe put where a file should be is refused below instead of waiting for a
    // writer forever; reads of regular files are unaffected.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {  // ENOTDIR: a folder on the way is a file
            if (missing) *missing = true;
            fail(error, quoted(path) + " does not exist");
        } else {
            fail(error, "cannot open " + quoted(path) + ": " + reason(err));
        }
        return std::nullopt;
    }
    struct stat st{};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(error, "cannot read " + quoted(path) + ": not a regular file");
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    const detail::ReadFaultHook hook = g_read_fault_hook.load();
    // Asked once per call; a non-zero result is used as the errno of a failed read.
    const int injected = hook ? hook(path) : 0;
    for (;;) {
        const ssize_t n = injected ? (errno = injected, -1) : ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            fail(error, "cannot read " + quoted(path) + ": " + reason(err));
            return std::nullopt;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

// Tries the stamped name, then the same with -2, -3 and so on to -1000. An empty path means the
// file was not moved.
fs::path keep_aside(const fs::path& damaged, std::string* error) {
    const std::string base = damaged.filename().string() + ".damaged-" + utc_stamp();
    const fs::path folder = folder_of(damaged);
    for (int n = 1; n <= 1000; ++n) {
        const fs::path candidate = folder / (n == 1 ? base : base + "-" + std::to_string(n));
        if (rename_no_replace(damaged, candidate) == 0) {
            sync_folder(folder);
            written(candidate);
            return candidate;
        }
        // Only a taken name leads to another try; any other error ends the search.
        if (const int err = errno; err != EEXIST) {
            fail(error, "cannot move " + quoted(damaged) + " to " + quoted(candidate) + ": " + reason(err));
            return {};
        }
    }
    fail(error, "cannot move " + quoted(damaged) + " aside: too many earlier copies named " + base);
    return {};
}

// Must not run while target is being written: a temporary in use looks the same and would be
// deleted.
void remove_stale_temporaries(const fs::path& target) {
    const std::string prefix = target.filename().string() + ".tmp-";
    std::error_code ec;
    fs::directory_iterator it(folder_of(target), ec);
    if (ec) return;
    // Collected first, as deleting during the walk leaves open what the iterator still returns.
    std::vector<fs::path> stale;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.starts_with(prefix) && it->is_regular_file(ec)) {
            stale.push_back(it->path());
        }
    }
    for (const fs::path& p : stale) fs::remove(p, ec);
}

// Returns the previous hook so that the caller can put it back.
WrittenHook set_written_hook(WrittenHook hook) { return g_written_hook.exchange(hook); }

namespace detail {
WriteFaultHook set_write_fault_hook(WriteFaultHook hook) { return g_fault_hook.exchange(hook); }
ReadFaultHook set_read_fault_hook(ReadFaultHook hook) { return g_read_fault_hook.exchange(hook); }
}  // namespace detail

}  // namespace engine
