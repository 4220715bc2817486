/*
 * Collects content problems in the order they are added and turns each into one line for searching
 * or logging. The wrapper that parses JSON lives here too.
 */
#include "engine/content/Problems.h"

#include "engine/content/Json.h"
#include "engine/services/JsonParse.h"
#include "engine/services/Log.h"

namespace engine {

std::string ContentProblem::text() const {
    std::string out = file;
    for (const std::string* part : {&object, &field, &what}) {
        if (part->empty()) continue;
        // An empty file leaves no leading separator: field "x" and what "bad" give "x: bad".
        if (!out.empty()) out += ": ";
        out += *part;
    }
    return out;
}

void ContentProblems::add(ContentProblem p) { problems_.push_back(std::move(p)); }

bool ContentProblems::contains(std::string_view text) const {
    // Searches the joined line, so a match may span several parts.
    for (auto& p : problems_)
        if (p.text().find(text) != std::string::npos) return true;
    return false;
}

void ContentProblems::log() const {
    for (auto& p : problems_) Log::error(p.text());
}

bool content::parse_json(std::string_view text, json& out, std::string& error) {
    if (std::optional<JsonError> e = parse_json_text(text, out)) {
        error = e->text();
        return false;
    }
    return true;
}

}  // namespace engine
