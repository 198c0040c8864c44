// One frame of the engine without rendering: 10,000 objects each with a behaviour, and
// 1,000 tweens always running. The goal is a median of at most 0.5 ms on one core.
#include "platform/Engine.h"
#include "platform/GameObject.h"

#include <benchmark/benchmark.h>

namespace amorelle {
namespace {

class Drift : public Component {
protected:
    void update(float deltaSeconds) override {
        Vec3 position = transform().localPosition();
        position.x += deltaSeconds;
        transform().setLocalPosition(position);
    }
};

void BM_FrameWithObjectsAndTweens(benchmark::State& state) {
    Engine engine;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 10'000; ++i) {
        // Panels of ten, as scenes are built: a root with its items.
        GameObject& object = i % 10 == 0 ? engine.createObject("panel")
                                         : objects[static_cast<size_t>(i) / 10 * 10]->createChild("item");
        object.addComponent<Drift>();
        objects.push_back(&object);
    }
    for (int i = 0; i < 1'000; ++i) {
        GameObject& target = *objects[static_cast<size_t>(i) * 10];
        TweenRef<Vec3> tween;
        tween = engine.tweens()
                    .to<Vec3>(target.lifetime(), {0, 0, 0}, {1, 1, 1}, 0.5f + (i % 7) * 0.1f,
                              [&target](const Vec3& v) { target.transform().setLocalScale(v); })
                    .ease(Ease::OutQuad)
                    .keepAlive()
                    .id(i % 2 ? "react_show" : "money_show");
        tween.onComplete([tween]() mutable { tween.restart(); });
    }
    engine.runFrames(2);
    for (auto _ : state) engine.runFrame();
    state.counters["tweens"] = static_cast<double>(engine.tweens().liveCount());
}
BENCHMARK(BM_FrameWithObjectsAndTweens)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace amorelle
