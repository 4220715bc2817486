#include "engine/external/EventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/core/World.h"
#include "engine/external/detail/EventJson.h"
#include "engine/services/App.h"
#include "engine/services/JsonParse.h"
#include "engine/services/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Kept free below the limit for the line that ends a full file.
constexpr size_t kRotationLineRoom = 160;

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

struct EventLogAccess {
    static void record(EventLog& log, std::string_view service, std::string_view call, const detail::EventArgs& args) {
        const uint64_t frame = detail::current_frame();
        detail::EventArgs line;
        line["frame"] = frame;
        line["service"] = service;
        line["call"] = call;
        line["args"] = args.is_object() ? args : detail::EventArgs::object();
        log.append(frame, service, call, detail::dump_json(line["args"]), detail::dump_json(line));
    }
};

namespace detail {

uint64_t current_frame() {
    World* w = World::current();
    return w ? w->frame_count() : 0;
}

std::string dump_json(const EventArgs& value) { return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

void record_event(EventLog& log, std::string_view service, std::string_view call, const EventArgs& args) {
    EventLogAccess::record(log, service, call, args);
}

}  // namespace detail

EventLog::~EventLog() { close_file(); }

void EventLog::set_file(fs::path file) { chosen_ = std::move(file); }

void EventLog::record(std::string_view service, std::string_view call, std::string_view args) {
    detail::EventArgs parsed;
    if (parse_json_text(args, parsed) || !parsed.is_object()) parsed = detail::EventArgs{{"text", args}};
    EventLogAccess::record(*this, service, call, parsed);
}

std::vector<EventLog::Event> EventLog::of(std::string_view service) const {
    std::vector<Event> out;
    for (const Event& e : events_)
        if (e.service == service) out.push_back(e);
    return out;
}

void EventLog::append(uint64_t frame, std::string_view service, std::string_view call, std::string args,
                      std::string line) {
    write_line(frame, line);
    if (events_.size() >= memory_limit_)
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(memory_limit_ / 10));
    events_.push_back({frame, std::string(service), std::string(call), std::move(args), std::move(line)});
}

void EventLog::write_line(uint64_t frame, const std::string& line) {
    if (!writing_) return;
    fs::path target = chosen_.empty() ? App::data_directory() / default_file_name : chosen_;
    if (target != open_path_) {
        close_file();
        open_path_ = std::move(target);
        failed_ = false;
    }
    if (failed_) return;
    auto fail = [&](const char* what) {
        failed_ = true;  // first, so that a listener of the warning recording an event cannot loop
        const std::string reason = std::strerror(errno);
        close_file();
        Log::warning("event log ", open_path_.string(), ": ", what, " (", reason, "); events are kept in memory only");
    };
    if (fd_ < 0) {
        std::error_code ec;
        if (open_path_.has_parent_path()) fs::create_directories(open_path_.parent_path(), ec);
        // Non-blocking: a pipe in the file's place would otherwise stop the game once it is full.
        fd_ = ::open(open_path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd_ < 0) return fail("cannot be opened");
        // A line that a crash cut short is ended, so the next one starts a line of its own.
        struct stat st {};
        char last = '\n';
        file_size_ = ::fstat(fd_, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
        if (file_size_ > 0 && ::pread(fd_, &last, 1, st.st_size - 1) == 1 && last != '\n') {
            if (!write_all(fd_, "\n")) return fail("cannot be written");
            ++file_size_;
        }
    }
    std::string out;
    out.reserve(line.size() + 1);
    out += line;
    out += '\n';
    if (file_size_ > 0 && file_size_ + out.size() + kRotationLineRoom > file_limit_) {
        // Full: a last line says where the rest went, the file becomes <name>.1 (replacing an older
        // one) and a new file starts, so the newest events are always on disk and the size is bounded.
        fs::path previous = open_path_;
        previous += ".1";
        detail::EventArgs end;
        end["frame"] = frame;
        end["service"] = "events";
        end["call"] = "file_full";
        end["args"] = {{"limit", file_limit_}, {"kept_as", previous.filename().string()}};
        const std::string end_line = detail::dump_json(end) + "\n";
        const bool ended = write_all(fd_, end_line);
        close_file();
        if (!ended || ::rename(open_path_.c_str(), previous.c_str()) != 0) return fail("cannot be rotated");
        fd_ = ::open(open_path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd_ < 0) return fail("cannot be opened");
        file_size_ = 0;
    }
    if (!write_all(fd_, out)) return fail("cannot be written");
    file_size_ += out.size();
}

void EventLog::close_file() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace engine
