/*
 * Edits one preset: a film, an FX and a border picked from grids, and a name, a banner and a
 * sample on a fourth page. The grids report a pick as an event with a position; the editor looks
 * it up in its own list, puts the effect's id into preset_ and its key into a field, and passes
 * the change on to its own RenderManager. Changes stay in preset_ and the widgets while unsaved_
 * marks them, and closing asks first as long as it is set. The preset to start from comes from the
 * "preset" and "preset_new" settings, read once in init.
 */
#include "presets/editor/SelectLayer.h"

// Sections: creation · the effect pages · picks · the name, banner and sample page · closing

#include <algorithm>
#include <chrono>
#include <optional>

#include "app/events/Events.h"
#include "engine/audio/AudioEngine.h"
#include "engine/device/Device.h"
#include "engine/files/AtomicWrite.h"
#include "engine/files/FileUtils.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLookup.h"
#include "engine/scene/Director.h"
#include "engine/text/I18n.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "fx/host/FXManager.h"
#include "fx/render/RenderManager.h"
#include "presets/picker/GridViewLayer.h"
#include "storage/db/SettingsManager.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"
#include "ui/dialogs/Dialogs.h"

using namespace eng;
using eng::ui::TouchEventType;

namespace {

constexpr const char* kPresetKey = "preset";
constexpr const char* kPresetNewKey = "preset_new";

SqLiteManager& catalogue() { return SqLiteManager::getInstance(); }

void clickAndVibrate() {
    Device::vibrate(SelectLayer::kVibrationSeconds);
    if (SettingsManager::getInstance().getAudioClicks()) AudioEngine::getInstance().play("click.wav");
}

// The position of the record with this id, or -1: with ids 3, 7 and 9, id 7 gives 1. The setters
// called with it ignore -1.
template <class Record>
int positionOf(const std::vector<Record>& records, int32_t id) {
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].id == id) return int(i);
    return -1;
}

// Full paths of the pictures in a directory, hidden files and unfinished writes left out.
std::vector<std::string> picturesIn(const std::string& directory) {
    // The directory must end in "/", since names are simply appended to it. Names that end in "/"
    // are left out as subdirectories.
    std::vector<std::string> files;
    for (const std::string& name : FileUtils::getInstance().listDirectory(directory))
        if (!name.empty() && name[0] != '.' && name.back() != '/' && !isTemporaryFileName(name))
            files.push_back(directory + name);
    return files;
}

// Works without a "/" too: rfind then gives npos, and npos + 1 is 0, so the whole text is
// returned.
std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

} // namespace

// --- creation

SelectLayer::SelectLayer()
    : pipe_(std::make_unique<RenderManager>()), clock_([] {
          using namespace std::chrono;
          // Wall-clock time in milliseconds since the epoch, so it can jump when the system clock
          // is set.
          return (long long)duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
      }) {}

SelectLayer::~SelectLayer() = default;

RefPtr<SelectLayer> SelectLayer::create() {
    auto layer = RefPtr<SelectLayer>::adopt(new SelectLayer());
    return layer->init() ? layer : nullptr;
}

// The effect panels come before initFavoritePanel because that one ends by rendering the sample,
// for which the keys of the film, the FX and the border should be set by then.
bool SelectLayer::init() {
    setName("SelectLayer");
    root_ = LayoutReader::load(kLayout);
    if (!root_) return false;
    isNew_ = catalogue().getKeyValue("Settings", kPresetNewKey) == "true";
    // Loaded for a new preset as well, which thus starts with the current one's effects, banner
    // and sample. When the setting names no preset, such as "default", the editor starts from an
    // empty record.
    if (!catalogue().getFavoriteByID(preset_, catalogue().getKeyValue("Settings", kPresetKey))) preset_ = Favorite{};
    if (!initGUI()) return false;
    Director& d = Director::getInstance();
    root_->setAnchorPoint({0.5f, 0.5f});
    root_->setPosition(d.getVisibleOrigin() + Vec2(d.getVisibleSize().width / 2, d.getVisibleSize().height / 2));
    initFilmPanel(preset_.film);
    initFXPanel(preset_.fx);
    initBorderPanel(preset_.border);
    addChild(root_);
    initFavoritePanel();
    return true;
}

