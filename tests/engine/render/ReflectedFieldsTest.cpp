// Content files name these fields: renaming one breaks every scene that sets it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/Reflect.h"

namespace engine::test {
namespace {

// Walks from the record itself to its bases and puts each name in front of those found so far.
// Reading each record's fields backwards cancels that reversal: a base with a, b and a derived
// record with c build up as c, then b c, then a b c. Base fields come first, in their stored
// order.
std::vector<std::string> authored_fields(const RecordInfo& info) {
    std::vector<std::string> names;
    for (const RecordInfo* r = &info; r; r = r->base)
        for (auto it = r->fields.rbegin(); it != r->fields.rend(); ++it)
            if (it->authored) names.insert(names.begin(), it->name);
    return names;
}

TEST(RenderComponents, AreKnownToLoadersWithTheirFieldNames) {
    // Whole lists are compared, so an added, missing or reordered field fails as well as a renamed
    // one.
    const struct {
        const char* type;
        std::vector<std::string> fields;
    } cases[] = {
        {"MeshRenderer", {"sharedMaterials", "castShadows", "mesh"}},
        {"BodyRenderer", {"sharedMaterials", "castShadows", "mesh", "bones", "rootBone"}},
        {"Animator", {"controller", "speed"}},
        {"Light", {"lightType", "color", "intensity", "range", "spotAngle"}},
        {"ParticleSystem",
         {"duration", "loop", "playOnAwake", "startLifetime", "startSpeed", "startSize", "startColor", "rateOverTime",
          "burstCount", "maxParticles", "shapeAngle", "gravityModifier", "simulationSpace", "material"}},
        {"LineRenderer",
         {"positions", "widthMultiplier", "startWidth", "endWidth", "color", "useWorldSpace", "material",
          "textureScale"}},
        {"WorldText", {"text", "fontSize", "color", "font", "anchor"}},
        {"Outline", {"outlineWidth", "outlineColor"}},
    };
    for (const auto& c : cases) {
        const RecordInfo* info = registry::find(c.type);
        // Stops here when the type is missing, since info is dereferenced next.
        ASSERT_NE(info, nullptr) << c.type << " is not registered";
        EXPECT_NE(info->create, nullptr) << c.type;
        EXPECT_EQ(authored_fields(*info), c.fields) << c.type;
    }
    EXPECT_EQ(registry::find("Renderer"), nullptr) << "only a base: nothing to draw on its own";
}

}  // namespace
}  // namespace engine::test
