#pragma once
// What the external services were asked, one JSON object a line:
//   {"frame": 12, "service": "haptics", "call": "light", "args": {}}
// Each line is appended to the file as it happens, in one write, so a crash keeps every earlier
// line; a line a crash cut short is ended before the next run appends. The same events are kept
// in memory (the most recent memory_limit) for tests and tools. A file that reaches file_limit ends
// with an {"service": "events", "call": "file_full"} line and is kept as <name>.1, and a new file
// starts: the newest events stay on disk within twice the limit. Game thread only.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class EventLog {
public:
    struct Event {
        uint64_t frame;
        std::string service;
        std::string call;
        std::string args;  // a JSON object
        std::string line;  // as written, without the newline
    };
    static constexpr size_t memory_limit = 100000;
    static constexpr std::string_view default_file_name = "events.jsonl";
    static constexpr size_t default_file_limit = 16u << 20;

    EventLog() = default;
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Empty (the default): events.jsonl in the data directory, following it when it changes.
    void set_file(std::filesystem::path file);
    // File writes can be switched off, leaving the memory copy only.
    void set_writing(bool writing) { writing_ = writing; }
    void set_file_limit(size_t bytes) { file_limit_ = bytes; }
    // How many recent events the memory copy keeps (at least 10; memory_limit by default).
    void set_memory_limit(size_t events) { memory_limit_ = events < 10 ? 10 : events; }

    // `args` is a JSON object's text; anything else is kept as {"text": args}. The frame is the
    // current world's.
    void record(std::string_view service, std::string_view call, std::string_view args = "{}");

    const std::vector<Event>& events() const { return events_; }
    std::vector<Event> of(std::string_view service) const;
    void clear() { events_.clear(); }  // the memory copy; the file keeps its lines

private:
    friend struct EventLogAccess;
    void append(uint64_t frame, std::string_view service, std::string_view call, std::string args, std::string line);
    void write_line(uint64_t frame, const std::string& line);
    void close_file();

    std::filesystem::path chosen_;
    std::filesystem::path open_path_;
    int fd_ = -1;
    size_t file_size_ = 0;  // of the open file
    size_t file_limit_ = default_file_limit;
    size_t memory_limit_ = memory_limit;
    bool failed_ = false;  // for open_path_: reported once, then memory only
    bool writing_ = true;
    std::vector<Event> events_;
};

}  // namespace engine
