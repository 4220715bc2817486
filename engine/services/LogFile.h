#pragma once
// Every log message also goes to a file in the data directory, one line each. The previous run's
// file is kept as `<name>.1` (a full disk then costs this run's log, never the last one), and the
// file stops growing at a size limit with a last line saying so. Main thread only.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/services/Log.h"

namespace engine {

class LogFile {
public:
    static constexpr std::size_t default_limit = 8u << 20;

    explicit LogFile(std::filesystem::path file, std::size_t limit = default_limit);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool open() const { return fd_ >= 0; }
    const std::filesystem::path& file() const { return file_; }

private:
    void write_line(LogLevel level, std::string_view text);
    bool put(std::string_view bytes);

    std::filesystem::path file_;
    std::size_t limit_;
    std::size_t written_ = 0;
    int fd_ = -1;
    bool stopped_ = false;  // the limit was reached or a write failed: nothing more goes in
    Log::ListenerId id_ = 0;
};

}  // namespace engine