// Returns false when a widget it needs is missing. The event listeners are registered last, so a
// failed start leaves none behind.
bool SelectLayer::initGUI() {
    Node* root = root_.get();
    background_ = findNodeByName<ui::Widget>(root, "panel_bg");
    samplePanel_ = findNodeByName<ui::Widget>(root, "panel_sample");
    selectPanel_ = findNodeByName<ui::Widget>(root, "panel_select");
    pageView_ = findNodeByName<ui::PageView>(root, "pageview");
    auto* buttons = findNodeByName<ui::Widget>(root, "panel_buttons");
    auto* icons = findNodeByName<ui::Widget>(root, "panel_icons");
    if (!background_ || !samplePanel_ || !selectPanel_ || !pageView_ || !buttons || !icons) return false;
    filmIcon_ = findNodeByName<ui::ImageView>(icons, "image_icon_film");
    fxIcon_ = findNodeByName<ui::ImageView>(icons, "image_icon_fx");
    borderIcon_ = findNodeByName<ui::ImageView>(icons, "image_icon_border");
    auto* close = findNodeByName<ui::Button>(icons, "button_close");
    auto* save = findNodeByName<ui::Button>(icons, "button_save");
    if (!filmIcon_ || !fxIcon_ || !borderIcon_ || !close || !save) return false;
    // Checked here and not kept: the panels are looked up by name again when they are filled.
    for (const char* page : {"panel_film", "panel_fx", "panel_border", "panel_favorite"})
        if (!findNodeByName<ui::Panel>(pageView_, page)) return false;

    const auto touches = [this](ui::Widget* widget, auto handler) {
        widget->setTouchCallback([this, handler](ui::Widget*, TouchEventType type) {
            // Stays in place until the handler returns, as closing may drop the last other
            // reference to the editor.
            RefPtr<SelectLayer> keep(this); // closing removes the editor
            handler(type);
        });
    };
    // The Page value is used as the page's index in tabButtonCallback, so the enum has to follow
    // the order of the pages in the layout.
    const std::pair<const char*, Page> tabs[] = {
        {"button_film", kFilmPage}, {"button_fx", kFxPage}, {"button_border", kBorderPage}, {"button_file", kFavoritePage}};
    for (const auto& [name, page] : tabs) {
        auto* tab = findNodeByName<ui::Button>(buttons, name);
        if (!tab) return false;
        touches(tab, [this, page](TouchEventType type) { tabButtonCallback(type, page); });
    }
    touches(background_, [this](TouchEventType type) { closeButtonCallback(type); });
    touches(close, [this](TouchEventType type) { closeButtonCallback(type); });
    touches(save, [this](TouchEventType type) { savePresetButtonCallback(type); });
    listen();
    return true;
}

