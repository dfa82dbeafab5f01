// A per-frame query over a world the size of the main scene with a level
// loaded (about two thousand components, a few dozen of the asked-for type):
// ours walks the typed list the world keeps; the naive way dynamic_casts
// every component, as a scan of components() does.
#include <benchmark/benchmark.h>

#include "bench/BenchRatio.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

constexpr int kObjects = 700;
constexpr int kRendererEvery = 20;  // 35 sprite renderers among 2100 components

struct Scene {
    engine::test::TestWorld tw;
    Scene() {
        for (int i = 0; i < kObjects; ++i) {
            engine::GameObject* g = tw->CreateGameObject("Object" + std::to_string(i));
            g->AddComponent<engine::RectTransform>();
            g->AddComponent<engine::Image>();
            if (i % kRendererEvery == 0)
                g->AddComponent<engine::SpriteRenderer>();
            else
                g->AddComponent<engine::RectTransform>();
        }
        tw.Frame();
    }
};

void BM_QueryDynamicCastScan(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        int visible = 0;
        for (engine::Component* c : s.tw->components()) {
            auto* r = dynamic_cast<engine::SpriteRenderer*>(c);
            if (r && !r->IsDestroyed() && r->isActiveAndEnabled()) ++visible;
        }
        benchmark::DoNotOptimize(visible);
    }
}

void BM_QueryTypedList(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        int visible = 0;
        for (const auto& [c, r] : s.tw->ComponentsOfType<engine::SpriteRenderer>())
            if (!r->IsDestroyed() && r->isActiveAndEnabled()) ++visible;
        benchmark::DoNotOptimize(visible);
    }
}

BENCHMARK(BM_QueryDynamicCastScan);
BENCHMARK(BM_QueryTypedList);

}  // namespace

SCRUB_BENCH_MAIN({.what = "per-frame type query: typed list vs dynamic_cast scan, 2100 components",
                  .naive = "BM_QueryDynamicCastScan",
                  .ours = "BM_QueryTypedList",
                  .goal = 10})
