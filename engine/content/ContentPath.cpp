/*
 * Turns a path written in content into a file path below the content folder, or refuses it with a
 * message. Both public functions run the same three stages: check_text rejects bad spelling and
 * normalises, check_inside rejects paths that climb out, and resolve joins the root and follows
 * links on disk. The stages must run in that order, since the later ones rely on a normalised
 * relative path.
 */
#include "engine/content/ContentPath.h"

#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Returns false so that a check can report and refuse in one statement; a null error drops the
// message.
bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Looking at the first component is enough only for a normalised path, where ".." can survive just
// at the front: "a/../../x" becomes "../x". Empty counts as outside because lexically_relative
// returns it when no relative path exists.
bool climbs_out(const fs::path& normal) { return normal.empty() || *normal.begin() == ".."; }

// Refuses what `written` must never be, wherever it is resolved from; `relative` gets its
// normalised form.
bool check_text(std::string_view written, fs::path& relative, std::string* error) {
    const std::string shown = "'" + std::string(written) + "'";
    if (written.empty()) return fail(error, "empty path");
    // A string_view can carry a NUL, but system calls stop at it, so the file opened would differ
    // from the path checked.
    if (written.find('\0') != std::string_view::npos) return fail(error, shown + " contains a NUL character");
    if (written.find('\\') != std::string_view::npos)
        return fail(error, shown + " contains a backslash; separate folders with '/'");
    const fs::path path{std::string(written)};
    if (path.has_root_path())
        return fail(error, shown + " is an absolute path; paths in content are relative to the content folder");
    relative = path.lexically_normal();
    return true;
}

// `normal` is relative to the content folder.
bool check_inside(const fs::path& normal, std::string_view written, std::string* error) {
    const std::string shown = "'" + std::string(written) + "'";
    if (climbs_out(normal)) return fail(error, shown + " leads outside the content folder");
    // "scenes/.." normalises to ".", the content folder itself.
    if (normal == ".") return fail(error, shown + " names a folder, not a file");
    return true;
}

// A link inside the folder may point anywhere; follow what exists and look where it ends.
bool stays_inside(const fs::path& root, const fs::path& candidate) {
    std::error_code ec;
    const fs::path real_root = fs::weakly_canonical(root, ec);
    if (ec) return true;  // the folder itself is unreadable: opening will fail and say so
    const fs::path real = fs::weakly_canonical(candidate, ec);
    if (ec) return true;
    // Both sides are canonical here, so a link to a place elsewhere below the root still passes.
    return !climbs_out(real.lexically_relative(real_root));
}

std::optional<fs::path> resolve(const fs::path& root, const fs::path& relative, std::string_view written,
                                std::string* error) {
    fs::path candidate = (root / relative).lexically_normal();
    if (!stays_inside(root, candidate)) {
        fail(error, "'" + std::string(written) + "' leads outside the content folder through a link");
        return std::nullopt;
    }
    return candidate;
}

}  // namespace

std::optional<fs::path> resolve_content_path(const fs::path& root, std::string_view relative, std::string* error) {
    fs::path normal;
    if (!check_text(relative, normal, error) || !check_inside(normal, relative, error)) return std::nullopt;
    return resolve(root, normal, relative, error);
}

std::optional<fs::path> resolve_content_path_beside(const fs::path& root, const fs::path& file,
                                                     std::string_view relative, std::string* error) {
    fs::path written;
    if (!check_text(relative, written, error)) return std::nullopt;
    // For root "content" and file "content/fonts/sub/ui.json" this is "fonts/sub". A file directly
    // in the root gives ".", which normalises away below.
    fs::path folder = file.parent_path().lexically_normal().lexically_relative(root.lexically_normal());
    if (climbs_out(folder)) {
        // Spelled differently ("content" and "/abs/content"): compare where both really are.
        std::error_code ec1, ec2;
        folder = fs::weakly_canonical(file.parent_path(), ec1).lexically_relative(fs::weakly_canonical(root, ec2));
        if (ec1 || ec2 || climbs_out(folder)) {
            fail(error, "'" + file.string() + "' is not inside the content folder '" + root.string() + "'");
            return std::nullopt;
        }
    }
    // The climb is judged only after joining: from "fonts/sub", "../../a.ttf" is "a.ttf" and
    // passes, while one more "../" leaves "../a.ttf" and is refused.
    const fs::path combined = (folder / written).lexically_normal();
    if (!check_inside(combined, relative, error)) return std::nullopt;
    return resolve(root, combined, relative, error);
}

}  // namespace engine
