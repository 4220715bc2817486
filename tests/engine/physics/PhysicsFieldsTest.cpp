// Content files name these fields: a renamed or dropped one breaks every level that sets it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"

namespace engine::test {
namespace {

// The names expected for one type, in the order visit reports them.
struct Listed {
    std::string type;
    std::vector<std::string> authored, state;
};

TEST(PhysicsFields, ComponentsAreRegisteredWithTheirFieldNames) {
    const Listed kinds[] = {
        {"SphereCollider", {"isTrigger", "center", "radius"}, {}},
        {"BoxCollider", {"isTrigger", "center", "size"}, {}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}, {}},
        {"Rigidbody", {"mass", "useGravity", "isKinematic", "drag"}, {"velocity"}},
    };
    for (const Listed& k : kinds) {
        SCOPED_TRACE(k.type);
        const RecordInfo* info = registry::find(k.type);
        ASSERT_NE(info, nullptr);
        // create is null for an abstract type, so a null here would mean that the component cannot
        // be built by name.
        ASSERT_NE(info->create, nullptr);
        std::unique_ptr<Component> made = info->create();
        std::vector<std::string> authored, state;
        // Walks the fields of a real instance and sorts each name into one of two lists by its
        // authored flag.
        info->visit(info->from_component(made.get()),
                    [&](const FieldInfo& f, void*) { (f.authored ? authored : state).push_back(f.name); });
        // Whole lists are compared, so an extra field or a changed order fails as well as a
        // missing name.
        EXPECT_EQ(authored, k.authored);
        EXPECT_EQ(state, k.state);
    }
    const RecordInfo* base = registry::find("Collider");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->create, nullptr) << "abstract";
    // Being derived from Collider is checked apart from the field lists, which would not show it.
    EXPECT_TRUE(registry::find("CapsuleCollider")->derives_from(*base));
}

}  // namespace
}  // namespace engine::test
