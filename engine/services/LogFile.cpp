#include "engine/services/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The line that ends a file at its limit; room for it is kept below the limit.
std::string limit_line(std::size_t limit) {
    return "[warning] log file reached its limit of " + std::to_string(limit) +
           " bytes; later messages go to the console only\n";
}

}  // namespace

LogFile::LogFile(fs::path file, std::size_t limit) : file_(std::move(file)), limit_(limit) {
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    // Keep the last run's log. If it cannot be moved, append to it rather than truncate it.
    if (fs::file_size(file_, ec) > 0 && !ec) {
        fs::path previous = file_;
        previous += ".1";
        fs::rename(file_, previous, ec);
        if (ec) std::fprintf(stderr, "cannot keep the previous log as %s: %s\n", previous.c_str(), ec.message().c_str());
    }
    // Non-blocking: a pipe without a reader in the file's place must not stop the game starting.
    fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd_ < 0) {
        std::fprintf(stderr, "cannot open the log file %s: %s\n", file_.c_str(),
                     std::generic_category().message(errno).c_str());
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0) written_ = static_cast<std::size_t>(st.st_size);
    id_ = Log::add_listener([this](LogLevel level, std::string_view text) { write_line(level, text); });
}

LogFile::~LogFile() {
    if (id_) Log::remove_listener(id_);
    if (fd_ >= 0) ::close(fd_);
}

void LogFile::write_line(LogLevel level, std::string_view text) {
    if (stopped_) return;
    std::string line = "[";
    line += to_string(level);
    line += "] ";
    line += text;
    line += '\n';
    const std::string last = limit_line(limit_);
    if (written_ + line.size() + last.size() > limit_) {
        stopped_ = true;
        put(last);
        return;
    }
    if (!put(line)) stopped_ = true;  // a full disk: the console still has every message
}

bool LogFile::put(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
        written_ += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace engine
