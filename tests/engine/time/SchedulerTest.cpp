/*
 * Tests delayed and repeating calls, made by name through a component or directly on the world's
 * scheduler. Time moves when a test advances the world, and the recorder components count their
 * ticks and write them to a journal shared by the tests. Due times follow scaled game time, equal
 * ones fire in the order they were scheduled, and a call ends when it is cancelled or its
 * component is destroyed. Counts of repeating calls are compared with a tolerance of one, because
 * frames need not land exactly on an interval.
 */
#include <gtest/gtest.h>

#include "../core/TestComponents.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"

namespace {

using engine::test::TestWorld;
using enginetest::Journal;
using enginetest::Quiet;
using enginetest::Recorder;

class SchedulerTest : public ::testing::Test {
  protected:
    // The journal outlives a single test, so entries left by an earlier one would spoil the
    // counts.
    void SetUp() override { Journal().clear(); }
    TestWorld tw;
    Recorder* NewRecorder(const std::string& label) {
        auto* r = tw->CreateGameObject(label)->AddComponent<Recorder>();
        r->label = label;
        return r;
    }
    int TickCount(const std::string& label) {
        return static_cast<int>(std::count(Journal().begin(), Journal().end(), label + ".Tick"));
    }
};

TEST_F(SchedulerTest, InvokeFiresOnceAfterItsDelayOnScaledTime) {
    auto* r = NewRecorder("a");
    r->Invoke("Tick", 1.0);
    EXPECT_TRUE(r->IsInvoking("Tick"));
    // Stops just short of the 1 s delay; the next step brings the total to 1.05 s.
    tw.Advance(0.95);
    EXPECT_EQ(r->ticks, 0);
    tw.Advance(0.1);
    EXPECT_EQ(r->ticks, 1);
    EXPECT_FALSE(r->IsInvoking("Tick"));
    tw.Advance(2);
    EXPECT_EQ(r->ticks, 1);
}

TEST_F(SchedulerTest, TimeScaleZeroHoldsDelayedCalls) {
    auto* r = NewRecorder("a");
    r->Invoke("Tick", 0.5);
    tw->clock().timeScale = 0;
    tw.Advance(5);
    EXPECT_EQ(r->ticks, 0);
    tw->clock().timeScale = 1;
    tw.Advance(0.6);
    EXPECT_EQ(r->ticks, 1);
}

TEST_F(SchedulerTest, RepeatingCallsFireAtTheirIntervalAndOneLongFrameFiresOnce) {
    auto* r = NewRecorder("a");
    r->InvokeRepeating("Tick", 0.1, 0.1);
    tw.Advance(1.0);
    EXPECT_NEAR(r->ticks, 10, 1);
    int before = r->ticks;
    // Three intervals have passed, yet one call is made: missed repeats are dropped and not caught
    // up.
    tw.Frame(0.3);  // longer than the interval, within the frame cap
    EXPECT_EQ(r->ticks, before + 1);
    tw.Frame(5.0);  // capped long frame
    EXPECT_EQ(r->ticks, before + 2);
}

// A NaN spreads through every later sum, and ordering comparisons with it are false. Once in the
// clock, it would keep due times from being reached for the rest of the run.
TEST_F(SchedulerTest, ClocksRefuseNotANumberSoGameTimeCannotStopForGood) {
    auto* r = NewRecorder("a");
    r->InvokeRepeating("Tick", 0.1, 0.1);
    EXPECT_THROW(engine::Time::SetTimeScale(std::nanf("")), engine::ArgumentOutOfRangeError);
    EXPECT_THROW(engine::Time::SetTimeScale(-1), engine::ArgumentOutOfRangeError);
    tw.Frame(std::nan(""));  // a broken frame time from a backend counts as no time
    EXPECT_FALSE(std::isnan(engine::Time::time()));
    tw.Advance(1);
    EXPECT_NEAR(r->ticks, 10, 1);
}

TEST_F(SchedulerTest, TiesFireInSchedulingOrder) {
    auto* a = NewRecorder("a");
    auto* b = NewRecorder("b");
    b->Invoke("Tick", 0.5);
    a->Invoke("Tick", 0.5);
    b->Invoke("Tick", 0.2);
    tw.Advance(1);
    std::vector<std::string> ticks;
    for (auto& j : Journal())
        if (j.find(".Tick") != std::string::npos) ticks.push_back(j);
    // The call due at 0.2 comes first. At 0.5 b precedes a because it was scheduled first,
    // although a was created first.
    EXPECT_EQ(ticks, (std::vector<std::string>{"b.Tick", "b.Tick", "a.Tick"}));
}

TEST_F(SchedulerTest, CallScheduledInsideACallbackDoesNotFireInThatPass) {
    auto* r = NewRecorder("a");
    auto& s = tw->scheduler();
    int inner = 0;
    s.Schedule(
        r,
        [&] {
            // Has no delay and so is due at once, but must wait for the next frame. Otherwise a
            // callback that schedules itself with zero delay would keep one frame running forever.
            s.Schedule(
                r, [&] { ++inner; }, 0.0);
        },
        0.0);
    tw.Frame();
    EXPECT_EQ(inner, 0);
    tw.Frame();
    EXPECT_EQ(inner, 1);
}

TEST_F(SchedulerTest, CancellingInsideACallbackStopsTheLaterCall) {
    auto* r = NewRecorder("a");
    auto& s = tw->scheduler();
    engine::InvokeHandle later = s.Schedule(
        r, [&] { r->Tick(); }, 0.5);
    s.Schedule(
        r, [&] { s.Cancel(later); }, 0.5);  // same due time, scheduled after: runs second
    engine::InvokeHandle afterThat = s.Schedule(
        r, [&] { r->Tick(); }, 0.5);
    // Runs at 0.1, well before the call it cancels is due at 0.5.
    s.Schedule(
        r, [&] { s.Cancel(afterThat); }, 0.1);
    tw.Advance(1);
    EXPECT_EQ(r->ticks, 1);  // `later` fired before the cancel; `afterThat` never
}

TEST_F(SchedulerTest, CancelByNameStaleHandlesAndAllAreHarmless) {
    auto* r = NewRecorder("a");
    r->Invoke("Tick", 0.2);
    r->Invoke("Tick", 0.4);
    r->InvokeRepeating("Fire", 0.1, 0.1);
    // Drops both pending Tick calls and leaves calls with another name alone.
    r->CancelInvoke("Tick");
    EXPECT_FALSE(r->IsInvoking("Tick"));
    EXPECT_TRUE(r->IsInvoking("Fire"));
    r->CancelInvoke();
    EXPECT_FALSE(r->IsInvoking("Fire"));
    r->CancelInvoke("Tick");  // nothing left: harmless

    auto& s = tw->scheduler();
    engine::InvokeHandle h = s.Schedule(
        r, [] {}, 0.1);
    tw.Advance(0.2);
    // A call that has fired leaves nothing to cancel, and Cancel reports that by returning false.
    EXPECT_FALSE(s.Cancel(h));  // expired
    EXPECT_FALSE(s.Cancel(h));
    engine::InvokeHandle reused = s.Schedule(
        r, [&] { r->Tick(); }, 0.1);
    EXPECT_FALSE(s.Cancel(h));  // a stale handle never cancels the slot's next user
    tw.Advance(0.2);
    EXPECT_EQ(r->ticks, 1);
    (void)reused;
    // A default-made handle stands for no call.
    EXPECT_FALSE(s.Cancel(engine::InvokeHandle{}));
}

TEST_F(SchedulerTest, DelayedCallsKeepRunningWhileDisabledAndDieWithTheComponent) {
    auto* r = NewRecorder("a");
    r->InvokeRepeating("Tick", 0.1, 0.1);
    r->SetEnabled(false);
    tw.Advance(0.35);
    // Due at 0.1, 0.2 and 0.3 within the 0.35 s, even though the component is disabled.
    EXPECT_GE(r->ticks, 3);
    auto* q = NewRecorder("q");
    q->Invoke("Tick", 0.5);
    // The repeating call of r is pending too, so the count is compared before and after and not
    // with zero.
    size_t pending = tw->scheduler().PendingCount();
    tw->Destroy(q->gameObject());
    // The pending call is gone as soon as Destroy returns, without waiting for a frame.
    EXPECT_EQ(tw->scheduler().PendingCount(), pending - 1);
    tw.Advance(1);
    // Asks the journal because q may no longer be read once its object is destroyed.
    EXPECT_EQ(TickCount("q"), 0);
}

TEST_F(SchedulerTest, UnknownOperationIsLoggedAndNothingIsScheduled) {
    auto* r = NewRecorder("a");
    r->Invoke("NoSuchOperation", 0.1);
    EXPECT_TRUE(tw.log().ContainsError("Recorder.NoSuchOperation couldn't be called"));
    EXPECT_EQ(tw->scheduler().PendingCount(), 0u);
    // An unknown name is merely logged, but a zero interval throws.
    EXPECT_THROW(r->InvokeRepeating("Tick", 0, 0), engine::ArgumentOutOfRangeError);
}

TEST_F(SchedulerTest, NotANumberIntervalIsRefusedAndCannotStallOtherCalls) {
    auto* r = NewRecorder("a");
    auto* other = NewRecorder("b");
    other->InvokeRepeating("Tick", 0.05, 0.05);
    EXPECT_THROW(r->InvokeRepeating("Tick", 0, std::nan("")), engine::ArgumentOutOfRangeError);
    r->Invoke("Tick", std::nan(""));  // no delay to speak of: as soon as possible
    tw.Advance(1);
    EXPECT_EQ(r->ticks, 1);
    // One second at 0.05 s per call gives about 20, so the NaN delay next to it held nothing up.
    EXPECT_NEAR(other->ticks, 20, 1);
}

TEST_F(SchedulerTest, ExceptionInADelayedCallIsLoggedAndLaterCallsStillRun) {
    auto* r = NewRecorder("a");
    r->Invoke("Throw", 0.1);
    // Due together with the throwing call and scheduled after it, so this tick shows that the same
    // pass went on.
    r->Invoke("Tick", 0.1);
    tw.Advance(0.2);
    EXPECT_TRUE(tw.log().ContainsError("boom from a"));
    EXPECT_EQ(r->ticks, 1);
}

}  // namespace