void SelectLayer::listen() {
    EventDispatcher& events = Director::getInstance().getEventDispatcher();
    // Connects a grid's event to its handler. The number it carries is a position in the list the
    // grid was filled from, not an effect's id. The inner function captures this and handler
    // alone, as events refers to a local of listen.
    const auto number = [this, &events](const char* name, void (SelectLayer::*handler)(int)) {
        events.addCustomEventListener(
            name,
            [this, handler](EventCustom* e) {
                RefPtr<SelectLayer> keep(this);
                (this->*handler)(int(events::payloadNumber(e->getUserData())));
            },
            this);
    };
    number(events::kSelectlayerFilmSelectedEvent, &SelectLayer::onFilmSelected);
    number(events::kSelectlayerFxSelectedEvent, &SelectLayer::onFXSelected);
    number(events::kSelectlayerBorderSelectedEvent, &SelectLayer::onBorderSelected);
    events.addCustomEventListener(
        events::kSavePreviewImageEvent,
        [this](EventCustom* e) {
            RefPtr<SelectLayer> keep(this);
            onSaveIconOk(events::payloadText(e->getUserData()));
        },
        this);
    events.addCustomEventListener(
        events::kPresetDialogDismissEvent,
        [this](EventCustom*) {
            RefPtr<SelectLayer> keep(this);
            onSaveDismiss();
        },
        this);
    // Back does what the close button does: with unsaved changes, closeLayer puts up its question
    // instead of closing.
    events.addKeyboardListener(
        [this](KeyCode key, bool released) {
            if (!released || key != KeyCode::Back) return;
            // A dialog over the editor takes this release itself.
            for (const auto& child : getChildren())
                if (dynamic_cast<MessageDialog*>(child.get())) return;
            RefPtr<SelectLayer> keep(this);
            closeLayer();
        },
        this);
}

// The fourth page has no grid and gives null.
GridViewLayer* SelectLayer::getGrid(Page page) const {
    switch (page) {
    case kFilmPage: return filmGrid_.get();
    case kFxPage: return fxGrid_.get();
    case kBorderPage: return borderGrid_.get();
    default: return nullptr;
    }
}

// --- the effect pages

namespace {

// The grid fills the page's "panel_grid"; an effect that is not in the list frames no cell.
template <class Record>
RefPtr<GridViewLayer> makeGrid(Node* page, const std::vector<Record>& records, int position,
                               void (GridViewLayer::*fill)(const std::vector<Record>&)) {
    // The records go in before the grid is laid out, and the selection is set after. Without a
    // "panel_grid" the grid gets size 0 and is not shown, but it is still returned.
    auto* area = findNodeByName(page, "panel_grid");
    RefPtr<GridViewLayer> grid = GridViewLayer::create();
    (grid.get()->*fill)(records);
    grid->setAnchorPoint({0, 0});
    grid->setPosition(0, 0);
    const Size size = area ? area->getContentSize() : Size{};
    grid->initGridView(size.width, size.height, position);
    grid->updateSelectedCell(position);
    if (area) area->addChild(grid);
    return grid;
}

} // namespace

// films_ keeps the order in which the grid received it, so a position reported later finds the
// same film here. For an id that is not in the list the position is -1: the page keeps its
// layout's contents and preset_.film its id.
void SelectLayer::initFilmPanel(int32_t id) {
    catalogue().getAllFilms(films_, "id", true);
    const int position = positionOf(films_, id);
    filmGrid_ = makeGrid(findNodeByName(pageView_, "panel_film"), films_, position, &GridViewLayer::initGridViewFilm);
    setFilmStuff(position);
}

void SelectLayer::initFXPanel(int32_t id) {
    catalogue().getAllFX(fxs_, "id", true);
    const int position = positionOf(fxs_, id);
    fxGrid_ = makeGrid(findNodeByName(pageView_, "panel_fx"), fxs_, position, &GridViewLayer::initGridViewFx);
    setFxStuff(position);
}

void SelectLayer::initBorderPanel(int32_t id) {
    catalogue().getAllBorders(borders_, "id", true);
    const int position = positionOf(borders_, id);
    borderGrid_ =
        makeGrid(findNodeByName(pageView_, "panel_border"), borders_, position, &GridViewLayer::initGridViewBorder);
    setBorderStuff(position);
}

