// Sections: the effects, the run.
#include "develop/command/DevelopCommand.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "app/services/Utils.h"
#include "develop/command/DevelopOptions.h"
#include "develop/command/EffectChoice.h"
#include "develop/command/HeapWarmup.h"
#include "develop/command/OutputPlan.h"
#include "engine/base/PhaseTimes.h"
#include "develop/command/PhotoDeveloper.h"
#include "develop/command/PhotoPipeline.h"
#include "engine/cli/ProcessSetup.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/gl/GLView.h"
#include "engine/gl/Renderer.h"
#include "engine/scene/Director.h"
#include "fx/host/FXManager.h"
#include "fx/render/RenderManager.h"
#include "host/linux/LinuxHost.h"
#include "storage/db/SqLiteManager.h"
#include "storage/install/Installation.h"

namespace {

int failWith(const std::string& message) {
    std::fprintf(stderr, "orvelline develop: %s\n", message.c_str());
    return 1;
}

// --- the effects

// A print must show the effects its metadata names: a missing or damaged archive ends the run
// before anything is written, where the application would fall back on another effect.
bool effectsInstalled(const EffectChoice& c, std::string& error) {
    const std::pair<const char*, const std::string*> effects[] = {
        {"film/", &c.film.key}, {"fx/", &c.fx.key}, {"border/", &c.border.key}};
    for (auto [kind, key] : effects) {
        error = FXManager::archiveProblem(kind, *key);
        if (!error.empty()) return false;
    }
    return true;
}

// The full-size pipe as the development screen leaves it once the effects are applied, then
// brightness and contrast, switched to the saving size as saving switches it. The scripts
// start at the screen's size "lo", as the screen does: a border reports the window and size
// the cut follows there, and saving keeps them while the frame picture changes. The host starts
// with the chosen effects: the screen's detour through the current preset's would end the same.
void setUpEffects(FXManager& host, RenderManager& pipe, const EffectChoice& choice, const DevelopOptions& o) {
    host.luaStatus();
    host.initStructs(choice.film, choice.fx, choice.border);
    host.initRenderer(pipe, "lo");
    if (o.size != "lo") host.changeRenderSize(pipe, o.size);
    host.onBrightnessChanged(pipe, o.brightness);
    host.onContrastChanged(pipe, o.contrast);
}

bool openView(std::string& error) {
    eng::ViewOptions vo;
    vo.width = vo.height = 16; // nothing is shown: every picture is drawn off-screen
    auto view = eng::HeadlessView::create(vo, &error);
    if (!view) return false;
    eng::Director& director = eng::Director::getInstance();
    director.setOpenGLView(std::move(view));
    // Pictures are drawn pixel for pixel.
    director.setContentScaleFactor(1);
    return true;
}

// --- the run

int develop(const DevelopOptions& o) {
    OutputPlan plan;
    std::string error;
    if (!planOutputs(o, plan, error)) {
        std::fprintf(stderr, "orvelline develop: %s\n", error.c_str());
        return 2;
    }
    eng::setUpProcess(o.common, "orvelline develop");
    phases::mark("configuration");
    keepLargeBuffersInTheHeap();
    HeapWarmup warmup;
    warmup.start(warmupPlanFor(plan.tasks.front().input, o.size),
                 std::clamp(int(std::thread::hardware_concurrency()) - 3, 1, 12));

    // The version for the installation and the stamp comes from the Linux host.
    registerLinuxHost();
    const InstallOutcome installed = installShippedContent(Utils::getVersionCode(), Utils::getVersionName());
    if (!installed.ok) return failWith(installed.error);
    phases::mark("catalogue and effects installed");

    EffectChoice choice;
    EffectRequest request{o.preset, o.film, o.fx, o.border};
    if (!chooseEffects(SqLiteManager::getInstance(), request, choice, error)) return failWith(error);
    if (!effectsInstalled(choice, error)) return failWith(error);
    if (!plan.directory.empty() && !eng::FileUtils::getInstance().createDirectory(plan.directory))
        return failWith("cannot create the directory " + plan.directory);

    // Decoding starts now, while the GL context and the scripts are prepared.
    PhotoPipeline pipeline(plan.tasks, PhotoPipeline::threadsFor(plan.tasks.size()));
    pipeline.startDecoding([&warmup] { warmup.waitForPhotoBlock(); });
    phases::mark("effects chosen, decoding started");

    if (!openView(error)) {
        pipeline.cancel();
        return failWith("cannot open a headless GL context: " + error);
    }
    phases::mark("GL context");
    warmup.finish();
    phases::mark("heap warmed");
    int status = 0;
    {
        RenderManager pipe;
        PhotoDeveloper developer(pipe);
        bool ready = pipe.createRenderSprite(eng::Renderer::getInstance().whiteTexture()) != nullptr;
        if (!ready) error = "cannot make the render sprite";
        try {
            if (ready) setUpEffects(FXManager::getInstance(), pipe, choice, o);
        } catch (const script::ScriptError& e) {
            ready = false;
            error = std::string("the effects failed: ") + e.what();
        }
        phases::mark("effects set up");
        eng::Texture2D* frame = ready ? eng::TextureCache::getInstance().getTextureForKey("border") : nullptr;
        if (ready && !frame) {
            ready = false;
            error = "the border \"" + choice.border.key + "\" loaded no frame picture for the size " + o.size;
        }
        if (ready) {
            eng::meta::Stamp stamp;
            // What the host applied, which is what was chosen: damaged archives were refused.
            const FXManager& host = FXManager::getInstance();
            stamp.film = host.getFilm().key;
            stamp.fx = host.getFX().key;
            stamp.border = host.getBorder().key;
            stamp.software = "Orvelline " + Utils::getVersionName();
            pipeline.developAll(
                [&](eng::Image& photo, int orientation, eng::Image& out, std::string& err) {
                    return developer.develop(photo, orientation, out, err);
                },
                stamp);
            status = pipeline.failures() ? 1 : 0;
        } else {
            pipeline.cancel();
            status = failWith(error);
        }
        developer.release();
    }
    eng::Director::getInstance().shutdown();
    phases::mark("GL context shut down");
    return status;
}

} // namespace

int runDevelop(const std::vector<std::string>& args) {
    DevelopOptions o;
    std::string error;
    const bool parsed = parseDevelopOptions(args, o, error);
    if (auto status = eng::statusBeforeRunning(parsed, error, o.common, "orvelline develop", developUsageText()))
        return *status;
    if (o.times) phases::enable();
    phases::mark("started");
    const int status = develop(o);
    phases::print();
    // Every picture is written. Taking down the GL driver, the interpreter and the
    // caches piece by piece would only add to the wait; the process ends here. Measured: from
    // the last phase to the process's end 21 ms, against 29 ms returning from main (medians
    // of 30 interleaved runs of one photo at "hi"; whole runs vary too much to show it).
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
