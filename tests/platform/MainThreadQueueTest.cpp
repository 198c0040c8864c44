/*
 * Checks that callbacks posted from a worker thread run on the main thread during a frame, in the
 * order they were posted. Each test drives an Engine by hand with runFrame, so a posted callback
 * waits until the test asks for a frame. Two cases go further: a frame waits for work announced by
 * a ticket, and a callback guarded by the lifetime of a destroyed component is dropped.
 */
#include "platform/Engine.h"
#include "platform/GameObject.h"

#include <gtest/gtest.h>

#include <thread>

namespace amorelle {
namespace {

TEST(MainThreadQueue, AnswersFromAWorkerArriveInTheNextFrameInOrder) {
    Engine engine;
    std::vector<int> arrived;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) engine.mainThread().post([&arrived, i] { arrived.push_back(i); });
    });
    // Joining first means all three posts are queued before the check, so an empty vector shows
    // that they wait for a frame.
    worker.join();
    EXPECT_TRUE(arrived.empty()) << "nothing runs off the main thread";
    engine.runFrame();
    EXPECT_EQ(arrived, (std::vector<int>{0, 1, 2}));
}

TEST(MainThreadQueue, HeadlessFrameWaitsForWorkStillOut) {
    Engine engine;
    bool answered = false;
    std::uint64_t answeredInFrame = 0;
    MainThreadQueue::Ticket ticket = engine.mainThread().beginWork();
    std::thread worker([&, ticket = std::move(ticket)]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // a slow network, in real time
        engine.mainThread().post([&] {
            answered = true;
            answeredInFrame = engine.frameCount();
        });
        // Released only after the post, so the answer is already queued when the frame stops
        // waiting; in the other order the frame could finish without it.
        ticket.release();
    });
    engine.runFrame();
    worker.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(answeredInFrame, 1u) << "the first frame already sees the answer, however slow the worker";
}

TEST(MainThreadQueue, AnswerForADestroyedReceiverIsDropped) {
    Engine engine;
    struct Receiver : Component {
        int answers = 0;
    };
    GameObject& object = engine.createObject("menu");
    Receiver& receiver = object.addComponent<Receiver>();
    auto onAnswer = guarded(receiver.lifetime(), [&receiver] { ++receiver.answers; });
    object.destroy();
    engine.runFrame();
    std::thread worker([&] { engine.mainThread().post(onAnswer); });
    worker.join();
    engine.runFrame(); // would touch freed memory if the guard let it through
    SUCCEED();
}

} // namespace
} // namespace amorelle
