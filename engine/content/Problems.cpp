#include "engine/content/Problems.h"

#include "engine/content/Json.h"
#include "engine/services/Log.h"

namespace engine {

std::string ContentProblem::text() const {
    std::string out = file;
    for (const std::string* part : {&object, &field, &what}) {
        if (part->empty()) continue;
        if (!out.empty()) out += ": ";
        out += *part;
    }
    return out;
}

void ContentProblems::add(ContentProblem p) { problems_.push_back(std::move(p)); }

bool ContentProblems::contains(std::string_view text) const {
    for (auto& p : problems_)
        if (p.text().find(text) != std::string::npos) return true;
    return false;
}

void ContentProblems::log() const {
    for (auto& p : problems_) Log::error(p.text());
}

bool content::parse_json(std::string_view text, json& out, std::string& error) {
    try {
        out = json::parse(text);
        return true;
    } catch (const json::parse_error& e) {
        // Byte offset to line and column, which is what an editor shows.
        size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        size_t line = 1, column = 1;
        for (size_t i = 0; i < offset && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        // The library's message repeats the offset; keep its description only.
        if (auto colon = what.find("syntax error"); colon != std::string::npos) what = what.substr(colon);
        error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
        return false;
    }
}

}  // namespace engine
