#pragma once
// Problems found in content: each names the file, the object path, the field and what is wrong,
// so a designer can go straight to it.
#include <string>
#include <vector>

namespace engine {

struct ContentProblem {
    std::string file;
    std::string object;  // object path in the file, empty when the problem is the file's own
    std::string field;   // "Door.rotationTime", "route[2].delay"; empty when none
    std::string what;
    std::string text() const;  // "file: object: field: what", skipping empty parts
};

class ContentProblems {
public:
    void add(ContentProblem p);
    const std::vector<ContentProblem>& all() const { return problems_; }
    bool empty() const { return problems_.empty(); }
    size_t size() const { return problems_.size(); }
    bool contains(std::string_view text) const;
    // Logs each as an error (loaders do this when not asked to collect).
    void log() const;

private:
    std::vector<ContentProblem> problems_;
};

}  // namespace engine
