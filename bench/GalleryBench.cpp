// The gallery screen with 10,000 saved pictures, headless in the application's default
// 540 x 960 window on the stepped clock (every frame: the main queue, the timers, the scene
// drawn, glFinish). The screen is made as the application makes it, from the built assets.
// The pictures are real files in the saved layout in a temporary data directory: a few hundred
// distinct 480-pixel JPEG thumbnails of varied content, hard-linked under the other names, and
// the display and final files hard-linked to a few real JPEGs.
//
// Measured: the time from opening the gallery (the screen made and shown, the pictures listed,
// the grid built) to the first frame in which every cell in view shows its thumbnail; frames
// per second while a finger drags through the real input path from the top of the grid to the
// bottom; the resident memory (VmRSS) at the top and at the bottom, each once the thumbnails in
// view are shown; and the time from a tap on a thumbnail to the first frame that draws its page
// with the display picture decoded.
//
//   ninja -C build bench_gallery && build/bench/bench_gallery [POINTS_PER_FRAME] [PICTURES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchWindow.h"
#include "engine/base/Memory.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/gl/GL.h"
#include "engine/gl/GLView.h"
#include "engine/image/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "app/screens/Screens.h"
#include "gallery/screen/GalleryPages.h"
#include "gallery/screen/GalleryScene.h"
#include "gallery/thumbnails/GalleryViewLayer.h"
#include "storage/files/FileManager.h"

using namespace eng;
using Clock = std::chrono::steady_clock;
using bench::touch;
namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kDistinctThumbnails = 300;
constexpr int kDistinctCopies = 3;
constexpr int kJpegQuality = 92;      // as the picture store saves
constexpr int kThumbnailLongSide = 480;
constexpr float kDesignWidth = 1080;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_gallery: %s\n", why.c_str());
    std::exit(1);
}

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A photograph-like picture: a sky-to-ground gradient, a few soft discs and grain, so that
// its JPEG is about as large as a real thumbnail's.
Image photo(int w, int h, std::mt19937& random) {
    std::uniform_int_distribution<int> channel(0, 255), grain(-12, 12);
    const int top[3] = {channel(random), channel(random), channel(random)};
    const int bottom[3] = {channel(random), channel(random), channel(random)};
    struct Disc {
        float x, y, r;
        int c[3];
    };
    std::vector<Disc> discs(4);
    for (Disc& d : discs)
        d = {float(random() % w), float(random() % h), float(20 + random() % (w / 3)), {channel(random), channel(random), channel(random)}};
    Image image;
    image.width = w, image.height = h;
    image.pixels.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < w; ++x, p += 4) {
            float c[3];
            for (int k = 0; k < 3; ++k) c[k] = float(top[k] + (bottom[k] - top[k]) * y / h);
            for (const Disc& d : discs) {
                const float dx = float(x) - d.x, dy = float(y) - d.y, inside = 1 - (dx * dx + dy * dy) / (d.r * d.r);
                if (inside > 0)
                    for (int k = 0; k < 3; ++k) c[k] += (float(d.c[k]) - c[k]) * std::min(1.f, inside * 3);
            }
            const int g = grain(random);
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::clamp(int(c[k]) + g, 0, 255));
            p[3] = 255;
        }
    }
    return image;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    if (bytes.empty() || !FileUtils::getInstance().writeDataToFile(bytes, path)) fail("cannot write " + path);
}

