/*
 * Tests coroutine routines that a component starts and the engine resumes on its virtual clock. A
 * routine runs to its first wait inside startRoutine and goes on in later frames once that wait is
 * over. It ends early when its component or object is disabled, deactivated or destroyed. The
 * fixture's shared routine records the engine time at each step, so the number of marks tells how
 * far it got.
 */
#include "platform/Engine.h"
#include "platform/GameObject.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace amorelle {
namespace {

class Host : public Component {};

class RoutineTest : public ::testing::Test {
protected:
    // Members are initialized in the order they are declared: object is created by engine, and
    // host is added to object, so these three must stay in this order.
    Engine engine;
    GameObject& object = engine.createObject("host");
    Host& host = object.addComponent<Host>();
    std::vector<double> marks;

    Routine bubbles() {
        marks.push_back(engine.time());
        co_await WaitSeconds{0.3f};
        marks.push_back(engine.time());
        co_await WaitSeconds{0.2f};
        marks.push_back(engine.time());
    }
};

TEST_F(RoutineTest, WaitsAddUpOnTheVirtualClock) {
    host.startRoutine(bubbles());
    ASSERT_EQ(marks.size(), 1u) << "runs to its first wait at once";
    engine.runFor(0.8);
    ASSERT_EQ(marks.size(), 3u);
    // A wait ends on a frame, so a mark may be off by one frame of 1/60 second. The total of both
    // waits gets the same tolerance as the first alone, so this rounding must not add up from wait
    // to wait.
    EXPECT_NEAR(marks[1] - marks[0], 0.3, 1.0 / 60 + 1e-9);
    EXPECT_NEAR(marks[2] - marks[0], 0.5, 1.0 / 60 + 1e-9);
    EXPECT_EQ(engine.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, NextFrameGoesOnInTheFollowingFrame) {
    std::vector<std::uint64_t> frames;
    // The lambda is kept in a named variable because the coroutine reaches its captures through
    // the closure object, which has to live for as long as the routine runs.
    auto routine = [&]() -> Routine {
        frames.push_back(engine.frameCount());
        co_await NextFrame{};
        frames.push_back(engine.frameCount());
        // Even a wait of zero seconds gives up the current frame: the routine starts in frame 1,
        // NextFrame takes it to 2 and this wait to 3.
        co_await WaitSeconds{0};
        frames.push_back(engine.frameCount());
    };
    engine.runFrame();
    host.startRoutine(routine());
    engine.runFrames(3);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2, 3}));
}

struct StopCase {
    const char* how;
    void (*stop)(GameObject& object, Host& host);
};
class RoutineStops : public RoutineTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RoutineStops, RoutineStopsWithItsHost) {
    host.startRoutine(bubbles());
    // At 0.1 seconds the routine is still inside its first wait of 0.3 with one mark made, so a
    // second mark later on would show that it outlived the stop.
    engine.runFor(0.1);
    GetParam().stop(object, host);
    engine.runFor(1.0);
    EXPECT_EQ(marks.size(), 1u);
    EXPECT_EQ(engine.routines().runningCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineStops,
    ::testing::Values(StopCase{"component disabled", [](GameObject&, Host& h) { h.setEnabled(false); }},
                      StopCase{"object deactivated", [](GameObject& o, Host&) { o.setActive(false); }},
                      StopCase{"object destroyed", [](GameObject& o, Host&) { o.destroy(); }},
                      StopCase{"component destroyed", [](GameObject&, Host& h) { h.destroy(); }}),
    [](const auto& info) {
        std::string name = info.param.how;
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so
        // "object destroyed" becomes "object_destroyed".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(RoutineTest, ReEnablingDoesNotResumeAStoppedRoutine) {
    host.startRoutine(bubbles());
    host.setEnabled(false);
    host.setEnabled(true);
    engine.runFor(1.0);
    EXPECT_EQ(marks.size(), 1u);
}

TEST_F(RoutineTest, RoutineMayStopItselfAndOthers) {
    int steps = 0;
    RoutineId other = host.startRoutine(bubbles());
    auto stopper = [&]() -> Routine {
        co_await NextFrame{};
        ++steps;
        host.stopAllRoutines();
        ++steps; // the rest of this step still runs; the routine ends at its next wait
        co_await NextFrame{};
        ++steps;
    };
    host.startRoutine(stopper());
    engine.runFor(1.0);
    EXPECT_EQ(steps, 2);
    // The bubbles routine was still in its first wait when the stopper called stopAllRoutines, so
    // it keeps the single mark from its start.
    EXPECT_FALSE(engine.routines().isRunning(other));
    EXPECT_EQ(marks.size(), 1u);
}

TEST_F(RoutineTest, WaitUntilGoesOnWhenTheConditionHolds) {
    bool ready = false;
    bool done = false;
    auto routine = [&]() -> Routine {
        co_await WaitUntil{[&] { return ready; }};
        done = true;
    };
    host.startRoutine(routine());
    engine.runFor(0.5);
    EXPECT_FALSE(done);
    ready = true;
    engine.runFrame();
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, InactiveHostCannotStartRoutines) {
    testing::LogCapture log;
    object.setActive(false);
    // An id of 0 means nothing was started. Calling bubbles() creates the coroutine without
    // running its body, which is why no mark appears either.
    EXPECT_EQ(host.startRoutine(bubbles()), 0u);
    EXPECT_TRUE(marks.empty());
}

} // namespace
} // namespace amorelle
