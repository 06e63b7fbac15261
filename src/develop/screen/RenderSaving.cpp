// The development screen's saving: the size dialog's answer starts a timed sequence that
// composes the picture at the chosen size, hands it to the Java side and asks for the three
// files, while the progress dialog counts to 100. The Java side writes on a thread of its own;
// the screen counts the picture as saved only once it reports the final picture on disk.
#include <cstdio>

#include "app/events/Events.h"
#include "app/plugins/PluginKit.h"
#include "app/services/Utils.h"
#include "develop/compose/Composition.h"
#include "develop/screen/RenderScene.h"
#include "develop/screen/SaveLayer.h"
#include "engine/gl/Caches.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "fx/host/FXManager.h"
#include "fx/render/RenderManager.h"
#include "storage/db/SqLiteManager.h"
#include "ui/dialogs/Dialogs.h"

using namespace eng;

namespace {

constexpr const char* kOutcomeCheck = "saveOutcome";
// The error notice's texts (i18n/ErrorSaveDialog.json).
constexpr const char* kSaveErrorTexts = "ErrorSaveDialog.json";

} // namespace

void RenderScene::onSaveSelected(const std::string& size) {
    if (saving_) return; // one save at a time: the progress dialog covers the screen meanwhile
    saving_ = true;
    if (RefPtr<SavingLayer> progress = SavingLayer::create()) {
        savingLayer_ = progress;
        addChild(progress, 1);
    }
    std::string name;
    getImageNameFromTimeStamp(name);
    // Nothing is written from a composition that failed: the Java side would still hold the
    // previous save's picture.
    auto composed = std::make_shared<bool>(false);
    auto wait = [] { return DelayTime::create(0.1f); };
    auto step = [](std::function<void()> fn) { return CallFunc::create(std::move(fn)); };
    auto progress = [this, &step](int percent) { return step([this, percent] { updateSaveStatus(percent); }); };
    auto write = [this, &step, name, composed](const char* kind) {
        return step([this, name, composed, kind] {
            if (*composed) saveImage(name, kind);
        });
    };
    runAction(Sequence::create({
        DelayTime::create(0.2f), progress(16),
        wait(), step([this, size, composed] {
            changesSaved_ = changes_;
            *composed = renderImage(size);
        }),
        wait(), progress(33),
        wait(), write("final"),
        wait(), progress(66),
        wait(), write("gallery"),
        wait(), progress(77),
        wait(), write("thumbnail"),
        wait(), progress(88),
        wait(), progress(100),
        wait(), step([this, name] {
            if (savingLayer_) static_cast<SavingLayer*>(savingLayer_.get())->closeLayer();
            savingLayer_ = nullptr;
            awaitSaveOutcome(name);
        }),
    }));
}

void RenderScene::getImageNameFromTimeStamp(std::string& name) {
    const std::time_t now = clock_();
    std::tm local{};
    char buffer[20] = {};
    if (!localtime_r(&now, &local) || std::strftime(buffer, sizeof buffer, "IMG_%Y%m%d_%H%M%S", &local) == 0) {
        FXManager& host = FXManager::getInstance();
        std::snprintf(buffer, sizeof buffer, "IMG_%i%i_%i", int(host.randomNumber(1000, 9999)),
                      int(host.randomNumber(1000, 9999)), int(host.randomNumber(100000, 999999)));
    }
    name = buffer;
}

bool RenderScene::renderImage(const std::string& size) {
    FXManager& host = FXManager::getInstance();
    TextureCache& cache = TextureCache::getInstance();
    host.changeRenderSize(*pipe_, size);
    Texture2D* frame = cache.getTextureForKey("border");
    Image composed;
    const bool ok = picture_ && frame && composePicture(*picture_, *frame, host.getBorderRect(), composed);
    if (ok) Utils::cacheImage(composed.pixels, int(composed.pixels.size()), composed.width, composed.height);
    host.changeRenderSize(*pipe_, "lo");
    // The composition draws the window straight into its target; an intermediate picture
    // left under this key by anything else is let go all the same.
    cache.removeTextureForKey("final_image");
    return ok;
}

void RenderScene::saveImage(const std::string& name, const std::string& kind) {
    if (kind == "thumbnail") {
        Utils::saveThumbImage(name);
    } else if (kind == "gallery") {
        Utils::saveGalleryImage(name);
    } else if (kind == "final") {
        // An effect that is not found leaves its key empty in the metadata and its id 0.
        Film film;
        Fx fx;
        Border border;
        SqLiteManager::getInstance().getFavoriteEffects("tmp", film, fx, border);
        Utils::saveFinalImage(name, film.key + "|" + fx.key + "|" + border.key);
        Analytics::getInstance().logEvent("fx", {{"film_id", std::to_string(film.id)},
                                                 {"fx_id", std::to_string(fx.id)},
                                                 {"border_id", std::to_string(border.id)},
                                                 {"film_name", film.key},
                                                 {"fx_name", fx.key},
                                                 {"border_name", border.key}});
    }
}

void RenderScene::updateSaveStatus(int percent) {
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(events::kSavinglayerStatusbarEvent,
                                                                     events::numberPayload(percent));
}

void RenderScene::awaitSaveOutcome(const std::string& name) {
    auto check = [this, name](float) {
        const std::string state = Utils::getSaveState(name);
        if (state == Utils::kSaving) return;
        unschedule(kOutcomeCheck);
        finishSave(state == Utils::kSaved);
    };
    check(0);
    if (saving_) schedule(check, 0, kOutcomeCheck);
}

void RenderScene::finishSave(bool written) {
    saving_ = false;
    if (written) {
        saved_ = changes_ == changesSaved_;
        return;
    }
    if (RefPtr<AlertDialogERROR> notice = AlertDialogERROR::create()) {
        addChild(notice, 1);
        notice->loadText(kSaveErrorTexts);
    }
}
