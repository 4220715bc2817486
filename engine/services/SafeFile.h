#pragma once
// The one way the game writes files: a crash or a full disk at any moment leaves either the old
// file or the new one, never a mix.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Writes `<name>.tmp-XXXXXX` beside `path`, syncs it, renames it over `path` and syncs the folder.
// Creates missing parent folders. On failure `path` is untouched, the temporary is gone, and
// `error` (if given) says what failed, with the path and the system's reason.
bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// The whole file, or nullopt. `missing` (if given) tells "no such file" apart from "could not read".
std::optional<std::string> read_file(const std::filesystem::path& path, std::string* error = nullptr,
                                     bool* missing = nullptr);

// Renames `damaged` to `<name>.damaged-YYYYMMDD-HHMMSS` (UTC), adding -2, -3… rather than replacing an
// earlier one. Returns the new path, or an empty path on failure.
std::filesystem::path keep_aside(const std::filesystem::path& damaged, std::string* error = nullptr);

// Deletes `<name>.tmp-*` files beside `target`, left by a write that was cut short.
void remove_stale_temporaries(const std::filesystem::path& target);

// Called once each write_file_atomically or keep_aside has put a file in place, with its path. The
// browser build copies its stored folder out to IndexedDB then. nullptr (the default) means none.
using WrittenHook = void (*)(const std::filesystem::path& path);
WrittenHook set_written_hook(WrittenHook hook);  // returns the previous hook

namespace detail {
// Test seam: called once per write with the temporary's descriptor, after every byte is written and
// synced, just before close and rename. A test hook may kill the process (to prove the old file
// survives) or return false to make the write fail there. nullptr (the default) means none.
using WriteFaultHook = bool (*)(int temporary_fd);
WriteFaultHook set_write_fault_hook(WriteFaultHook hook);  // returns the previous hook

// Test seam: called once per read_file with its path; a nonzero errno makes that read fail as an
// I/O error would (after the file was opened), so callers can tell bad luck from bad content.
using ReadFaultHook = int (*)(const std::filesystem::path& path);
ReadFaultHook set_read_fault_hook(ReadFaultHook hook);  // returns the previous hook
}  // namespace detail

}  // namespace engine
