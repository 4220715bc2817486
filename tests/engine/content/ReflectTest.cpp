/*
 * Checks what reflection reports about the probe types: field order across a base class, kinds and
 * readable type names, and enum lookups in both directions. It reads the records directly, without
 * content files, and needs the probes registered beforehand.
 */
#include <gtest/gtest.h>

#include "tests/engine/content/Probes.h"

namespace engine::test {
namespace {

TEST(Reflection, FieldsInOrderWithBaseFirst) {
    const RecordInfo* lamp = registry::find("Lamp");
    ASSERT_NE(lamp, nullptr);
    Lamp l;
    l.delay = 4;
    std::vector<std::string> names;
    // The visitor gets a pointer to the field inside `l`, so the 4 set above is read back through
    // the Trigger part.
    lamp->visit(static_cast<void*>(&l), [&](const FieldInfo& f, void* p) {
        names.push_back(f.name);
        if (f.name == "delay") {
            EXPECT_EQ(*static_cast<float*>(p), 4);
        }
    });
    EXPECT_EQ(names, (std::vector<std::string>{"delay", "color"}));
    EXPECT_TRUE(lamp->derives_from(Trigger::record()));
    EXPECT_FALSE(Trigger::record().derives_from(*lamp));
    EXPECT_EQ(l.type_name(), "Lamp");
}

TEST(Reflection, KindsAndNames) {
    const RecordInfo& p = Probe::record();
    struct Case {
        const char* field;
        Kind kind;
        const char* type;
    };
    // Names of compound types are built from their parts, as in "list of Step" for a vector of
    // Step.
    for (auto c : {Case{"mood", Kind::Enum, "Mood"}, Case{"turn", Kind::Rotation, "rotation"},
                   Case{"peer", Kind::ComponentRef, "reference to Probe"}, Case{"route", Kind::List, "list of Step"},
                   Case{"spawn", Kind::Asset, "Template"}, Case{"other", Kind::ObjectRef, "object reference"}}) {
        const FieldInfo* f = p.find(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(f->type->kind, c.kind) << c.field;
        EXPECT_EQ(f->type->name, c.type) << c.field;
    }
    EXPECT_FALSE(p.find("ticks")->authored);
    const EnumInfo& mood = *p.find("mood")->type->enumeration;
    EXPECT_EQ(*mood.value_of("Angry"), 3);
    EXPECT_EQ(*mood.name_of(0), "Calm");
    // Mood has only the values 0 and 3, so 1 has no name and gives null.
    EXPECT_EQ(mood.name_of(1), nullptr);
}

}  // namespace
}  // namespace engine::test
