/*
 * Shows the catalogue's presets as a list and turns touches on it into settings, which is how the
 * choice reaches the rest of the program. "preset" names the current preset and "preset_new" tells
 * the editor whether to start a new one, so both are written before the editor is opened or the
 * closing event is sent. The editor and the delete dialog are children of the browser and answer
 * through custom events. The entries' touch handlers hold positions in presets_, so that list and
 * the visible one are rebuilt together, and a deletion leaves presets_ alone.
 */
#include "presets/browser/PresetLayer.h"

// Sections: creation · the list · buttons and picks · deleting · closing

#include "app/events/Events.h"
#include "engine/audio/AudioEngine.h"
#include "engine/device/Device.h"
#include "engine/gl/Caches.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLookup.h"
#include "engine/scene/Director.h"
#include "engine/text/I18n.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "presets/editor/SelectLayer.h"
#include "storage/db/SettingsManager.h"
#include "storage/db/SqLiteManager.h"
#include "storage/files/FileManager.h"
#include "ui/dialogs/Dialogs.h"

using namespace eng;
using eng::ui::TouchEventType;

namespace {

constexpr const char* kPresetKey = "preset";
constexpr const char* kPresetNewKey = "preset_new";
// Written to "preset" when the preset it named is gone.
constexpr const char* kNoPreset = "default";
constexpr const char* kAllPresets = "all";

SqLiteManager& catalogue() { return SqLiteManager::getInstance(); }

void writeSetting(const char* key, const std::string& value) { catalogue().updateKeyValue("Settings", key, value); }

void clickAndVibrate() {
    // The click sound depends on the user's setting; the vibration does not.
    if (SettingsManager::getInstance().getAudioClicks()) AudioEngine::getInstance().play("click.wav");
    Device::vibrate(PresetLayer::kVibrationSeconds);
}

// Catalogue rows may come from a bundle: only a plain name below the icon directory is ever
// deleted, never a path that climbs out of it.
bool isPlainFileName(const std::string& name) {
    // "a.png" passes; "", "..", "../a.png" and "x\a.png" do not. The backslash is refused as well
    // as the slash.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// Names from the user or a bundle may be long: each stays on its line, above the next.
void setText(Node* entry, const char* name, const std::string& text) {
    if (auto* label = findNodeByName<ui::Text>(entry, name)) label->setStringOnOneLine(text);
}

// A file that is missing (or an empty name) leaves the picture empty.
void setPicture(Node* entry, const char* name, const std::string& directory, const std::string& file) {
    auto* image = findNodeByName<ui::ImageView>(entry, name);
    if (image && !file.empty()) image->loadTexture(directory + file);
}

} // namespace

// --- creation

RefPtr<PresetLayer> PresetLayer::create() {
    auto layer = RefPtr<PresetLayer>::adopt(new PresetLayer());
    return layer->init() ? layer : nullptr;
}

PresetLayer::~PresetLayer() = default;

// The order matters: loadTexts and initPresetPanel use the widgets that initGUI finds, and the
// tree is added to the layer when it is complete.
bool PresetLayer::init() {
    setName("PresetLayer");
    root_ = LayoutReader::load(kLayout);
    if (!root_ || !initGUI()) return false;
    Director& d = Director::getInstance();
    root_->setAnchorPoint({0.5f, 0.5f});
    root_->setPosition(d.getVisibleOrigin() + Vec2(d.getVisibleSize().width / 2, d.getVisibleSize().height / 2));
    loadTexts();
    initPresetPanel(kAllPresets);
    addChild(root_);
    return true;
}

// Finds the widgets first and connects them after, so a layout that lacks one fails before a
// listener is registered. The pointers kept here are plain ones into the tree that root_ holds.
bool PresetLayer::initGUI() {
    background_ = findNodeByName<ui::Widget>(root_.get(), "panel_bg");
    presetPanel_ = findNodeByName<ui::Widget>(root_.get(), "panel_preset");
    if (!background_ || !presetPanel_) return false;
    topBar_ = findNodeByName<ui::Widget>(presetPanel_, "panel_top");
    listView_ = findNodeByName<ui::ListView>(presetPanel_, "listview");
    if (!topBar_ || !listView_) return false;
    closeButton_ = findNodeByName<ui::Button>(topBar_, "button_close");
    newButton_ = findNodeByName<ui::Button>(topBar_, "button_new");
    if (!closeButton_ || !newButton_) return false;

    const auto touches = [this](ui::Widget* widget, void (PresetLayer::*handler)(TouchEventType)) {
        widget->setTouchCallback([this, handler](ui::Widget*, TouchEventType type) {
            // Holds the browser until the handler has returned: closeLayer takes it out of its
            // parent, which may drop the last other reference while its code is still running.
            RefPtr<PresetLayer> keep(this); // closing removes the browser
            (this->*handler)(type);
        });
    };
    touches(background_, &PresetLayer::closeButtonCallback);
    touches(closeButton_, &PresetLayer::closeButtonCallback);
    touches(newButton_, &PresetLayer::newButtonCallback);

    EventDispatcher& events = Director::getInstance().getEventDispatcher();
    events.addCustomEventListener(events::kEditLayerCloseEvent, [this](EventCustom*) { onEditLayerClose(); }, this);
    events.addCustomEventListener(
        events::kDeleteDialogOkEvent,
        [this](EventCustom* e) {
            RefPtr<PresetLayer> keep(this);
            onDeleteDialogOk(events::payloadText(e->getUserData()));
        },
        this);
    events.addKeyboardListener(
        [this](KeyCode key, bool released) {
            // Acts on the release, so one press of the key closes the browser once.
            if (!released || key != KeyCode::Back) return;
            // The open editor answers this release itself, and may ask before it goes: closing
            // the browser under it would take the editor and its changes along unasked.
            if (editor_ && editor_->getParent() == this) return;
            RefPtr<PresetLayer> keep(this);
            closeLayer();
        },
        this);
    return true;
}

void PresetLayer::loadTexts() {
    auto* title = findNodeByName<ui::Text>(topBar_, "text_title");
    auto text = I18n::getInstance().getText("PresetScene", "title");
    if (title && text) title->setString(*text);
}

// --- the list

void PresetLayer::initPresetPanel(const std::string& filter) {
    // Emptied together with the visible list below, since an entry's touch handler looks its
    // preset up by position.
    presets_.clear();
    catalogue().getAllFavorites(presets_, filter);
    listView_->removeAllItems();
    listView_->setScrollBarEnabled(true);
    listView_->setBounceEnabled(false);

    const std::string current = catalogue().getKeyValue("Settings", kPresetKey);
    // Stays 0 when the current preset is not in the list, for example with "default"; the list
    // then opens at its first entry.
    int position = 0;
    for (size_t i = 0; i < presets_.size(); ++i) {
        const bool isCurrent = presets_[i].id == current;
        if (isCurrent) position = int(i);
        RefPtr<ui::Widget> entry = makeEntry(presets_[i], int(i), isCurrent);
        if (!entry) continue;
        // onDeleteDialogOk finds the entry again by this name.
        entry->setName(presets_[i].id);
        listView_->pushBackItem(entry.get());
    }
    // The entries get their places before the jump, which depends on them.
    listView_->doLayout();
    listView_->jumpToItem(position, {0.5f, 0.5f}, {0.5f, 0.5f});
}

RefPtr<ui::Widget> PresetLayer::makeEntry(const Favorite& preset, int index, bool current) {
    RefPtr<Node> node = LayoutReader::load(kEntryLayout);
    auto* item = node ? findNodeByName<ui::Widget>(node.get(), "panel_item") : nullptr;
    if (!item) return nullptr;
    // The reference is taken before the item leaves the loaded node: that node goes away at the
    // end of this method, and the item has to outlive it.
    RefPtr<ui::Widget> entry(item);
    entry->removeFromParent();

    // An effect that is no longer in the catalogue leaves its record empty: no name, no icon.
    Film film;
    Fx fx;
    Border border;
    catalogue().getFilmByID(film, preset.film);
    catalogue().getFXByID(fx, preset.fx);
    catalogue().getBorderByID(border, preset.border);
    const FileManager& files = FileManager::getInstance();
    setPicture(item, "image_background", files.getPresetPath() + "banners/", preset.banner);
    setText(item, "text_name", preset.name);
    setText(item, "text_film", film.name);
    setText(item, "text_fx", fx.name);
    setText(item, "text_border", border.name);
    setPicture(item, "image_film", files.getIconPath(), film.filename);
    setPicture(item, "image_fx", files.getIconPath(), fx.filename);
    setPicture(item, "image_border", files.getIconPath(), border.filename);
    if (auto* panel = findNodeByName(item, "panel_icon")) placeIcon(*panel, iconFile(preset));

    if (auto* edit = findNodeByName(item, "panel_edit")) {
        // Factory presets hide the panel with both buttons and get no handlers for them.
        edit->setVisible(!preset.factory);
        auto* remove = findNodeByName<ui::Button>(edit, "button_delete");
        auto* change = findNodeByName<ui::Button>(edit, "button_edit");
        // Copied for the handlers, because preset refers into presets_, which a later rebuild
        // empties.
        const std::string id = preset.id;
        if (remove && !preset.factory) {
            remove->setVisible(true);
            remove->setTouchCallback([this, id](ui::Widget*, TouchEventType type) {
                RefPtr<PresetLayer> keep(this);
                deletePresetButtonCallback(type, id);
            });
        }
        if (change && !preset.factory) {
            change->setVisible(true);
            change->setTouchCallback([this, id](ui::Widget*, TouchEventType type) {
                RefPtr<PresetLayer> keep(this);
                editPresetButtonCallback(type, id);
            });
        }
    }
    if (auto* highlight = findNodeByName(item, "image_highlight")) highlight->setVisible(current);
    if (auto* click = findNodeByName<ui::Widget>(item, "panel_click")) {
        // Captures the position, not the id; this stays right after a deletion because presets_ is
        // not shortened there.
        click->setTouchCallback([this, index](ui::Widget*, TouchEventType type) {
            RefPtr<PresetLayer> keep(this);
            selectPresetCallback(type, index);
        });
    }
    return entry;
}

// The icon keeps its shape: its longer side fills the panel's by kIconFill, and it sits in the
// panel's middle.
void PresetLayer::placeIcon(Node& panel, const std::string& file) {
    RefPtr<Sprite> icon = Sprite::create(file);
    if (!icon) return;
    const Size own = icon->getContentSize(), box = panel.getContentSize();
    // The scale divides by these sizes.
    if (own.width <= 0 || own.height <= 0) return;
    // An icon of 200 x 100 in a panel of 100 x 100 is scaled by 0.925 * 100 / 200 = 0.4625 and
    // drawn 92.5 x 46.25. One of 100 x 200 takes the height instead.
    const float scale = own.width <= own.height ? kIconFill * box.height / own.height : kIconFill * box.width / own.width;
    icon->setScale(scale);
    icon->setAnchorPoint({0.5f, 0.5f});
    icon->setPosition({box.width / 2, box.height / 2});
    panel.addChild(icon);
}

// This path is also the key under which dropIconTextures removes the texture, so loading and
// dropping must both build it here.
std::string PresetLayer::iconFile(const Favorite& preset) const {
    return FileManager::getInstance().getPresetPath() + "icons/" + preset.icon;
}

// --- buttons and picks

void PresetLayer::closeButtonCallback(TouchEventType type) {
    // The press gives the feedback and the release does the work; other touch types, such as a
    // cancelled touch, do nothing.
    if (type == TouchEventType::Began) clickAndVibrate();
    else if (type == TouchEventType::Ended) closeLayer(closeButton_);
}

void PresetLayer::newButtonCallback(TouchEventType type) {
    if (type == TouchEventType::Began) {
        clickAndVibrate();
    } else if (type == TouchEventType::Ended) {
        // Written first: the editor reads this setting once, while it is being created.
        writeSetting(kPresetNewKey, "true");
        openEditor();
    }
}

// Stores the picked preset's id before closing, as the screen below reads the setting when the
// closing event arrives.
void PresetLayer::selectPresetCallback(TouchEventType type, int index) {
    if (type != TouchEventType::Ended || index < 0 || size_t(index) >= presets_.size()) return;
    Device::vibrate(kVibrationSeconds);
    writeSetting(kPresetKey, presets_[size_t(index)].id);
    closeLayer();
}

void PresetLayer::editPresetButtonCallback(TouchEventType type, const std::string& id) {
    if (type == TouchEventType::Began) {
        Device::vibrate(kVibrationSeconds);
    } else if (type == TouchEventType::Ended) {
        // The editor gets no argument; it takes the preset to edit from "preset". Opening a preset
        // for editing therefore also makes it the current one.
        writeSetting(kPresetKey, id);
        writeSetting(kPresetNewKey, "false");
        openEditor();
    }
}

void PresetLayer::openEditor() {
    // A second touch does not stack another editor. The parent is checked too, because an editor
    // that is closing leaves the browser shortly before its event clears editor_.
    if (editor_ && editor_->getParent() == this) return;
    RefPtr<SelectLayer> editor = SelectLayer::create();
    if (!editor) return;
    editor_ = editor;
    addChild(editor, 1);
}

// --- deleting

void PresetLayer::deletePresetButtonCallback(TouchEventType type, const std::string& id) {
    // Asks and deletes nothing itself; the preset goes when the delete event arrives with its id.
    if (type == TouchEventType::Began) {
        Device::vibrate(kVibrationSeconds);
        return;
    }
    if (type != TouchEventType::Ended) return;
    RefPtr<DeletePresetDialog> dialog = DeletePresetDialog::create();
    if (!dialog) return;
    dialog->setIndex(id);
    // On the browser itself, so that a browser closed by the back key takes the question along.
    addChild(dialog, 2);
}

void PresetLayer::onDeleteDialogOk(const std::string& id) {
    Favorite preset;
    // Read before the row is deleted, since the row holds the icon's file name.
    catalogue().getFavoriteByID(preset, id);
    // The banner and the sample stay: other presets may show the same pictures.
    if (isPlainFileName(preset.icon))
        FileManager::getInstance().deleteFile(FileManager::getInstance().getPresetPath() + "icons/", preset.icon);
    catalogue().deleteFavorite(id);
    // The entries keep their positions in presets_, which is why that list stays as it is.
    if (ui::Widget* entry = listView_->getItemByName(id)) listView_->removeItem(listView_->getIndex(entry));
    // Looked at after the removal, which may have taken the entry last touched with it.
    if (listView_->getCurSelectedIndex() < 0) writeSetting(kPresetKey, kNoPreset);
}

// Runs on the editor's closing event, whether or not it saved. The textures are dropped while
// presets_ still has the old records; the rebuild then loads the icons from their files again.
void PresetLayer::onEditLayerClose() {
    editor_ = nullptr;
    // The editor may have written new icons under names already cached.
    dropIconTextures();
    initPresetPanel(kAllPresets);
}

// --- closing

void PresetLayer::dropIconTextures() {
    TextureCache& cache = TextureCache::getInstance();
    // presets_ still lists presets deleted since the last rebuild, so their icons are dropped as
    // well.
    for (const Favorite& preset : presets_) cache.removeTextureForKey(iconFile(preset));
}

// Settles both settings before sending the event, because its receivers read them. The browser is
// still in its parent while they run; closing_ is set first, so a receiver that calls this again
// gets no second event.
void PresetLayer::closeLayer(Node*) {
    if (closing_) return;
    closing_ = true;
    RefPtr<PresetLayer> keep(this);
    dropIconTextures();
    // A pick has just stored an id from the list. Without a touched entry, "preset" may name one
    // that no longer exists, so it is looked up.
    if (listView_->getCurSelectedIndex() < 0) {
        Favorite current;
        if (!catalogue().getFavoriteByID(current, catalogue().getKeyValue("Settings", kPresetKey)))
            writeSetting(kPresetKey, kNoPreset);
    }
    writeSetting(kPresetNewKey, "false");
    Director::getInstance().getEventDispatcher().dispatchCustomEvent(events::kSelectLayerCloseEvent);
    removeFromParent();
}
