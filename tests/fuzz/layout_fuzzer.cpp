// Layout files may come with downloaded bundles: any document must either load or fail with a
// message, never crash. The loaded tree is then drawn for a few frames and each of its timelines
// played, so that values that read well but make no sense are used too.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/gl/GLView.h"
#include "engine/image/Image.h"
#include "engine/layout/LayoutReader.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kFrame = 64;
eng::Scene* scene = nullptr;

} // namespace

// A headless GL context, a running scene, and two small pictures the seeds name.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::ViewOptions options;
    options.width = kFrame;
    options.height = kFrame;
    std::string error;
    auto view = eng::HeadlessView::create(options, &error);
    if (!view) {
        std::fprintf(stderr, "layout fuzzer: no headless GL context: %s\n", error.c_str());
        std::abort();
    }
    view->setDesignResolutionSize(float(kFrame), float(kFrame), eng::ResolutionPolicy::FixedWidth);
    eng::Director& director = eng::Director::getInstance();
    director.setOpenGLView(std::move(view));
    director.setContentScaleFactor(1);
    director.setAnimationInterval(1.0 / 30);
    for (const char* name : {"white.png", "button.png"}) {
        eng::Image picture;
        picture.width = picture.height = 4;
        picture.pixels.assign(4 * 4 * 4, 255);
        eng::TextureCache::getInstance().addImage(picture, name);
    }
    auto running = eng::Scene::create();
    scene = running.get();
    director.runWithScene(running);
    director.advance(director.getAnimationInterval());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    eng::RefPtr<eng::Node> root = eng::LayoutReader::loadFromText(text, "fuzz.csb", eng::Size(kFrame, kFrame), &error);
    if (!root) {
        if (error.find("fuzz.csb") == std::string::npos) std::abort(); // a failure names the file
        return 0;
    }
    eng::ActionTimeline* timeline = eng::LayoutReader::createTimelineFromText(text, "fuzz.csb");
    if (!timeline) std::abort(); // the same document loaded a moment ago
    scene->addChild(root);
    root->runAction(timeline); // takes the first reference; the timeline goes with the root
    eng::Director& director = eng::Director::getInstance();
    // Two frames of the tree as it is (particles, scroll views), then a few of each timeline.
    for (int frame = 0; frame < 2; ++frame) director.advance(director.getAnimationInterval());
    for (const std::string& name : timeline->getAnimationNames()) {
        timeline->play(name, true);
        for (int frame = 0; frame < 3; ++frame) director.advance(director.getAnimationInterval());
    }
    root->removeFromParent();
    return 0;
}
