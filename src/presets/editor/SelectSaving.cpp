// The preset editor's preview, its icon and the storing of the preset.
//
// Sections: the preview · the icon · storing
#include <chrono>

#include "app/events/Events.h"
#include "app/services/Utils.h"
#include "develop/compose/Placement.h"
#include "engine/base/Affine.h"
#include "engine/audio/AudioEngine.h"
#include "engine/device/Device.h"
#include "engine/files/AtomicWrite.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/Caches.h"
#include "engine/gl/Renderer.h"
#include "engine/image/Image.h"
#include "engine/scene/Director.h"
#include "engine/text/I18n.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widget.h"
#include "fx/host/FXManager.h"
#include "fx/render/ImageManager.h"
#include "fx/render/RenderManager.h"
#include "presets/editor/SelectLayer.h"
#include "storage/db/SettingsManager.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"
#include "ui/dialogs/Dialogs.h"

using namespace eng;

namespace {

// The preview and the icon both read the border frame from the texture cache under this one key,
// so both show the border that was put there last.
constexpr const char* kBorderCacheKey = "border";
constexpr const char* kErrorTexts = "ErrorPresetDialog.json";
constexpr int kSnackbarMillis = 1200;
constexpr int kPictureZ = 1;
constexpr int kBorderZ = 2;

// The sample the render texture was last made from, for every editor of the process: turning
// back to it needs no decoding.
std::string& lastSample() {
    static std::string file;
    return file;
}

// The file name is recorded only after decoding and setting the texture both succeed, so a sample
// that failed is tried again at the next render instead of passing for the loaded one.
bool loadSample(const std::string& file) {
    const Bytes bytes = FileUtils::getInstance().getDataFromFile(file);
    const DecodeResult decoded = decodeImage(bytes);
    if (!decoded.image || !ImageManager::getInstance().setRenderTexture(*decoded.image)) return false;
    lastSample() = file;
    return true;
}

// Ends with a slash, because callers append the bare file name directly.
std::string iconDirectory() { return FileManager::getInstance().getPresetPath() + "icons/"; }

// Only a plain name inside the icon directory is ever written, never a path a bundle's row
// could make climb out of it.
bool isPlainFileName(const std::string& name) {
    // "icon_5.png" passes; an empty name, "..", "a/b.png" and "a\b.png" do not. Both kinds of
    // slash are refused whatever the platform.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// A key without a translation is shown as it stands, so the snackbar is not left blank.
std::string text(const char* key) { return I18n::getInstance().getText(SelectLayer::kTexts, key).value_or(key); }

} // namespace

// --- the preview

void SelectLayer::initSampleImage(int position) {
    // Must come before the sprite is made, which draws from the shared render texture. A position
    // outside the list loads nothing and leaves that texture as it is.
    if (position >= 0 && size_t(position) < samples_.size()) loadSample(samples_[size_t(position)]);
    FXManager& host = FXManager::getInstance();
    host.initStructs();
    picture_ = pipe_->createRenderSprite(ImageManager::getInstance().getRenderTexture());
    if (!picture_) return;
    host.initRenderer(*pipe_, "lo");
    border_ = Sprite::create();
    // The frame may not be cached yet; the border sprite then starts without a texture and
    // renderSampleImage sets it.
    if (Texture2D* frame = TextureCache::getInstance().getTextureForKey(kBorderCacheKey)) border_->setTexture(frame);
    border_->setName("renderborder");
    picture_->setName("rendersprite");
    samplePanel_->addChild(border_, kBorderZ);
    samplePanel_->addChild(picture_, kPictureZ);
}

void SelectLayer::renderSampleImage(int position) {
    if (!picture_ || !border_) return;
    // Hidden while texture, effects and sizes change one after the other, and shown again at the
    // end, so no half-updated state is drawn in between.
    samplePanel_->setVisible(false);
    // The texture is shared by every editor, so the test is against the sample loaded last and not
    // against this editor's previous page.
    if (position >= 0 && size_t(position) < samples_.size() && samples_[size_t(position)] != lastSample())
        loadSample(samples_[size_t(position)]);
    FXManager& host = FXManager::getInstance();
    pipe_->setUniformTextureCutted("uTexture", false, host.getBorderRect(), host.getBorderSize());
    host.onBorderChanged(*pipe_, borderKey_, true);
    host.onFilmChanged(*pipe_, filmKey_);
    host.onFXChanged(*pipe_, fxKey_);
    // Brightness and contrast stay at fixed values, so the preview varies with the sample and the
    // three chosen keys alone.
    host.onBrightnessChanged(*pipe_, 0);
    host.onContrastChanged(*pipe_, 100);

    // Fetched again after onBorderChanged, since the frame under the key may differ from the one
    // the sprite holds.
    if (Texture2D* frame = TextureCache::getInstance().getTextureForKey(kBorderCacheKey)) border_->setTexture(frame);
    const Size panel = samplePanel_->getContentSize(), own = border_->getContentSize();
    if (own.width > 0 && own.height > 0) {
        // A tall or square border is fitted to the panel's height, a wide one to its width. In a
        // 600 x 600 panel, a 400 x 800 border gets 600 / 800 = 0.75 and becomes 300 x 600; an 800
        // x 400 one becomes 600 x 300. The test above keeps a border without a size from dividing
        // by zero.
        const float scale = own.width <= own.height ? panel.height / own.height : panel.width / own.width;
        border_->setContentSize({own.width * scale, own.height * scale});
    }
    // Anchored at the middle of its left edge, so a border 300 high in a panel 600 high spans y
    // 150 to 450.
    border_->setAnchorPoint({0, 0.5f});
    border_->setPosition(0, panel.height / 2);
    // The picture sits in the window of the border where the border is shown, also when a
    // wide border stands centred above the panel's bottom edge.
    const Rect placed = placePicture(panel, border_->getContentSize(), border_->getAnchorPoint(), host.getBorderRect());
    picture_->setContentSize(placed.size);
    // placePicture gives the lower left corner, so the anchor has to be there too.
    picture_->setAnchorPoint({0, 0});
    picture_->setPosition(placed.origin);
    border_->setVisible(true);
    picture_->setVisible(true);
    samplePanel_->setVisible(true);
}

// --- the icon

void SelectLayer::savePresetButtonCallback(ui::TouchEventType type) {
    // The press gives only the feedback; saving waits for the release, so a touch that is
    // cancelled saves nothing.
    if (type == ui::TouchEventType::Began) {
        Device::vibrate(kVibrationSeconds);
        if (SettingsManager::getInstance().getAudioClicks()) AudioEngine::getInstance().play("click.wav");
        return;
    }
    if (type != ui::TouchEventType::Ended) return;
    if (nameField_->getString().empty()) {
        if (RefPtr<PresetNoNameDialog> dialog = PresetNoNameDialog::create()) addChild(dialog, 2);
        pageView_->setCurrentPageIndex(kFavoritePage);
        return;
    }
    std::string name = preset_.icon;
    // An edited preset writes over its own icon file. A new one, or one whose stored name is not
    // plain, gets a name from the clock: 1700000000000 gives "icon_1700000000000.png".
    if (isNew_ || !isPlainFileName(name)) name = "icon_" + std::to_string(clock_()) + ".png";
    // Success needs no branch here: saveSampleImage announces it by an event carrying the name.
    if (!saveSampleImage(name)) showSaveError();
}

bool SelectLayer::saveSampleImage(const std::string& name) {
    Texture2D* frame = TextureCache::getInstance().getTextureForKey(kBorderCacheKey);
    if (!picture_ || !frame) return false;
    // A second sprite on the same texture, so the border shown in the panel keeps its size and
    // place.
    RefPtr<Sprite> border = Sprite::createWithTexture(frame);
    const float side = float(kIconSide);
    const BorderPlacement fitted = placeBorder({side, side}, border->getContentSize());
    const Size shown = fitted.size;
    // Centres the border in the square: one shown at 350 x 250 gets x = 0 and y = 50.
    const float x = (side - shown.width) / 2, y = (side - shown.height) / 2;
    border->setContentSize(shown);
    border->setAnchorPoint({0, 0});
    border->setPosition(x, y);

    // The preview's own sprite is borrowed for the icon, because it carries the developed picture.
    // Its layout is kept here and put back before any later return.
    const Size keptSize = picture_->getContentSize();
    const Vec2 keptPosition = picture_->getPosition(), keptAnchor = picture_->getAnchorPoint();
    // The middle anchor stands for the centring done by x and y above; the two must agree or the
    // picture slips out of the border's window.
    const Rect placed = placePicture({side, side}, shown, {0.5f, 0.5f}, FXManager::getInstance().getBorderRect());
    picture_->setContentSize(placed.size);
    picture_->setAnchorPoint({0, 0});
    picture_->setPosition(placed.origin);

    RefPtr<RenderTarget> target = RenderTarget::create(kIconSide, kIconSide);
    Image icon;
    if (target) {
        target->setPointSize({side, side}); // drawn in pixels, whatever the content scale factor
        Renderer& renderer = Renderer::getInstance();
        renderer.pushTarget(target.get());
        // Cleared to transparent, so parts of the square that neither picture nor border covers
        // stay see-through in the PNG.
        renderer.clear({0, 0, 0, 0});
        // Visited directly, so the order of these two calls puts the border on top; the z-orders
        // of the panel play no part.
        picture_->visit(renderer, Affine::identity(), 255, Color3B::white());
        border->visit(renderer, Affine::identity(), 255, Color3B::white());
        // Has to be read before popTarget, while the icon's target is still the current one.
        icon = renderer.readPixels(0, 0, kIconSide, kIconSide);
        renderer.popTarget();
    }
    picture_->setContentSize(keptSize);
    picture_->setAnchorPoint(keptAnchor);
    picture_->setPosition(keptPosition);
    if (!target) return false;

    // Written whole or not at all: a failed write leaves the old icon of that name as it was.
    const Bytes png = encodePNG(icon);
    // Checked from left to right: an empty encoding stops before the disk is touched, and the
    // directory exists before the write.
    if (png.empty() || !FileUtils::getInstance().createDirectory(iconDirectory()) ||
        !writeFileAtomically(iconDirectory() + name, png))
        return false;
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(events::kSavePreviewImageEvent,
                                                                     events::textPayload(name));
    return true;
}

// --- storing

void SelectLayer::onSaveIconOk(const std::string& name) {
    if (closed_) return;
    // The row must not name an icon that is not on disk, so the file is checked before anything is
    // stored.
    if (!FileUtils::getInstance().isFileExist(iconDirectory() + name)) {
        showSaveError();
        return;
    }
    SqLiteManager& db = SqLiteManager::getInstance();
    // Changes go into a copy; preset_ takes them over only once the database has accepted them, so
    // a failed save can be repeated from the old state.
    Favorite saved = preset_;
    // The field holds the name as typed; the label above may show it shortened to one line.
    saved.name = nameField_->getString();
    saved.icon = name;
    saved.banner = currentFile(bannerPages_, banners_);
    saved.sample = currentFile(samplePages_, samples_);
    // Cleared even when the edited preset had the flag set.
    saved.factory = false;

    bool stored = false;
    if (isNew_) {
        const std::string id = db.insertFavorite(saved);
        // insertFavorite's "empty" and an empty id both count as failure.
        stored = id != "empty" && !id.empty();
        if (stored) {
            // The row is there: saving again rewrites it rather than making a second one.
            saved.id = id;
            isNew_ = false;
        } else {
            FileUtils::getInstance().removeFile(iconDirectory() + name); // no icon without its preset
        }
    } else {
        stored = db.updateFavorite(saved);
    }
    if (stored) preset_ = saved;
    // A preset that was not stored is not made current. If only this step fails, preset_ and
    // isNew_ already reflect the stored row, and the next save updates it.
    const bool current = stored && db.updateKeyValue("Settings", "preset", saved.id);
    if (!current) {
        Utils::showSnackbar(text("preset_saved_error"), kSnackbarMillis);
        showSaveError();
        return;
    }
    // Cleared before closeLayer, which would otherwise ask about unsaved changes.
    unsaved_ = false;
    Utils::showSnackbar(text("preset_saved"), kSnackbarMillis);
    closeLayer();
}

void SelectLayer::showSaveError() {
    if (RefPtr<AlertDialogERROR> notice = AlertDialogERROR::create()) {
        addChild(notice, 2);
        notice->loadText(kErrorTexts);
    }
}
