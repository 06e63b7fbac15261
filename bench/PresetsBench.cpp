// The preset editor's preview following a pick, headless in the application's default 540 x 960
// window on the stepped clock at 30 frames a second (every frame: the main queue, the timers,
// the scene drawn, glFinish). The editor is opened over the preset browser through the browser's
// new-preset button, as the camera screen's user does; each pick is a touch through the real
// input path on a cell of the film, FX or border grid. Measured for each pick: the frames after
// the touch ends until the first whose preview rectangle (read back from the frame) differs from
// the frame before the touch, the frames until it no longer changes, and the milliseconds of
// those frames (read-backs not counted). Medians per grid at the end.
//
//   ninja -C build bench_presets && build/bench/bench_presets [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchInstall.h"
#include "engine/gl/GL.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/image/Image.h"
#include "engine/layout/NodeLookup.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "presets/browser/PresetLayer.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFrame = 1.0 / 30;
constexpr int kLimit = 30; // frames a pick may take before it counts as lost
constexpr int kSettled = 3; // frames without change after which the preview has its new look

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_presets: %s\n", why.c_str());
    std::exit(1);
}

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

Rect worldRect(const Node* n) {
    const Affine t = n->getNodeToWorldTransform();
    const Vec2 a = t.apply({0, 0}), b = t.apply({n->getContentSize().width, n->getContentSize().height});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The frame's pixels inside the node's rectangle.
Image readBack(const Node* n) {
    const Image frame = Director::getInstance().captureScreen();
    const float scale = Director::getInstance().getOpenGLView()->getScale();
    const Rect r = worldRect(n);
    const int left = std::clamp(int(r.origin.x * scale), 0, frame.width);
    const int right = std::clamp(int((r.origin.x + r.size.width) * scale), 0, frame.width);
    const int top = std::clamp(int(frame.height - (r.origin.y + r.size.height) * scale), 0, frame.height);
    const int bottom = std::clamp(int(frame.height - r.origin.y * scale), 0, frame.height);
    Image part;
    part.width = right - left, part.height = bottom - top, part.format = frame.format;
    const size_t pixel = size_t(bytesPerPixel(frame.format));
    for (int y = top; y < bottom; ++y) part.pixels.insert(part.pixels.end(), frame.row(y) + left * pixel, frame.row(y) + right * pixel);
    return part;
}

// Any visible change: the mean channel difference above half a step.
bool differs(const Image& a, const Image& b) {
    if (a.pixels.size() != b.pixels.size()) return true;
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(std::max<size_t>(1, a.pixels.size())) > 0.5;
}

double frame() {
    const Clock::time_point start = Clock::now();
    Director::getInstance().advance(kFrame);
    glFinish();
    return msSince(start);
}

struct Pick {
    int shown = 0, settled = 0; // frames after the touch ended
    double ms = 0;              // from the touch's end to the end of the frame that shows the look
};

Pick pick(const Node* preview, const Node* grid, const std::string& cell) {
    const Node* target = findNodeByName(grid, cell);
    if (!target || !target->isVisibleInTree()) fail("no cell " + cell + " in view");
    const Rect r = worldRect(target);
    const Vec2 at(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
    const Image before = readBack(preview);
    bench::touch(InputEvent::Type::TouchBegan, at);
    frame();
    if (differs(readBack(preview), before)) fail("the preview changed on the touch's beginning, cell " + cell);
    Pick p;
    const Clock::time_point ended = Clock::now();
    bench::touch(InputEvent::Type::TouchEnded, at);
    double ms = msSince(ended);
    Image last = before;
    int still = 0;
    for (int n = 1; n <= kLimit && still < kSettled; ++n) {
        ms += frame();
        Image now = readBack(preview);
        const bool changed = differs(now, last);
        if (changed && !p.shown) p.shown = n, p.ms = ms;
        if (changed) p.settled = n, still = 0;
        else if (p.shown) ++still;
        last = std::move(now);
    }
    if (!p.shown) fail("the preview never changed after a pick of cell " + cell);
    for (int i = 0; i < 5; ++i) frame(); // the cell's own touch effects end
    return p;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Golden Classic: Golden Hour, Old Lens and Classic, which the picks below all change.
    std::string error;
    const std::string data = bench::installShippedInScratch("presets", kFrame, error);
    if (data.empty()) fail(error);
    Director& d = Director::getInstance();

    RefPtr<Scene> scene = Scene::create();
    d.runWithScene(scene);
    RefPtr<PresetLayer> browser = PresetLayer::create();
    if (!browser) fail("the preset browser does not load (are the assets built?)");
    scene->addChild(browser, 1);
    frame();
    ScriptRunner runner;
    auto run = [&](const char* line) {
        if (std::string e = runner.runLine(line); !e.empty()) fail(line + (": " + e));
    };
    run("tap button_new");
    run("wait 0.5");
    const Node* preview = findNodeByName(scene.get(), "panel_sample");
    if (!preview) fail("the editor did not open");

    struct Grid {
        const char* name;
        const char* tab;
        std::vector<std::string> cells; // each differs from the one before, the first from the preset's
        std::vector<double> shown, settled, ms;
    };
    std::vector<Grid> grids = {
        {"film", "tap button_film", {"10006", "10003", "10004", "10005", "10002"}, {}, {}, {}},
        {"FX", "tap button_fx", {"20002", "20003", "20001", "20004"}, {}, {}, {}},
        {"border", "tap button_border", {"30005", "30004", "30003", "30002"}, {}, {}, {}},
    };
    for (int round = 0; round < rounds; ++round)
        for (Grid& g : grids) {
            run(g.tab);
            run("wait 0.3");
            const Node* grid = findNodeByName(scene.get(), std::string("panel_") + (g.name == std::string("FX") ? "fx" : g.name));
            if (!grid) fail(std::string("no ") + g.name + " grid");
            for (const std::string& cell : g.cells) {
                const Pick p = pick(preview, grid, cell);
                g.shown.push_back(p.shown), g.settled.push_back(p.settled), g.ms.push_back(p.ms);
            }
        }
    std::printf("%d rounds, %u cores; frames after the touch ends, at %.0f frames a second:\n", rounds,
                std::thread::hardware_concurrency(), 1 / kFrame);
    for (const Grid& g : grids)
        std::printf("%-6s %zu picks: new look in frame %.0f (median; %.0f to %.0f), %.1f ms (%.1f to %.1f); "
                    "no further change after frame %.0f\n",
                    g.name, g.ms.size(), median(g.shown), *std::min_element(g.shown.begin(), g.shown.end()),
                    *std::max_element(g.shown.begin(), g.shown.end()), median(g.ms),
                    *std::min_element(g.ms.begin(), g.ms.end()), *std::max_element(g.ms.begin(), g.ms.end()),
                    median(g.settled));
    d.shutdown();
    std::filesystem::remove_all(data);
    return 0;
}