// The picture directory as saving leaves it, `count` pictures a minute and a half apart.
void generatePictures(const std::string& pictures, int count) {
    for (const char* dir : {"final/", "gallery/", "thumbnails/"}) fs::create_directories(pictures + dir);
    std::mt19937 random(20240305);
    const std::string stock = pictures + ".stock/";
    fs::create_directories(stock);
    // Prints are upright (3369 x 4096 for the classic border), some pictures square or wide.
    const int shapes[3][2] = {{395, 480}, {480, 480}, {480, 360}};
    for (int i = 0; i < kDistinctThumbnails; ++i) {
        const int* s = shapes[i % 3];
        writeFile(stock + "thumb" + std::to_string(i), encodeJPEG(photo(s[0], s[1], random), kJpegQuality));
    }
    for (int i = 0; i < kDistinctCopies; ++i) {
        writeFile(stock + "gallery" + std::to_string(i), encodeJPEG(photo(1185, 1440, random), kJpegQuality));
        writeFile(stock + "final" + std::to_string(i), encodeJPEG(photo(1685, 2048, random), kJpegQuality));
    }
    std::time_t moment = 1704067200; // 2024-01-01 00:00:00 UTC
    for (int i = 0; i < count; ++i, moment += 97) {
        std::tm t{};
        gmtime_r(&moment, &t);
        char name[32];
        std::strftime(name, sizeof name, "IMG_%Y%m%d_%H%M%S", &t);
        const std::string n = name;
        fs::create_hard_link(stock + "thumb" + std::to_string(i % kDistinctThumbnails), pictures + "thumbnails/" + n + ".zph");
        fs::create_hard_link(stock + "gallery" + std::to_string(i % kDistinctCopies), pictures + "gallery/" + n + ".zph");
        fs::create_hard_link(stock + "final" + std::to_string(i % kDistinctCopies), pictures + "final/" + n + ".jpg");
    }
}

void frame() {
    Director::getInstance().advance(kFrame);
    glFinish();
}

// Opens the gallery as the camera screen's gallery button does: the screen made through its
// factory and put in place of the running scene, which builds its grid once it is on stage
// (the first frame).
GalleryScene* openGallery() {
    screens::setFactory(screens::Screen::Gallery, [] { return RefPtr<Scene>(GalleryScene::createScene()); });
    RefPtr<Scene> scene = screens::create(screens::Screen::Gallery);
    auto* gallery = dynamic_cast<GalleryScene*>(scene.get());
    if (!gallery) fail("the gallery screen does not load (are the assets built?)");
    Director::getInstance().replaceScene(scene);
    frame();
    if (!gallery->getGridLayer() || !gallery->getGridLayer()->getGridView()) fail("the gallery built no grid");
    return gallery;
}

bool thumbnailsInViewShown(GalleryViewLayer* layer) {
    for (ui::TableViewCell* cell : layer->getGridView()->getCellsInView())
        if (!cell->getChildByName("thumbnail")) return false;
    return true;
}