// Shows the effect on its page and in "panel_icons", clears its mark as new in the catalogue
// (even if the preset is never saved) and makes it the preset's; the effect's key, or nothing
// for a position outside the list.
template <class Record>
std::optional<std::string> SelectLayer::takeOver(std::vector<Record>& records, int position, const char* pageName,
                                                 ui::ImageView* icon, int32_t& presetField,
                                                 bool (SqLiteManager::*store)(const Record&)) {
    // Also the way out for the -1 that positionOf gives for an unknown id.
    if (position < 0 || size_t(position) >= records.size()) return std::nullopt;
    // A reference, so that clearing isNew below changes the list itself and the next pick of this
    // effect does not store it again.
    Record& record = records[size_t(position)];
    Node* page = findNodeByName(pageView_, pageName);
    const auto text = [page](const char* name, const std::string& value) {
        if (auto* label = findNodeByName<ui::Text>(page, name)) label->setString(value);
    };
    text("text_name", record.name);
    text("text_desc", record.desc);
    text("text_style", record.style);
    text("text_bundle", record.bundle);
    const FileManager& files = FileManager::getInstance();
    // An effect without a banner shows none, rather than the banner of the effect before it.
    if (auto* banner = findNodeByName<ui::ImageView>(page, "image_banner")) {
        banner->setVisible(!record.bundleimg.empty());
        if (!record.bundleimg.empty()) banner->loadTexture(files.getBannerPath() + record.bundleimg);
    }
    if (!record.filename.empty()) icon->loadTexture(files.getIconPath() + record.filename);
    if (record.isNew) {
        record.isNew = false;
        (catalogue().*store)(record);
    }
    // Changes the record in memory; this method does not write the preset to the catalogue.
    presetField = record.id;
    return record.key;
}

// The record type and the store function make takeOver work on films. A position outside the list
// leaves the earlier key in place. Since init calls this too, it does not touch unsaved_.
void SelectLayer::setFilmStuff(int position) {
    if (auto key = takeOver(films_, position, "panel_film", filmIcon_, preset_.film, &SqLiteManager::insertFilm))
        filmKey_ = *key;
}

void SelectLayer::setFxStuff(int position) {
    if (auto key = takeOver(fxs_, position, "panel_fx", fxIcon_, preset_.fx, &SqLiteManager::insertFX)) fxKey_ = *key;
}

void SelectLayer::setBorderStuff(int position) {
    if (auto key = takeOver(borders_, position, "panel_border", borderIcon_, preset_.border,
                            &SqLiteManager::insertBorder))
        borderKey_ = *key;
}

// --- picks

void SelectLayer::tabButtonCallback(TouchEventType type, Page page) {
    if (type == TouchEventType::Began) Device::vibrate(kVibrationSeconds);
    else if (type == TouchEventType::Ended) pageView_->setCurrentPageIndex(page);
}

// The position is checked before anything else, so that a bad one does not mark the preset as
// changed.
void SelectLayer::onFilmSelected(int position) {
    if (position < 0 || size_t(position) >= films_.size()) return;
    unsaved_ = true;
    setFilmStuff(position);
    // setFilmStuff has just updated filmKey_, so it has to run first. pipe_ is the editor's own,
    // and the host is told to change that one.
    FXManager::getInstance().onFilmChanged(*pipe_, filmKey_);
}

void SelectLayer::onFXSelected(int position) {
    if (position < 0 || size_t(position) >= fxs_.size()) return;
    unsaved_ = true;
    setFxStuff(position);
    FXManager& host = FXManager::getInstance();
    host.onFXChanged(*pipe_, fxKey_);
    // An FX pick sets brightness and contrast to the same two values whatever was picked before,
    // and does so after the new effect is in.
    host.onBrightnessChanged(*pipe_, 0);
    host.onContrastChanged(*pipe_, 100);
}

void SelectLayer::onBorderSelected(int position) {
    if (position < 0 || size_t(position) >= borders_.size()) return;
    unsaved_ = true;
    setBorderStuff(position);
    // The border is brought into the picture by rendering the sample page now shown once more.
    renderSampleImage(samplePages_->getCurrentPageIndex());
}

// --- the name, banner and sample page

