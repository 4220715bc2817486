#pragma once
// Internal to engine/content: reflected values to and from JSON.
#include <string>
#include <vector>

#include "engine/content/Json.h"
#include "engine/content/JsonWriter.h"
#include "engine/content/Problems.h"
#include "engine/reflect/Reflect.h"

namespace engine::content {

// A reference read from a file, resolved once every object of the file exists.
struct PendingRef {
    void* field;
    const TypeDesc* type;
    std::string text;
    std::string object;  // for reports
    std::string field_name;
};

struct ReadContext {
    std::string file;
    std::string object;  // path of the object being read
    ContentProblems* problems = nullptr;
    std::vector<PendingRef>* refs = nullptr;
    void error(const std::string& field, std::string what) const {
        problems->add({file, object, field, std::move(what)});
    }
};

void read_value(const TypeDesc& type, void* dst, const json& v, const ReadContext& ctx, const std::string& field);
// The members of `fields` onto a record or component; `skip` names keys the caller handles itself.
void read_fields(const RecordInfo& info, void* object, const json& fields, const ReadContext& ctx,
                 const std::string& prefix, std::initializer_list<std::string_view> skip = {});

void write_value(JsonWriter& w, const TypeDesc& type, const void* src);
void write_fields(JsonWriter& w, const RecordInfo& info, const void* object);

// "Door" or "Door.rotationTime" → the text reports use for a field of a component.
inline std::string field_label(const std::string& prefix, const std::string& name) {
    return prefix.empty() ? name : prefix + "." + name;
}

}  // namespace engine::content
