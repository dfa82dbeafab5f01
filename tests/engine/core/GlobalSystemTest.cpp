// Systems registered for every world run within their phase by their
// declared slot, whatever order the registrations came in; a slot or a name
// taken twice is refused at once rather than left to chance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/World.h"

namespace {

std::vector<std::string>& Ran() {
    static std::vector<std::string> ran;
    return ran;
}

void Register(int order, const std::string& name) {
    engine::World::RegisterGlobalSystem(engine::World::Phase::EndOfFrame, 1000 + order, "test." + name,
                                        [name](engine::World&) { Ran().push_back(name); });
}

}  // namespace

TEST(GlobalSystems, RunByDeclaredSlotAndRefuseATakenSlotOrName) {
    // Registered out of order, as modules may be.
    Register(30, "third");
    Register(10, "first");
    Register(20, "second");
    {
        engine::World world;
        Ran().clear();
        world.Step(0.016);
        EXPECT_EQ(Ran(), (std::vector<std::string>{"first", "second", "third"}));
    }
    EXPECT_THROW(Register(20, "another"), engine::ArgumentOutOfRangeError);  // slot of "second"
    EXPECT_THROW(Register(40, "first"), engine::ArgumentOutOfRangeError);    // name taken
    {
        engine::World world;  // neither refused system was added
        Ran().clear();
        world.Step(0.016);
        EXPECT_EQ(Ran(), (std::vector<std::string>{"first", "second", "third"}));
    }
}
