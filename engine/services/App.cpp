/*
 * Keeps the process-wide settings behind App's static calls in one AppState, built on first use.
 * Its mutex guards the data folder, the URL handler and the recorded URLs, while the quit and
 * development flags are atomics used without it. The folder's path is worked out from the
 * environment on first request and then kept, so later changes to the variables have no effect
 * until a reset. Both folder checks fetch the path through data_directory() and do their disk work
 * after the lock is released.
 */
#include "engine/services/App.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>

#include "engine/services/Log.h"

#ifndef ZELK_VERSION_TEXT
#define ZELK_VERSION_TEXT "0.0.0-dev"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

// An unset variable reads the same as an empty one. The view points into the environment, so use
// it before anything changes that variable.
std::string_view env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

fs::path default_data_directory() {
    if (std::string_view dir = env("ZELK_DATA_DIR"); !dir.empty()) return fs::path(dir);
    // Relative XDG paths are invalid by that convention and are ignored.
    if (fs::path xdg(env("XDG_DATA_HOME")); xdg.is_absolute()) return xdg / "zelk";
    if (std::string_view home = env("HOME"); !home.empty()) return fs::path(home) / ".local" / "share" / "zelk";
    Log::warning("neither ZELK_DATA_DIR, XDG_DATA_HOME nor HOME is set; keeping data in ./zelk-data");
    // Relative, so which folder this means depends on the working directory whenever the path is
    // used.
    return fs::path("zelk-data");
}

void log_url(std::string_view url) { Log::info("open URL requested: ", url); }

struct AppState {
    std::mutex mutex;
    std::optional<fs::path> data_directory;  // resolved on first use
    std::function<void(std::string_view)> open_url = log_url;
    std::vector<std::string> opened_urls;
    std::atomic<bool> quit{false};
    std::atomic<bool> development_host{false};
};

AppState& state() {
    static AppState s;
    return s;
}

}  // namespace

fs::path App::data_directory() {
    std::lock_guard lock(state().mutex);
    if (!state().data_directory) state().data_directory = default_data_directory();
    return *state().data_directory;
}

void App::set_data_directory(fs::path dir) {
    std::lock_guard lock(state().mutex);
    state().data_directory = std::move(dir);
}

bool App::ensure_data_directory(std::string* error) {
    const fs::path dir = data_directory();
    std::error_code ec;
    fs::create_directories(dir, ec);
    // is_directory reuses ec, so its own failure reaches the message too; "not a folder" is used
    // when neither call reported an error.
    if (!ec && fs::is_directory(dir, ec)) return true;
    const std::string message =
        "cannot create data folder '" + dir.string() + "': " + (ec ? ec.message() : "not a folder");
    if (error) *error = message;
    Log::error(message);
    return false;
}

bool App::data_directory_writable(std::string* error) {
    const fs::path dir = data_directory();
    // Permission bits do not tell (root ignores them, a read-only mount keeps them): try a file.
    // A name that is taken (left by a run that crashed) says nothing either: the next one is tried.
    const std::string base = ".zelk-write-test-" + std::to_string(::getpid()) + "-";
    // Starting at EEXIST lets the loop begin. Any other errno ends it at once, and eight taken
    // names leave EEXIST as the reported reason.
    int failure = EEXIST;
    for (int n = 0; n < 8 && failure == EEXIST; ++n) {
        const fs::path probe = dir / (base + std::to_string(n));
        // O_EXCL refuses an existing name, so the unlink below can only remove a file made here.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            return true;
        }
        failure = errno;
    }
    if (error) *error = "data folder '" + dir.string() + "' cannot be written: " + std::strerror(failure);
    return false;
}

std::string_view App::version() { return ZELK_VERSION_TEXT; }

void App::open_url(std::string_view url) {
    std::function<void(std::string_view)> handler;
    {
        std::lock_guard lock(state().mutex);
        state().opened_urls.emplace_back(url);
        // A copy, so the running handler stays alive even if it is replaced during the call.
        handler = state().open_url;
    }
    handler(url);  // outside the lock: a handler may call back into App
}

void App::set_open_url_handler(std::function<void(std::string_view)> handler) {
    std::lock_guard lock(state().mutex);
    // Calling an empty std::function throws, so log_url takes its place and open_url needs no
    // check.
    state().open_url = handler ? std::move(handler) : log_url;
}

std::vector<std::string> App::opened_urls() {
    std::lock_guard lock(state().mutex);
    return state().opened_urls;
}

void App::clear_opened_urls() {
    std::lock_guard lock(state().mutex);
    state().opened_urls.clear();
}

void App::quit() { state().quit = true; }
bool App::quit_requested() { return state().quit; }
void App::reset_quit() { state().quit = false; }

bool App::is_development_host() { return state().development_host; }
void App::set_development_host(bool development) { state().development_host = development; }

void App::reset_for_tests() {
    {
        std::lock_guard lock(state().mutex);
        state().data_directory.reset();
        state().open_url = log_url;
        state().opened_urls.clear();
    }
    state().quit = false;
    state().development_host = false;
}

}  // namespace engine
