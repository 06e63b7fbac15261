// The host camera's GStreamer path for the demo scene at the camera screen's 1280 x 960: the
// process's CPU time per preview frame, from the demo compositing its scene through
// conversion, scaling, the crop and quarter turn, to the frame handed over on the main thread.
// One iteration is one frame; the scene runs live at 30 frames a second, so the wall time per
// iteration is the frame interval and the CPU column is what matters.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <vector>

#include "engine/base/MainQueue.h"
#include "host/linux/camera/HostCamera.h"
#include "host/linux/camera/PreviewGeometry.h"

namespace {

void demoPreview(benchmark::State& state) {
    uint64_t delivered = 0;
    linuxhost::HostCamera camera(
        linuxhost::makeDemoSource(), [&](const linuxhost::PreviewFrame&) { ++delivered; }, [](const eng::Image&) {},
        [](const std::string&) {});
    if (!camera.start(1280, 960)) {
        state.SkipWithError(camera.error().c_str());
        return;
    }
    // The first frames pay for negotiation and allocation; they are not the steady cost.
    camera.waitForFramesMade(10, std::chrono::seconds(20));
    eng::MainQueue::getInstance().drain();
    for (auto _ : state) {
        if (!camera.waitForFramesMade(camera.framesMade() + 1, std::chrono::seconds(5))) {
            state.SkipWithError("no frame came");
            break;
        }
        eng::MainQueue::getInstance().drain();
    }
    state.counters["frames_delivered"] = double(delivered);
}
BENCHMARK(demoPreview)->Iterations(300)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The part of that cost that is ours: cutting and turning one scaled 960 x 1280 picture into
// the 1280 x 960 frame, on the streaming thread.
void cropAndTurn(benchmark::State& state) {
    const linuxhost::PreviewCrop crop = linuxhost::previewCrop(960, 1280, 1280, 960);
    std::vector<uint8_t> y(size_t(crop.scaledWidth) * crop.scaledHeight, 90), vu(y.size() / 2, 128);
    std::vector<uint8_t> frame(1280 * 960 * 3 / 2);
    for (auto _ : state) {
        linuxhost::cropTurnNv21(y.data(), crop.scaledWidth, vu.data(), crop.scaledWidth, crop, 1280, 960, frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(cropAndTurn)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
