/*
 * Defines the shared journal and registers the recording components under short names, with their
 * fields and operations listed for access by name.
 */
#include "TestComponents.h"

#include "engine/core/Errors.h"
#include "tests/TestTypes.h"

namespace enginetest {

std::vector<std::string>& Journal() {
    // Built on first use, so it is ready whatever the order of static initialisation, and it keeps
    // its entries from test to test until cleared.
    static std::vector<std::string> j;
    return j;
}

void Recorder::Describe(engine::TypeInfo<Recorder>& t) {
    t.Field("label", &Recorder::label);
    t.Field("ticks", &Recorder::ticks);
    t.Field("target", &Recorder::target);
    t.Field("onFire", &Recorder::onFire);
    t.Field("numbers", &Recorder::numbers);
    t.Operation("Tick", &Recorder::Tick);
    t.Operation("Fire", &Recorder::Fire);
    t.Operation("Throw", &Recorder::Throw);
    t.Operation("AddTicks", &Recorder::AddTicks);
}

void Recorder::Tick() {
    ++ticks;
    Journal().push_back(label + ".Tick");
}

void Recorder::Throw() {
    throw engine::IndexOutOfRangeError("boom from " + label);
}

void Quiet::Describe(engine::TypeInfo<Quiet>& t) {
    t.Operation("Tick", &Quiet::Tick);
}

}  // namespace enginetest

TEST_REGISTER_COMPONENT_NAMED(enginetest::Recorder, "Recorder")
TEST_REGISTER_COMPONENT_NAMED(enginetest::Quiet, "Quiet")
