// Saving a picture at "hi" from the development screen, timed as the application runs it:
// frames paced at 30 a second in real time, the size chosen through the real input path, the
// timed sequence, and the picture store writing on its own thread. For each run: the longest
// frame while saving, the composition frame (the one that hands the picture over), the longest
// frame besides it, and the time from the size chosen to the three files on disk (most of it
// the sequence's own pauses: the thumbnail is asked for 1.1 s after the choice). Medians over the
// runs at the end.
//
//   ninja -C build bench_save && build/bench/bench_save [RUNS]
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchInstall.h"
#include "develop/screen/RenderScene.h"
#include "engine/gl/GLView.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/scene/Director.h"
#include "fx/host/FXManager.h"
#include "fx/render/ImageManager.h"
#include "host/JavaRegistry.h"
#include "host/linux/PictureStore.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFrame = 1.0 / 30;
constexpr std::time_t kMoment = 1709647629;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void fail(const std::string& why) {
    std::fprintf(stderr, "bench_save: %s\n", why.c_str());
    std::exit(1);
}

// A 12-megapixel capture, as a phone or a photo from disk gives it.
Image capture() {
    Image image;
    image.width = 4000, image.height = 3000;
    image.pixels.resize(size_t(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += 4)
            p[0] = uint8_t(40 + 180 * x / image.width), p[1] = uint8_t(60 + 150 * y / image.height),
            p[2] = uint8_t((x ^ y) & 0x3f) + 100, p[3] = 255;
    }
    return image;
}

struct Run {
    double longest = 0, composition = 0, longestOther = 0, toFiles = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string error;
    const std::string data = bench::installShippedInScratch("save", kFrame, error);
    if (data.empty()) fail(error);
    Director& d = Director::getInstance();

    PictureStore store(data + "pictures/", [] { return kMoment; }, "Orvelline bench");
    registerPictureStore(store);
    // The composition frame is the one that hands the picture over: the store's call, wrapped.
    bool handedOver = false;
    JavaRegistry::getInstance().registerMethod<void(std::span<const uint8_t>, int, int, int)>(
        java::kUtils, "cacheImage", "([BIII)V", [&](std::span<const uint8_t> pixels, int bytes, int w, int h) {
            store.queueCacheImage(pixels, bytes, w, h);
            handedOver = true;
        });

    d.runWithScene(Scene::create());
    d.advance(kFrame);
    const Image shot = capture();
    ScriptRunner runner;
    std::vector<Run> results;
    for (int i = 0; i < runs; ++i) {
        FXManager::getInstance().initStructs();
        if (!ImageManager::getInstance().setRenderTexture(shot)) fail("the capture does not load");
        RefPtr<RenderScene> scene = RenderScene::createScene();
        if (!scene) fail("the screen does not load");
        scene->setClock([i] { return kMoment + i; });
        std::string name;
        scene->getImageNameFromTimeStamp(name);
        d.replaceScene(scene.get());
        d.advance(2.5); // developed
        for (const char* line : {"tap button_save", "press button_large"})
            if (std::string e = runner.runLine(line); !e.empty()) fail(line + (": " + e));

        Run run;
        const Clock::time_point chosen = Clock::now();
        Clock::time_point last = chosen;
        bool filesDone = false, sequenceStarted = false;
        for (int frame = 0; frame < 300 && (!filesDone || scene->isSaving() || !sequenceStarted); ++frame) {
            const Clock::time_point start = Clock::now();
            handedOver = false;
            if (frame == 0) {
                runner.runLine("release button_large"); // the touch ends, one frame
            } else {
                // One frame of the time that has passed, as the window's loop draws it.
                const double dt = std::clamp(msSince(last) / 1000, kFrame, 0.25);
                d.setAnimationInterval(dt);
                d.advance(dt);
                d.setAnimationInterval(kFrame);
            }
            last = start;
            const double took = msSince(start);
            sequenceStarted = sequenceStarted || scene->isSaving();
            run.longest = std::max(run.longest, took);
            if (handedOver) run.composition = took;
            else run.longestOther = std::max(run.longestOther, took);
            // The rest of the frame's time, watching for the files.
            while (msSince(start) < kFrame * 1000) {
                // The thumbnail is written last, and appears whole under its name or not at all.
                const std::string stored = store.storedName(name);
                if (!filesDone && !stored.empty() &&
                    std::filesystem::exists(data + "pictures/thumbnails/" + stored + ".zph")) {
                    run.toFiles = msSince(chosen);
                    filesDone = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (!filesDone || !scene->isSaved()) fail("run " + std::to_string(i + 1) + ": the picture was not saved");
        std::printf("run %d: longest frame %.1f ms, composition %.1f ms, longest other %.1f ms, size chosen to files %.0f ms\n",
                    i + 1, run.longest, run.composition, run.longestOther, run.toFiles);
        results.push_back(run);
        store.waitIdle();
        d.replaceScene(Scene::create().get());
        d.advance(kFrame);
    }
    auto pick = [&](double Run::*field) {
        std::vector<double> v;
        for (const Run& r : results) v.push_back(r.*field);
        return median(v);
    };
    std::printf("medians of %d runs, %u cores: longest frame %.1f ms, composition %.1f ms, longest other %.1f ms, "
                "size chosen to files %.0f ms\n",
                runs, std::thread::hardware_concurrency(), pick(&Run::longest), pick(&Run::composition),
                pick(&Run::longestOther), pick(&Run::toFiles));
    unregisterPictureStore();
    d.shutdown();
    std::filesystem::remove_all(data);
    return 0;
}
