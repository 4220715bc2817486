/*
 * At start it makes testAmount copies of the template and keeps the laser found in each. After
 * that, a button press seen in update fires the whole list in that frame.
 */
#include "tools/ZapTester.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/services/Log.h"
#include "tools/LazerScript.h"

namespace zelk {

using namespace engine;

void ZapTester::reflect(Fields<ZapTester>& f) {
    f.field("lazerTemplate", &ZapTester::lazerTemplate)
        .field("testAmount", &ZapTester::testAmount)
        .state("lazers", &ZapTester::lazers);
}
ZELK_REGISTER(ZapTester)

void ZapTester::start() {
    if (!lazerTemplate) {
        Log::warning(to_string() + ": no lazerTemplate");
        return;
    }
    // A negative testAmount becomes 0 here, because casting -1 to size_t would request an enormous
    // reservation.
    lazers.reserve(static_cast<size_t>(std::max(testAmount, 0)));
    for (int i = 0; i < testAmount; ++i) {
        SceneObject* copy = instantiate(*lazerTemplate, &object());
        // Copies without a laser are skipped, so the list can be shorter than testAmount.
        if (LazerScript* lazer = copy ? copy->get_component_in_children<LazerScript>(true) : nullptr)
            lazers.emplace_back(lazer);
    }
    if (lazers.empty() && testAmount > 0) Log::warning(to_string() + ": lazerTemplate has no LazerScript");
}

void ZapTester::update() {
    if (Input::pointer_went_down()) FireAll(kStart, kPrimaryEnd);
    // Not an else: both buttons going down in one frame fire the list twice.
    if (Input::secondary_went_down()) FireAll(kStart, kSecondaryEnd);
}

void ZapTester::FireAll(Vec3 startPos, Vec3 endPos) {
    for (const Ref<LazerScript>& lazer : lazers)
        if (lazer) lazer->FireLazer(startPos, endPos);
}

}  // namespace zelk