int SelectLayer::fillPictures(ui::PageView& pages, const std::vector<std::string>& files, const std::string& chosen) {
    // The position of the chosen file, or 0 when the name is empty or not found: of a.jpg, b.jpg
    // and c.jpg, "b.jpg" gives 1. The preset stores bare names, so the directory is cut off before
    // comparing.
    int found = 0;
    const Size size = pages.getContentSize();
    for (size_t i = 0; i < files.size(); ++i) {
        RefPtr<ui::Panel> page = ui::Panel::create();
        page->setContentSize(size);
        RefPtr<ui::ImageView> picture = ui::ImageView::create();
        if (picture->loadTexture(files[i])) {
            picture->setContentSize(size);
            picture->setAnchorPoint({0, 0});
            picture->setPosition(0, 0);
            page->addChild(picture);
        }
        // A file that cannot be loaded still gets its page, an empty one. Page n therefore stays
        // file n, which currentFile and the page callbacks depend on.
        pages.addPage(page.get());
        if (!chosen.empty() && baseName(files[i]) == chosen) found = int(i);
    }
    return found;
}

void SelectLayer::initFavoritePanel() {
    auto* favorite = findNodeByName(pageView_, "panel_favorite");
    bannerPages_ = findNodeByName<ui::PageView>(favorite, "pageview_banner");
    samplePages_ = findNodeByName<ui::PageView>(favorite, "pageview_image");
    nameField_ = findNodeByName<ui::TextField>(favorite, "textfield_preset_name");
    presetName_ = findNodeByName<ui::Text>(favorite, "text_preset_name");
    presetBanner_ = findNodeByName<ui::ImageView>(favorite, "image_preset");
    if (!bannerPages_ || !samplePages_ || !nameField_ || !presetName_ || !presetBanner_) return;

    // Swiping is off for both views; their pages are turned by the arrow buttons, whose handler
    // also marks the preset as changed.
    bannerPages_->setTouchEnabled(false);
    samplePages_->setTouchEnabled(false);
    bannerPages_->setPageTurningCallback([this](ui::PageView*, int page) { pageviewBannerCallback(page); });
    samplePages_->setPageTurningCallback([this](ui::PageView*, int page) {
        RefPtr<SelectLayer> keep(this);
        pageviewSampleCallback(page);
    });
    const std::pair<const char*, std::pair<ui::PageView*, int>> arrows[] = {
        {"button_banner_l", {bannerPages_, -1}},
        {"button_banner_r", {bannerPages_, 1}},
        {"button_image_l", {samplePages_, -1}},
        {"button_image_r", {samplePages_, 1}}};
    for (const auto& [name, target] : arrows) {
        auto* arrow = findNodeByName<ui::Button>(favorite, name);
        // A missing arrow is passed over, and the others still work.
        if (!arrow) continue;
        // Taken out of the table so that the handler, which outlives it, has its own copies.
        ui::PageView* pages = target.first;
        const int step = target.second;
        arrow->setTouchCallback([this, pages, step](ui::Widget*, TouchEventType type) {
            RefPtr<SelectLayer> keep(this);
            arrowButtonCallback(type, pages, step);
        });
    }
    nameField_->setCursorEnabled(true);
    nameField_->setCursorChar("|");
    nameField_->setTextColor({255, 255, 255, 255});
    if (auto placeholder = I18n::getInstance().getText(kTexts, "placeholder")) nameField_->setPlaceHolder(*placeholder);
    nameField_->setEventCallback([this](ui::TextField*, ui::TextFieldEventType type) { textFieldCallback(int(type)); });

    const std::string presets = FileManager::getInstance().getPresetPath();
    samples_ = picturesIn(presets + "samples/");
    banners_ = picturesIn(presets + "banners/");
    samplePosition_ = fillPictures(*samplePages_, samples_, preset_.sample);
    const int bannerPosition = fillPictures(*bannerPages_, banners_, preset_.banner);

    // A new preset takes over the current one's pictures but not its name: the field stays empty
    // and shows the placeholder.
    if (!isNew_) {
        presetName_->setStringOnOneLine(preset_.name);
        nameField_->setString(preset_.name);
    }
    // With no banners, fillPictures returns 0, which would be outside the empty list.
    if (!banners_.empty()) presetBanner_->loadTexture(banners_[size_t(bannerPosition)]);
    bannerPages_->setCurrentPageIndex(bannerPosition);
    samplePages_->setCurrentPageIndex(samplePosition_);
    // The sample is set up before it is rendered. The second call asks the view which page it
    // shows instead of relying on the position found above.
    initSampleImage(samplePosition_);
    renderSampleImage(samplePages_->getCurrentPageIndex());
}