// Frames until one has drawn every cell in view with its thumbnail; how many it took.
int framesUntilShown(GalleryViewLayer* layer, int limit = 600) {
    int n = 0;
    do {
        if (++n > limit) fail("the thumbnails in view never all appeared");
        frame();
    } while (!thumbnailsInViewShown(layer));
    return n;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    const float speed = argc > 1 ? float(std::max(1.0, std::atof(argv[1]))) : 120; // design points a frame
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    const std::string data = bench::makeScratchDir("gallery");
    if (data.empty()) fail("no temporary directory");
    if (std::string error = bench::openDefaultWindow(kFrame); !error.empty()) fail(error);
    Director& d = Director::getInstance();
    FileUtils::getInstance().setWritablePath(data);
    FileUtils::getInstance().setAssetRoot(std::string(ORV_BUILD_DIR) + "/assets/");
    const std::string pictures = FileManager::getInstance().getPicturePath();

    const Clock::time_point generating = Clock::now();
    generatePictures(pictures, count);
    std::printf("%d pictures generated in %.1f s (%d distinct thumbnails)\n", count, msSince(generating) / 1000,
                kDistinctThumbnails);

    d.runWithScene(Scene::create()); // the screen the gallery is opened from
    frame();
    const long rssBefore = residentMemoryKiB();

    // Opening.
    const Clock::time_point opening = Clock::now();
    GalleryScene* gallery = openGallery();
    GalleryViewLayer* layer = gallery->getGridLayer();
    const double built = msSince(opening);
    const int openFrames = 1 + framesUntilShown(layer);
    const double opened = msSince(opening);
    gallery::GridView* grid = layer->getGridView();
    std::printf("opening: made, listed and built (one frame) in %.1f ms, every thumbnail in view (%zu) shown after %.1f ms, frame %d\n",
                built, grid->getCellsInView().size(), opened, openFrames);
    for (int i = 0; i < 30; ++i) frame();
    const long rssTop = residentMemoryKiB();
    const size_t cachedTop = TextureCache::getInstance().size();

    // Dragging to the bottom: the finger goes up the grid, lifts, and goes again.
    const Vec2 gridOrigin = grid->convertToWorldSpace({0, 0});
    const float x = kDesignWidth / 2, low = gridOrigin.y + 150, high = gridOrigin.y + grid->getContentSize().height - 150;
    std::vector<double> frameMs;
    long peakDuring = 0; // sampled as each drag ends
    const Clock::time_point dragging = Clock::now();
    auto timedFrame = [&] {
        const Clock::time_point start = Clock::now();
        frame();
        frameMs.push_back(msSince(start));
    };
    while (grid->getInnerContainerPosition().y < 0 && frameMs.size() < 200000) {
        touch(InputEvent::Type::TouchBegan, {x, low});
        timedFrame();
        for (float y = low + speed; y <= high; y += speed) {
            touch(InputEvent::Type::TouchMoved, {x, y});
            timedFrame();
        }
        touch(InputEvent::Type::TouchEnded, {x, high});
        timedFrame();
        peakDuring = std::max(peakDuring, residentMemoryKiB());
    }
    const double dragSeconds = msSince(dragging) / 1000;
    if (grid->getInnerContainerPosition().y < 0) fail("the bottom was not reached");
    const size_t cachedDuring = TextureCache::getInstance().size();
    framesUntilShown(layer);
    for (int i = 0; i < 30; ++i) frame();
    const long rssBottom = residentMemoryKiB();
    const size_t cachedBottom = TextureCache::getInstance().size();

    // A picture opened: the cell nearest the grid's middle tapped, frames until one has drawn
    // its page with the display picture decoded (the page view grows in meanwhile).
    const Vec2 middle = gridOrigin + Vec2(grid->getContentSize().width / 2, grid->getContentSize().height / 2);
    const Size half = layer->getCellSize() / 2;
    Vec2 tapAt;
    float nearest = 1e9f;
    for (ui::TableViewCell* cell : grid->getCellsInView()) {
        const Vec2 centre = cell->getParent()->convertToWorldSpace(cell->getPosition()) + Vec2(half.width, half.height);
        if (const float distance = (centre - middle).length(); distance < nearest) nearest = distance, tapAt = centre;
    }
    const Clock::time_point tapped = Clock::now();
    touch(InputEvent::Type::TouchBegan, tapAt);
    frame();
    touch(InputEvent::Type::TouchEnded, tapAt);
    if (!gallery->isPageViewOpen()) fail("the tap opened no picture");
    const int page = gallery->getCurrentPage();
    int pageFrames = 0;
    double longestPageFrame = 0;
    for (;;) {
        if (++pageFrames > 600) fail("the picture's page never showed it");
        const Clock::time_point start = Clock::now();
        frame();
        longestPageFrame = std::max(longestPageFrame, msSince(start));
        const Sprite* picture = gallery->getPages().pictureOf(page);
        if (picture && picture->getTexture() && !picture->getTexture()->isPending()) break;
    }
    const double pageShown = msSince(tapped);

    std::printf("dragging top to bottom at %.0f points a frame: %zu frames in %.1f s, %.0f frames a second; "
                "frame median %.2f ms, 99th percentile %.2f ms, longest %.2f ms\n",
                speed, frameMs.size(), dragSeconds, double(frameMs.size()) / dragSeconds, percentile(frameMs, 0.5),
                percentile(frameMs, 0.99), percentile(frameMs, 1));
    std::printf("resident memory: %.1f MiB before opening, %.1f MiB at the top, %.1f MiB at the bottom (%+.1f %%); "
                "at most %.1f MiB while dragging\n",
                double(rssBefore) / 1024, double(rssTop) / 1024, double(rssBottom) / 1024,
                100.0 * double(rssBottom - rssTop) / double(rssTop), double(peakDuring) / 1024);
    std::printf("opening a picture: page %d drawn with its display picture %.1f ms after the tap, frame %d "
                "(the longest %.1f ms)\n",
                page, pageShown, pageFrames, longestPageFrame);
    std::printf("textures cached: %zu at the top, %zu at the end of the drag, %zu at the bottom; %u cores\n", cachedTop,
                cachedDuring, cachedBottom, std::thread::hardware_concurrency());

    d.shutdown();
    fs::remove_all(data);
    return 0;
}
