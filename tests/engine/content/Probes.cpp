/*
 * Describes the test types to the reflection system, so content files can set their fields and
 * dumps can show them. register_probes has to run before a test looks a type up by name.
 */
#include "tests/engine/content/Probes.h"

namespace engine::test {

void Step::reflect(Fields<Step>& f) {
    f.field("at", &Step::at).field("wait", &Step::wait).field("target", &Step::target);
}

// The calls fix the order in which fields are visited. `ticks` goes in through state() instead of
// field(): dumps show it, but a content file that sets it gets an error.
void Probe::reflect(Fields<Probe>& f) {
    f.field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("label", &Probe::label)
        .field("flag", &Probe::flag)
        .field("mood", &Probe::mood)
        .field("size", &Probe::size)
        .field("offset", &Probe::offset)
        .field("extra", &Probe::extra)
        .field("tint", &Probe::tint)
        .field("turn", &Probe::turn)
        .field("ease", &Probe::ease)
        .field("other", &Probe::other)
        .field("peer", &Probe::peer)
        .field("route", &Probe::route)
        .field("numbers", &Probe::numbers)
        .field("spawn", &Probe::spawn)
        .state("ticks", &Probe::ticks);
}
ZELK_REGISTER(Probe)

void Trigger::reflect(Fields<Trigger>& f) { f.field("delay", &Trigger::delay); }
ZELK_REGISTER(Trigger)

void Lamp::reflect(Fields<Lamp>& f) { f.base<Trigger>().field("color", &Lamp::color); }
ZELK_REGISTER(Lamp)

}  // namespace engine::test

namespace engine::test {
ZELK_REGISTER(Step)

void register_probes() {
    zelk_register_Step();
    zelk_register_Probe();
    zelk_register_Trigger();
    zelk_register_Lamp();
}
}