// Turns one page per touch, on release. The view's page callback then loads the banner or renders
// the sample for the new page.
void SelectLayer::arrowButtonCallback(TouchEventType type, ui::PageView* pages, int step) {
    if (type == TouchEventType::Began) {
        Device::vibrate(kVibrationSeconds);
        return;
    }
    if (type != TouchEventType::Ended) return;
    unsaved_ = true;
    const int next = pages->getCurrentPageIndex() + step;
    // Of 5 pages, the last is 4: a step of 1 from there gives 5 and is ignored, as is -1 from page
    // 0.
    if (next < 0 || next >= pages->getPageCount()) return; // no wrap-around
    pages->scrollToPage(next);
}

void SelectLayer::pageviewBannerCallback(int page) {
    // The view's page number is checked against the file list, which may be empty.
    if (page >= 0 && size_t(page) < banners_.size()) presetBanner_->loadTexture(banners_[size_t(page)]);
}

void SelectLayer::pageviewSampleCallback(int page) { renderSampleImage(page); }

// Typing and deleting copy the field into the name shown on the page and count as a change.
// Opening or leaving the keyboard does not.
void SelectLayer::textFieldCallback(int type) {
    switch (ui::TextFieldEventType(type)) {
    case ui::TextFieldEventType::AttachWithIme: Device::vibrate(kVibrationSeconds); break;
    case ui::TextFieldEventType::InsertText:
    case ui::TextFieldEventType::DeleteBackward:
        unsaved_ = true;
        presetName_->setStringOnOneLine(nameField_->getString());
        break;
    case ui::TextFieldEventType::DetachWithIme: break;
    }
}

// The bare file name of the page shown, in the form that preset_.banner and preset_.sample have.
// It is empty when the view was not found or has no file for its page.
std::string SelectLayer::currentFile(const ui::PageView* pages, const std::vector<std::string>& files) {
    const int page = pages ? pages->getCurrentPageIndex() : -1;
    return page >= 0 && size_t(page) < files.size() ? baseName(files[size_t(page)]) : std::string();
}

// --- closing

void SelectLayer::closeButtonCallback(TouchEventType type) {
    if (type == TouchEventType::Began) clickAndVibrate();
    else if (type == TouchEventType::Ended) closeLayer();
}

void SelectLayer::onSaveDismiss() {
    // Cleared first; otherwise closeLayer would put the same question up again.
    unsaved_ = false;
    closeLayer();
}

// With unsaved changes it asks and stays open, and the dialog's dismissal comes back through
// onSaveDismiss. Without them it leaves the parent and reports it once.
void SelectLayer::closeLayer(Node*) {
    if (closed_) return;
    if (unsaved_) {
        // If the dialog cannot be created the editor simply stays open and the changes are kept.
        if (RefPtr<PresetNotSavedDialog> dialog = PresetNotSavedDialog::create()) addChild(dialog, 2);
        return;
    }
    closed_ = true;
    // Needed to the end: the parent's reference goes with removeFromParent, and the browser clears
    // its own while it handles the event below.
    RefPtr<SelectLayer> keep(this);
    // Ends text input before the field leaves the scene. The field is null when initFavoritePanel
    // found the page incomplete.
    if (nameField_) nameField_->detachWithIME();
    // Leaves the parent before the event goes out, so that the browser rebuilds its list with the
    // editor already gone.
    removeFromParent();
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(events::kEditLayerCloseEvent);
}
